// The notifier on the desktop: each operation is one static call to the
// native notification plugin through the bridge, with booleans as ints.
#pragma once

#include <string>

#include "engine/sdk/notification_plugin.h"
#include "services/i_notification.h"

namespace brickvolley::ToolsExtend {

class CNotificationDesktop : public INotification {
public:
    /// The plugin's class.
    std::string pluginpackage = engine::sdk::NotificationPlugin::kClassName;
    /// The app's main activity, which a tapped notification opens.
    std::string hostActivityClass = "io.github.brickvolley.MainActivity";

    void Init() override;
    void SendNotification(std::int32_t id, const std::string& title, const std::string& content,
                          const std::string& small_icon, const std::string& big_icon, std::int64_t delay,
                          bool hasSound, bool hasVibrate) override;
    void CancelNotification(std::int32_t id) override;
    void CancelAllNotification() override;
    void NotifyPaused(bool paused) override;
};

}  // namespace brickvolley::ToolsExtend
