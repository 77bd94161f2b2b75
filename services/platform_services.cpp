/*
 * Fills in the settings of the leaderboard service and the notification plugin and installs both.
 * With a profile folder each gets a file of its own inside it; without one the two paths keep
 * their defaults.
 */
#include "services/platform_services.h"

#include "engine/sdk/leaderboard_service.h"
#include "engine/sdk/notification_plugin.h"
#include "services/gpgs_ids.h"

namespace brickvolley {

void InstallPlatformServices(const PlatformSetup& setup) {
    engine::sdk::LeaderboardService::Setup board;
    if (setup.profileFolder) board.boardFile = *setup.profileFolder / "leaderboard.json";
    // The same constant that GooglePlayServices::UploadScores reports to, so the board and the
    // reports share one identifier.
    board.leaderboards = {{GPGSIds::leaderboard_level_ranking, "Level ranking"}};
    board.playerName = "Player";
    board.rivals = {{"Mira K.", 150, false}, {"bricklayer99", 131, false}, {"Tomasz", 117, false},
                    {"Ana Lucia", 96, false}, {"volley_queen", 84, false}, {"Dev", 63, false},
                    {"Sam & Jo", 51, false},  {"Kenji", 38, false},        {"Oskar", 24, false},
                    {"Lena", 12, false},      {"newbie", 3, false}};
    engine::sdk::LeaderboardService::Install(std::move(board));

    engine::sdk::NotificationPlugin::Setup reminders;
    if (setup.profileFolder) reminders.scheduleFile = *setup.profileFolder / "notifications.json";
    // The choice affects only the poster: with reminders off it keeps its default and the reason
    // is written here, while the schedule file set above depends on the profile folder alone.
    if (setup.postReminders) {
        reminders.poster = engine::sdk::NotificationPlugin::DesktopPoster("brickvolley", reminders.noPosterReason);
    } else {
        reminders.noPosterReason = "a script run posts no reminders";
    }
    engine::sdk::NotificationPlugin::Install(std::move(reminders));
}

}  // namespace brickvolley
