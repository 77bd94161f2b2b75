// One profile, one running game: an OS lock on a file in the profile folder,
// held for as long as the game runs. The system drops it when the process
// ends in any way (a crash or a kill included), so nothing stale is left behind.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace app {

class ProfileLock {
public:
    enum class Outcome {
        Held,      ///< this run holds the profile
        InUse,     ///< another running game holds it
        Unlocked,  ///< the lock file can be neither made nor opened (a read-only profile): played without it
    };

    /// Tries to take the lock of `folder` without waiting.
    explicit ProfileLock(const std::filesystem::path& folder);
    /// Lets the profile go.
    ~ProfileLock();
    ProfileLock(const ProfileLock&) = delete;
    ProfileLock& operator=(const ProfileLock&) = delete;

    Outcome outcome() const { return outcome_; }
    /// Why the lock could not be had, for the log (empty when it was).
    const std::string& detail() const { return detail_; }

    /// The lock file of a profile folder.
    static std::filesystem::path File(const std::filesystem::path& folder) { return folder / "profile.lock"; }

private:
    int descriptor_ = -1;
    Outcome outcome_ = Outcome::Unlocked;
    std::string detail_;
};

/// What a second copy of the game on a profile in use is told.
inline constexpr const char* kProfileInUseNotice = "This profile is open in another window";

}  // namespace app
