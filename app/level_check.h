// `brickvolley levels check [DIR]`: reads every level text the ball counts
// name and reports what would stop a level or look wrong on the board.
#pragma once

#include <filesystem>
#include <iosfwd>

namespace app {

/// Checks the level data in `folder`; prints one line per finding. Returns 0 when no level is broken, 1 otherwise.
int CheckLevels(const std::filesystem::path& folder, std::ostream& out);

}  // namespace app
