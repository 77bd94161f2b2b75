// Pointer and keys as the game reads them. The window backend and the script
// runner feed it; the interface event system routes the pointer to elements.
#pragma once

#include "engine/core/math.h"

namespace engine {

class Input {
public:
    /// The pointer in canvas pixels (y up from the bottom edge of the 720 × 1280 frame).
    static Vec2 pointerPosition() { return pointer_; }
    /// The pointer in world coordinates through the main camera (the origin when there is none).
    static Vec2 PointerWorldPosition();
    /// Moves the pointer, clamped to the frame like a real pointer at the screen's edge.
    static void SetPointerPosition(Vec2 canvasPoint);
    static bool pointerHeld() { return held_; }
    static void SetPointerHeld(bool held) { held_ = held; }

    /// The back key (Escape) went down during this frame.
    static bool backPressed() { return backPressed_; }
    static void PressBack() { backPressed_ = true; }
    /// Takes the back key for whatever covers the game (a full-screen ad, a service's own screen), so nothing
    /// under it sees it.
    static void ConsumeBack() { backPressed_ = false; }
    /// The loop clears per-frame key state at the end of each frame.
    static void EndFrame() { backPressed_ = false; }
    static void Reset() {
        pointer_ = {};
        held_ = false;
        backPressed_ = false;
    }

private:
    static inline Vec2 pointer_{};
    static inline bool held_ = false;
    static inline bool backPressed_ = false;
};

}  // namespace engine
