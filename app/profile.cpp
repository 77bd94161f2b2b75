#include "app/profile.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "engine/core/log.h"
#include "engine/store/obscured_store.h"
#include "engine/store/preference_store.h"
#include "engine/store/preferences.h"
#include "engine/store/secret_file.h"
#include "engine/ui/notice_overlay.h"

namespace app {
namespace {

// A base directory from the environment; relative values are ignored, as the base-directory rules say.
std::optional<std::filesystem::path> AbsoluteEnvironmentFolder(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    std::filesystem::path folder(value);
    if (!folder.is_absolute()) return std::nullopt;
    return folder;
}

std::filesystem::path Home() {
    const char* home = std::getenv("HOME");
    return home != nullptr && *home != '\0' ? std::filesystem::path(home) : std::filesystem::temp_directory_path();
}

engine::ObscuringKeys KeysOf(const std::filesystem::path& folder) {
    const engine::SecretFile::Result key = engine::SecretFile::ReadOrCreate(ProfileStore::KeyFile(folder));
    if (key.created) engine::log::Info("made the profile's obscuring key " + ProfileStore::KeyFile(folder).string());
    if (!key.error.empty()) {
        engine::log::Error("no obscuring key (" + key.error + "); the diamond balance reads as absent and is not saved");
    }
    return {key.secret, ProfileStore::kFormerObscuringSecret};
}

}  // namespace

std::filesystem::path ProfileFolder(const Options& options) {
    if (options.profile) return *options.profile;
    if (auto base = AbsoluteEnvironmentFolder("XDG_DATA_HOME")) return *base / "brickvolley";
    return Home() / ".local" / "share" / "brickvolley";
}

std::filesystem::path StateFolder() {
    if (auto base = AbsoluteEnvironmentFolder("XDG_STATE_HOME")) return *base / "brickvolley";
    return Home() / ".local" / "state" / "brickvolley";
}

std::filesystem::path CacheFolder() {
    if (auto base = AbsoluteEnvironmentFolder("XDG_CACHE_HOME")) return *base / "brickvolley";
    return Home() / ".cache" / "brickvolley";
}

std::optional<std::filesystem::path> FeedPictureCache(const std::optional<std::filesystem::path>& cacheOption,
                                                      bool windowRun, const std::string& feedAddress) {
    std::filesystem::path base;
    if (cacheOption) {
        base = *cacheOption;
    } else if (windowRun) {
        base = CacheFolder();
    } else {
        return std::nullopt;
    }
    // A folder name from the address: FNV-1a is enough to tell addresses apart, and keeps the name short and safe
    // whatever characters the address holds.
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char character : feedAddress) {
        hash ^= character;
        hash *= 1099511628211ull;
    }
    char name[17];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hash));
    return base / "feed-pictures" / name;
}

std::filesystem::path DataFolder(const Options& options) {
    if (options.data) return *options.data;
    return GameDataFolder();
}

std::filesystem::path GameDataFolder() {
    std::error_code error;
    // An installed game finds its levels beside its binary (bin/../share/brickvolley), so a package
    // unpacked under any prefix plays its own levels, not a source tree's that happens to be there.
    const std::filesystem::path binary = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const std::filesystem::path installed = binary.parent_path().parent_path() / "share" / "brickvolley";
        if (std::filesystem::exists(installed / "ball_starting.txt", error)) return installed;
    }
    const std::filesystem::path source(BRICKVOLLEY_SOURCE_DATA_DIR);
    if (std::filesystem::exists(source / "ball_starting.txt", error)) return source;
    return std::filesystem::path(BRICKVOLLEY_INSTALL_DATA_DIR);
}

std::string ShippedRemoteSettings() {
    const std::filesystem::path file = GameDataFolder() / "remote_settings.json";
    std::error_code error;
    return std::filesystem::is_regular_file(file, error) ? file.string() : std::string();
}

std::optional<std::string> ProfileProblem(const std::filesystem::path& folder) {
    std::error_code error;
    const auto type = std::filesystem::status(folder, error).type();
    if (type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::directory &&
        type != std::filesystem::file_type::none) {
        return folder.string() + " is a file, not a folder";
    }
    if (auto problem = engine::PreferenceStore::PathProblem(folder / "prefs.sqlite")) return problem;
    std::filesystem::create_directories(folder, error);
    // Refused permission or a read-only disk may pass; a path that can never be a folder cannot.
    if (error == std::errc::not_a_directory || error == std::errc::filename_too_long ||
        error == std::errc::too_many_symbolic_link_levels || error == std::errc::file_exists) {
        return "cannot create " + folder.string() + ": " + error.message();
    }
    return std::nullopt;
}

std::string CannotSaveNotice(const std::string& problem) { return "Progress cannot be saved: " + problem; }

// The store cannot move, so an in-memory one is built in place.
struct ProfileStore::InMemoryHolder {
    engine::PreferenceStore store = engine::PreferenceStore::InMemory();
};

ProfileStore::ProfileStore(const std::optional<std::filesystem::path>& folder) {
    if (folder) {
        store_ = std::make_unique<engine::PreferenceStore>(*folder / "prefs.sqlite", KeysOf(*folder));
        if (store_->movedAsideTo()) engine::NoticeOverlay::Show(kSetAsideNotice);
        // Said once when saving stops (and why), and once when it works again.
        store_->SetHealthListener([](const engine::StoreHealth& health) {
            engine::NoticeOverlay::Show(health.saving ? std::string(kSavedAgainNotice)
                                                      : CannotSaveNotice(engine::DescribeStoreProblem(health.problem)));
        });
    } else {
        memory_ = std::make_unique<InMemoryHolder>();
    }
    engine::Preferences::Use(store_ ? store_.get() : &memory_->store);
}

bool ProfileStore::SaveBeforeExit(std::string& problem) {
    if (!store_) return true;
    store_->Save();
    if (!store_->HasUnsavedChanges()) return true;
    problem = engine::DescribeStoreProblem(store_->health().problem);
    return false;
}

ProfileStore::~ProfileStore() {
    if (store_) store_->SetHealthListener(nullptr);
    engine::Preferences::Save();
    engine::Preferences::Use(nullptr);
}

}  // namespace app
