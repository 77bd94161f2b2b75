// Whether the preference store can write its file, and if not why: what the
// player is told ("cannot be saved: disk full") and the log line behind it.
#pragma once

#include <string>

namespace engine {

/// Why changes cannot reach the file.
enum class StoreProblem {
    None,
    DiskFull,      ///< no space left (or over quota)
    ReadOnly,      ///< the file, its folder or its file system refuses writes
    NoPermission,  ///< the file or its folder may not be opened at all
    InUse,         ///< another program holds the file locked
    DiskError,     ///< any other failure of the disk or the file
    BadPath,       ///< the path cannot hold a database (a folder, too long, under a file)
};

/// The store's state as the player should hear of it.
struct StoreHealth {
    /// False while changes stay in memory only, because the file cannot be written.
    bool saving = true;
    StoreProblem problem = StoreProblem::None;
    /// SQLite's or the system's own words, for the log.
    std::string detail;
};

/// A few words on the problem, lower case ("disk full"), to follow "cannot be saved: ".
const char* DescribeStoreProblem(StoreProblem problem);

}  // namespace engine
