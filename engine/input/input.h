// Pointer and keys as the game reads them. The window backend and the script
// runner feed it; the interface event system routes the pointer to elements.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "engine/core/math.h"

namespace engine {

/// The keys the game reads. Escape is also the back key.
enum class Key { Left, Right, Space, Return, R, F, Escape, F11 };

class Input {
public:
    /// The pointer in canvas pixels (y up from the bottom edge of the 720 × 1280 frame).
    static Vec2 pointerPosition() { return pointer_; }
    /// The pointer in world coordinates through the main camera (the origin when there is none).
    static Vec2 PointerWorldPosition();
    /// Moves the pointer, clamped to the frame like a real pointer at the screen's edge.
    static void SetPointerPosition(Vec2 canvasPoint);
    /// While set, the pointer stands at this world point whatever the screen says: input fed again (a
    /// replay) lands on the very point it was recorded at, with no round trip through the screen.
    static void SetPointerWorldOverride(std::optional<Vec2> world) { worldOverride_ = world; }
    static bool pointerHeld() { return held_; }
    static void SetPointerHeld(bool held) { held_ = held; }

    /// Times `key` went down during this frame (a held key's repeats count as presses).
    static int keyPresses(Key key) { return keyPresses_[static_cast<std::size_t>(key)]; }
    static bool keyPressed(Key key) { return keyPresses(key) > 0; }
    /// The one way a key reaches the game: the window's keyboard and a script's `key` both come through here.
    static void PressKey(Key key) {
        ++keyPresses_[static_cast<std::size_t>(key)];
        if (key == Key::Escape) PressBack();
    }
    /// The key with this name as a script writes it (Left, Right, Space, Return, r, f, Escape, F11).
    static std::optional<Key> KeyNamed(std::string_view name);

    /// Mouse-wheel notches during this frame that no interface element took (positive: turned away from the
    /// player).
    static float wheelNotches() { return wheel_; }
    static void AddWheelNotches(float notches) { wheel_ += notches; }

    /// The back key (Escape) went down during this frame.
    static bool backPressed() { return backPressed_; }
    static void PressBack() { backPressed_ = true; }
    /// Takes the back key for whatever covers the game (a full-screen ad, a service's own screen), so nothing
    /// under it sees it.
    static void ConsumeBack() { backPressed_ = false; }
    /// The loop clears per-frame key state at the end of each frame.
    static void EndFrame() {
        backPressed_ = false;
        keyPresses_ = {};
        wheel_ = 0.0f;
    }
    static void Reset() {
        pointer_ = {};
        held_ = false;
        EndFrame();
    }

private:
    static inline Vec2 pointer_{};
    static inline std::optional<Vec2> worldOverride_{};
    static inline bool held_ = false;
    static inline bool backPressed_ = false;
    static inline std::array<int, static_cast<std::size_t>(Key::F11) + 1> keyPresses_{};
    static inline float wheel_ = 0.0f;
};

}  // namespace engine
