// What the notification system asks of the platform's notifier.
#pragma once

#include <cstdint>
#include <string>

namespace brickvolley::ToolsExtend {

class INotification {
public:
    virtual ~INotification() = default;
    virtual void Init() = 0;
    /// `delay` in milliseconds from now.
    virtual void SendNotification(std::int32_t id, const std::string& title, const std::string& content,
                                  const std::string& small_icon, const std::string& big_icon, std::int64_t delay,
                                  bool hasSound, bool hasVibrate) = 0;
    virtual void CancelNotification(std::int32_t id) = 0;
    virtual void CancelAllNotification() = 0;
    /// The app's paused state.
    virtual void NotifyPaused(bool paused) = 0;
};

}  // namespace brickvolley::ToolsExtend
