// Where a run keeps its things: the profile folder (preferences, analytics),
// the state folder (the log) and the data folder (level texts).
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "app/options.h"

namespace engine {
class PreferenceStore;
}

namespace app {

/// The profile folder: --profile, else $XDG_DATA_HOME/brickvolley, else ~/.local/share/brickvolley.
std::filesystem::path ProfileFolder(const Options& options);
/// The log folder: $XDG_STATE_HOME/brickvolley, else ~/.local/state/brickvolley.
std::filesystem::path StateFolder();
/// The cache folder: $XDG_CACHE_HOME/brickvolley, else ~/.cache/brickvolley.
std::filesystem::path CacheFolder();
/// The data folder: --data, else the source tree's data (a developer build), else the installed one.
std::filesystem::path DataFolder(const Options& options);
/// The secret of the obscuring store: $BRICKVOLLEY_OBSCURING_SECRET, else the built-in default.
std::string ObscuringSecret();

/// The preference store of a run, and its registration with the game's facade.
class ProfileStore {
public:
    /// Opens prefs.sqlite in `folder`, or keeps everything in memory when there is no folder.
    explicit ProfileStore(const std::optional<std::filesystem::path>& folder);
    ~ProfileStore();
    ProfileStore(const ProfileStore&) = delete;
    ProfileStore& operator=(const ProfileStore&) = delete;

private:
    std::unique_ptr<engine::PreferenceStore> store_;
    struct InMemoryHolder;
    std::unique_ptr<InMemoryHolder> memory_;
};

}  // namespace app
