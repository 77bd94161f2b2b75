// Makes what a commit wrote to the profile survive the end of the process. On the desktop SQLite's own
// sync has done that by the time the commit returns; in the page the profile lives in memory and is
// copied to the browser's storage (IndexedDB) after every commit.
#pragma once

namespace engine {

class DurableStorage {
public:
    DurableStorage() = delete;
    /// A commit reached the profile's files.
    static void Committed();
};

}  // namespace engine
