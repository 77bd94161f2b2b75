// The windows open over a scene (the economy's pop-ups, the rating prompt,
// the menu's settings), newest on top, each with what its close button does.
// The back key closes the top one before its scene's back-key table acts, so
// the key never reaches what lies under an open window.
#pragma once

#include <functional>

namespace engine {
class GameObject;
}

namespace brickvolley {

class WindowStack {
public:
    WindowStack() = delete;

    /// `window` is open now, on top of the others; `close` is what the back key does to it.
    static void Opened(engine::GameObject& window, std::function<void()> close);
    /// `window` is closing (a pop-up that scales away): the back key no longer sees it.
    static void Closed(const engine::GameObject& window);
    /// The open window on top: the newest that is still there and shown; null when none is.
    static engine::GameObject* Top();
    /// Closes the top window the way its close button does; false when none is open.
    static bool CloseTop();
    /// Forgets every window (a new run).
    static void Reset();
};

}  // namespace brickvolley
