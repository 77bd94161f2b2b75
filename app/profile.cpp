#include "app/profile.h"

#include <cstdlib>

#include "engine/store/obscured_store.h"
#include "engine/store/preference_store.h"
#include "engine/store/preferences.h"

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

std::filesystem::path DataFolder(const Options& options) {
    if (options.data) return *options.data;
    const std::filesystem::path source(BRICKVOLLEY_SOURCE_DATA_DIR);
    std::error_code error;
    if (std::filesystem::exists(source / "ball_starting.txt", error)) return source;
    return std::filesystem::path(BRICKVOLLEY_INSTALL_DATA_DIR);
}

std::string ObscuringSecret() {
    const char* secret = std::getenv("BRICKVOLLEY_OBSCURING_SECRET");
    return secret != nullptr && *secret != '\0' ? std::string(secret) : std::string(engine::kDefaultObscuringSecret);
}

struct ProfileStore::InMemoryHolder {
    engine::PreferenceStore store;
    InMemoryHolder() : store(engine::PreferenceStore::InMemory(ObscuringSecret())) {}
};

ProfileStore::ProfileStore(const std::optional<std::filesystem::path>& folder) {
    if (folder) {
        store_ = std::make_unique<engine::PreferenceStore>(*folder / "prefs.sqlite", ObscuringSecret());
        engine::Preferences::Use(store_.get());
    } else {
        memory_ = std::make_unique<InMemoryHolder>();
        engine::Preferences::Use(&memory_->store);
    }
}

ProfileStore::~ProfileStore() {
    engine::Preferences::Save();
    engine::Preferences::Use(nullptr);
}

}  // namespace app
