// Sets up the platform's stand-ins with this game's values: the leaderboard
// service with the game's board and its rivals, and the notification plugin
// with its schedule file and the desktop's way of posting reminders.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/sdk/notification_plugin.h"

namespace brickvolley {

struct PlatformSetup {
    /// The profile folder; none keeps the boards and the reminder schedule in memory.
    std::optional<std::filesystem::path> profileFolder;
    /// Hand the reminders to the desktop (a window run); otherwise they are only kept.
    bool postReminders = false;
};

/// The desktop's way of posting reminders, or why there is none. Looking runs systemctl (10 to 20 ms) and
/// touches none of the game's state, so a window run looks on a worker thread while its window opens.
struct ReminderPosting {
    std::unique_ptr<engine::sdk::ReminderPoster> poster;
    std::string noPosterReason;
};
ReminderPosting FindReminderPosting(const PlatformSetup& setup);

void InstallPlatformServices(const PlatformSetup& setup, ReminderPosting posting);
/// Looks for the desktop's way of posting reminders, then installs.
void InstallPlatformServices(const PlatformSetup& setup);

}  // namespace brickvolley
