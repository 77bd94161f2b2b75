// Where a run keeps its things: the profile folder (preferences, their key,
// analytics), the state folder (the log) and the data folder (level texts).
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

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
/// Where the pictures of the cross-promotion feed at `feedAddress` are kept: under `--cache DIR`, else under the
/// cache folder for a window run, else nowhere (a script run leaves no trace outside what it was given). Each
/// feed address has a folder of its own, so two feeds never serve each other's pictures.
std::optional<std::filesystem::path> FeedPictureCache(const std::optional<std::filesystem::path>& cacheOption,
                                                      bool windowRun, const std::string& feedAddress);
/// The data folder: --data, else the source tree's data (a developer build), else the installed one.
std::filesystem::path DataFolder(const Options& options);
/// The game's own data folder (beside the binary, the source tree's, or the install prefix's), whatever
/// --data says: the translations are the game's, not a level folder's.
std::filesystem::path GameDataFolder();
/// The remote settings the game ships with (used when no --remote-settings is given), or "" when they are missing.
std::string ShippedRemoteSettings();

/// Why `folder` can never hold a profile (it is a file, its path is too long for SQLite, its
/// database is a folder...), or nothing. A disk that is full or read-only is not such a reason:
/// the game then plays on in memory and tells the player.
std::optional<std::string> ProfileProblem(const std::filesystem::path& folder);

/// What the player is told when progress cannot be saved, and when it can again.
std::string CannotSaveNotice(const std::string& problem);
/// What the player is told when a damaged file was set aside after what it still held was carried over.
std::string DamagedNotice(int recovered, int seen);
inline constexpr const char* kSavedAgainNotice = "Progress is saved again";
inline constexpr const char* kSetAsideNotice = "Saved progress was unreadable and was set aside";
inline constexpr const char* kBalanceUnreadableNotice = "The diamond balance could not be read; it starts anew";

/// The preference store of a run, its key, its registration with the game's facade, and the
/// notices the player sees about it.
class ProfileStore {
public:
    /// Opens prefs.sqlite in `folder`, sealing the balance with the profile's own key
    /// (obscuring.key beside it, made on first run), or keeps everything in memory when there is no folder.
    explicit ProfileStore(const std::optional<std::filesystem::path>& folder);
    ~ProfileStore();
    ProfileStore(const ProfileStore&) = delete;
    ProfileStore& operator=(const ProfileStore&) = delete;

    /// Saves once more; false, with the reason, when changes of this run could still not be written.
    bool SaveBeforeExit(std::string& problem);

    /// The key file of a profile folder.
    static std::filesystem::path KeyFile(const std::filesystem::path& folder) { return folder / "obscuring.key"; }
    /// The key that sealed balances before each profile had its own. It opens only a profile that has no
    /// key file yet (and is still at the old schema), to carry it over once.
    static std::string FormerObscuringSecret();

private:
    std::unique_ptr<engine::PreferenceStore> store_;
    struct InMemoryHolder;
    std::unique_ptr<InMemoryHolder> memory_;
};

}  // namespace app
