// The reminder notifications. At the app's start the registered system
// cancels everything an earlier run scheduled and schedules every item again,
// counting from now; pause and resume reach the plugin as the app's activity.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "services/i_notification.h"
#include "services/notification_item.h"

namespace brickvolley::ToolsExtend {

class NotificationSystem : public engine::Component {
public:
    static inline engine::Handle<NotificationSystem> instance;

    /// Master switch: when false nothing is scheduled or cancelled at start and nothing is sent.
    bool _enableNotify = false;
    /// Identifier stride between the repetitions of one item.
    std::int32_t repeatitionID = 0;
    /// The reminders, in scheduling order.
    std::vector<NotificationItem> notifyItems;

    bool enableNotify() const { return _enableNotify; }
    INotification* CurrentNotification() const { return notification.get(); }

    void Awake() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

    void SendNotification(std::int32_t id, const std::string& title, const std::string& content,
                          const std::string& small_icon, const std::string& big_icon, std::int64_t delay,
                          bool hasSound, bool hasVibrate);
    void CancelNotification(std::int32_t id);
    void CancelAllNotification();
    void SetupNewNotification();
    void SetupNotify(const NotificationItem& item);

private:
    void Init();
    void SetupNotificationPlayOnce(const NotificationItem& item);
    void SetupNotificationPlayMultipleTime(const NotificationItem& item);

    /// The platform's notifier, made at initialisation.
    std::unique_ptr<INotification> notification;
};

}  // namespace brickvolley::ToolsExtend
