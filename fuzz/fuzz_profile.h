// A profile folder of the fuzz process's own for the store's readers: the
// database and its key file written fresh for each input, then opened the way
// a start of the game opens them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "app/profile.h"
#include "engine/store/preferences.h"
#include "fuzz/fuzz_files.h"

namespace fuzzing {

/// An empty profile folder (whatever the previous input left, set-aside files included, is gone).
inline std::filesystem::path FreshProfile() {
    const auto folder = FileOfThisProcess("profile");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

/// Opens the profile as a start does, reads and changes what a level start and a win would, and closes it
/// (the close commits).
inline void PlayOnProfile(const std::filesystem::path& folder) {
    app::ProfileStore profile(folder);
    const std::int32_t unlocked = engine::Preferences::GetInt("b");
    const std::int32_t diamonds = engine::Preferences::Obscured().GetInt("diamonds");
    (void)engine::Preferences::GetString("h");
    (void)engine::Preferences::GetFloat("m");
    engine::Preferences::SetInt("b", unlocked < 1000 ? unlocked + 1 : 1);
    engine::Preferences::Obscured().SetInt("diamonds", diamonds < 1000000 ? diamonds + 5 : 0);
    engine::Preferences::CommitFrame();
}

}  // namespace fuzzing
