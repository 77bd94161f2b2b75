#include "app/profile.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <chrono>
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
    // An empty variable counts as unset, so the caller falls back to its folder under home.
    if (value == nullptr || *value == '\0') return std::nullopt;
    std::filesystem::path folder(value);
    if (!folder.is_absolute()) return std::nullopt;
    return folder;
}

std::filesystem::path Home() {
    const char* home = std::getenv("HOME");
    return home != nullptr && *home != '\0' ? std::filesystem::path(home) : std::filesystem::temp_directory_path();
}

// Renamed, never deleted: the key it holds may be the one that opens the balance after all.
std::optional<std::filesystem::path> MoveKeyAside(const std::filesystem::path& file) {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const std::string base = file.string() + ".unusable-" + std::to_string(seconds);
    std::error_code error;
    std::filesystem::path target = base;
    for (int attempt = 2; std::filesystem::symlink_status(target, error).type() !=
                          std::filesystem::file_type::not_found;
         ++attempt) {
        target = base + "." + std::to_string(attempt);
    }
    std::filesystem::rename(file, target, error);
    if (error) {
        engine::log::Error("cannot move the unusable key " + file.string() + " aside: " + error.message());
        return std::nullopt;
    }
    return target;
}

engine::SecretFile::Result ReadKey(const std::filesystem::path& file) {
    engine::SecretFile::Result key = engine::SecretFile::ReadOrCreate(file);
    if (key.created) engine::log::Info("made the profile's obscuring key " + file.string());
    return key;
}

}  // namespace

std::string ProfileStore::FormerObscuringSecret() {
    // Masked, so the binary carries no key string a reader could lift and seal balances with.
    static constexpr unsigned char kMasked[] = {0xc7, 0xd7, 0xcc, 0xc6, 0xce, 0xd3, 0xca, 0xc9, 0xc9, 0xc0, 0xdc, 0x88,
                                                0xca, 0xc7, 0xd6, 0xc6, 0xd0, 0xd7, 0xc0, 0xc1, 0x88, 0xd3, 0x94};
    std::string secret;
    for (const unsigned char byte : kMasked) secret += static_cast<char>(byte ^ 0xa5);
    return secret;
}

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
    // A folder that does not exist yet is fine, since it is created below. The type is none when
    // the status could not be read, for example for lack of permission; that is not proof of a
    // wrong path, so it passes too.
    const auto type = std::filesystem::status(folder, error).type();
    if (type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::directory &&
        type != std::filesystem::file_type::none) {
        return folder.string() + " is a file, not a folder";
    }
    if (auto problem = engine::PreferenceStore::PathProblem(folder / "prefs.sqlite")) return problem;
    // The call resets the error code when it succeeds, so what is tested next comes from this step
    // and not from the status call above.
    std::filesystem::create_directories(folder, error);
    // Refused permission or a read-only disk may pass; a path that can never be a folder cannot.
    if (error == std::errc::not_a_directory || error == std::errc::filename_too_long ||
        error == std::errc::too_many_symbolic_link_levels || error == std::errc::file_exists) {
        return "cannot create " + folder.string() + ": " + error.message();
    }
    return std::nullopt;
}

std::string CannotSaveNotice(const std::string& problem) { return "Progress cannot be saved: " + problem; }

std::string DamagedNotice(int recovered, int seen) {
    return "Saved progress was damaged; " + std::to_string(recovered) + " of " + std::to_string(seen) +
           " entries were recovered";
}

// The store cannot move, so an in-memory one is built in place.
struct ProfileStore::InMemoryHolder {
    engine::PreferenceStore store = engine::PreferenceStore::InMemory();
};

ProfileStore::ProfileStore(const std::optional<std::filesystem::path>& folder) {
    if (folder) {
        const std::filesystem::path keyFile = KeyFile(*folder);
        bool balanceUnreadable = false;
        engine::SecretFile::Result key = ReadKey(keyFile);
        if (key.unusable) {
            // Never papered over: the file goes aside, a new key seals what the player earns from now on.
            engine::log::Error("the obscuring key is unusable (" + key.error + ")");
            if (const auto movedTo = MoveKeyAside(keyFile)) {
                engine::log::Warn("moved the unusable obscuring key to " + movedTo->string());
                key = ReadKey(keyFile);
            }
            balanceUnreadable = true;
        }
        if (key.secret.empty()) {
            engine::log::Error("no obscuring key (" + key.error +
                               "); the diamond balance reads as absent and is not saved");
        }
        // Only a profile that never had a key of its own may still hold values sealed with the former one.
        const std::string former = key.created ? FormerObscuringSecret() : std::string();
        store_ = std::make_unique<engine::PreferenceStore>(*folder / "prefs.sqlite",
                                                           engine::ObscuringKeys{key.secret, former});
        engine::ObscuredStore& obscured = store_->Obscured();
        if (!key.secret.empty() && obscured.unreadableCount() > 0 && obscured.readableCount() == 0) {
            // A well-formed key that opens nothing the profile holds is another profile's (or every value
            // was edited). A key made just now had nothing to open: the old one went missing.
            engine::log::Error("the obscuring key " + keyFile.string() + " opens none of the profile's " +
                               std::to_string(obscured.unreadableCount()) + " sealed value(s)");
            if (!key.created) {
                if (const auto movedTo = MoveKeyAside(keyFile)) {
                    engine::log::Warn("moved the obscuring key that opens nothing to " + movedTo->string());
                    const engine::SecretFile::Result fresh = ReadKey(keyFile);
                    if (!fresh.secret.empty()) obscured.UseNewSecret(fresh.secret);
                }
            }
            balanceUnreadable = true;
        }
        if (store_->movedAsideTo()) {
            const auto& salvaged = store_->salvaged();
            engine::NoticeOverlay::Show(salvaged.seen > 0 ? DamagedNotice(salvaged.recovered, salvaged.seen)
                                                          : std::string(kSetAsideNotice));
        }
        if (balanceUnreadable) engine::NoticeOverlay::Show(kBalanceUnreadableNotice);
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
    // An in-memory store has nothing to write, so it counts as saved.
    if (!store_) return true;
    store_->Save();
    if (!store_->HasUnsavedChanges()) return true;
    problem = engine::DescribeStoreProblem(store_->health().problem);
    return false;
}

ProfileStore::~ProfileStore() {
    // The order matters: without the listener the last save cannot raise a notice during shutdown,
    // and the facade must let go of the store before the members are destroyed.
    if (store_) store_->SetHealthListener(nullptr);
    engine::Preferences::Save();
    engine::Preferences::Use(nullptr);
}

}  // namespace app
