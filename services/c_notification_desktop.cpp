/*
 * Forwards each operation straight to the plugin, building the class handle anew from
 * `pluginpackage` on every call, so no state is held between calls.
 */
#include "services/c_notification_desktop.h"

#include "engine/os/plugin_bridge.h"

namespace brickvolley::ToolsExtend {
namespace {

std::int32_t AsInt(bool value) { return value ? 1 : 0; }

}  // namespace

void CNotificationDesktop::Init() { engine::PluginClass(pluginpackage).CallStatic("setAppActivity", {std::int32_t{1}}); }

// The plugin is told about activity, the opposite of pausing: paused sends 0, resumed sends 1, the
// value Init starts with.
void CNotificationDesktop::NotifyPaused(bool paused) {
    engine::PluginClass(pluginpackage).CallStatic("setAppActivity", {AsInt(!paused)});
}

// Arguments are passed by position in the plugin's order, which differs from this signature: the
// two flags come before `delay` and `id`.
void CNotificationDesktop::SendNotification(std::int32_t id, const std::string& title, const std::string& content,
                                            const std::string& small_icon, const std::string& big_icon,
                                            std::int64_t delay, bool hasSound, bool hasVibrate) {
    engine::PluginClass(pluginpackage)
        .CallStatic("startNotify", {title, content, small_icon, big_icon, AsInt(hasSound), AsInt(hasVibrate), delay, id,
                                    hostActivityClass});
}

void CNotificationDesktop::CancelNotification(std::int32_t id) {
    engine::PluginClass(pluginpackage).CallStatic("cancelNotify", {id});
}

void CNotificationDesktop::CancelAllNotification() { engine::PluginClass(pluginpackage).CallStatic("cancelAllNotify"); }

}  // namespace brickvolley::ToolsExtend
