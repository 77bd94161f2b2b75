// Sets up the platform's stand-ins with this game's values: the leaderboard
// service with the game's board and its rivals, and the notification plugin
// with its schedule file and the desktop's way of posting reminders.
#pragma once

#include <filesystem>
#include <optional>

namespace brickvolley {

struct PlatformSetup {
    /// The profile folder; none keeps the boards and the reminder schedule in memory.
    std::optional<std::filesystem::path> profileFolder;
    /// Hand the reminders to the desktop (a window run); otherwise they are only kept.
    bool postReminders = false;
};

void InstallPlatformServices(const PlatformSetup& setup);

}  // namespace brickvolley
