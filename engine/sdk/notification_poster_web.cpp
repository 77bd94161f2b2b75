// A page cannot show a reminder while it is closed, so the web build posts none: the schedule is kept
// (in the profile, on the browser's storage) and the log says why nothing is posted.
#include "engine/sdk/notification_plugin.h"

namespace engine::sdk {

std::unique_ptr<ReminderPoster> NotificationPlugin::DesktopPoster(const std::string&, std::string& reason) {
    reason = "a web page cannot post reminders while it is closed";
    return nullptr;
}

std::optional<std::filesystem::path> FindProgram(const std::string&) { return std::nullopt; }

int RunProgram(const std::vector<std::string>&) { return -1; }

}  // namespace engine::sdk
