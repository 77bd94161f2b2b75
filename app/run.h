// The two ways to run the game: in a window, or headless from a script.
#pragma once

#include "app/options.h"

namespace app {

/// Sets up the profile, data, seed and network, then runs the command; returns the exit code.
int Run(const Options& options);
/// Parses the command line and runs it.
int Main(int argc, char** argv);

}  // namespace app
