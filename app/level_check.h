// `brickvolley levels check [DIR]`: reads every level text and the ball
// counts with the game's own strict reader, and checks the folder as a whole
// (no gap in the level numbers, a ball count for every level, no folder in
// place of a text). One "file:line: message" a finding.
#pragma once

#include <filesystem>
#include <iosfwd>

namespace app {

/// Checks the level data in `folder`; prints one line per finding and a summary. Returns 0 when nothing is
/// an error (warnings alone pass), 1 otherwise.
int CheckLevels(const std::filesystem::path& folder, std::ostream& out);

}  // namespace app
