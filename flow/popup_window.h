// The pop-up windows of the economy (shop, no diamonds, no internet, and the
// level unlock): the window object stays active and opens by scaling to 1
// over half a second, in front of its siblings; it closes by scaling to 0.
// A window is open exactly while its scale is 1 and unseen while it is 0.
#pragma once

#include <functional>

namespace engine {
class GameObject;
}

namespace brickvolley {

class PopupWindow {
public:
    /// Seconds an opening or a closing takes.
    static constexpr float kSeconds = 0.5f;

    /// Opens `window` on top of the scene's open windows; `onBack` is what the back key does to it.
    static void Open(engine::GameObject& window, std::function<void()> onBack);
    static void Close(engine::GameObject& window);
    /// Scaled to 1: fully open.
    static bool IsOpen(const engine::GameObject& window);
    /// Scale 0 at once, without animation (how a scene lays a window out).
    static void SetClosed(engine::GameObject& window);
};

}  // namespace brickvolley
