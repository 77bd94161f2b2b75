// `brickvolley levels render N FILE.png`: a picture of a whole level as the
// game draws it, every row from the lowest up, the board's nine rows framed.
#pragma once

#include <filesystem>
#include <iosfwd>

namespace app {

/// Draws level `level` of the data folder in `dataFolder` offscreen and writes it to `file`, then says on `out`
/// how many rows the level has. Returns 0 on success; 1 (with the reason on `errors`) when the level fails the
/// check or the picture cannot be written.
int RenderLevel(int level, const std::filesystem::path& file, const std::filesystem::path& dataFolder,
                std::ostream& out, std::ostream& errors);

}  // namespace app
