// The size of the screen the game is drawn on, in pixels: the window's
// drawing area, or the logical 720 x 1280 frame when there is no window.
// The logical frame the game lays itself out in is 720 pixels wide and
// 1280 tall at 9:16 or wider (wider screens get bars at the sides); a
// taller screen gets a taller frame, so nothing is letterboxed away.
#pragma once

#include <cmath>

namespace engine {

class Screen {
public:
    static constexpr float kFrameWidth = 720.0f;
    static constexpr float kReferenceFrameHeight = 1280.0f;

    /// The logical frame's height in pixels: 1280 at 9:16 or wider, more on a taller screen.
    static float frameHeight() {
        const float tall = kFrameWidth * static_cast<float>(height_) / static_cast<float>(width_);
        return tall > kReferenceFrameHeight ? std::round(tall) : kReferenceFrameHeight;
    }

    static int width() { return width_; }
    static int height() { return height_; }
    /// The display's side: the window was opened or resized.
    static void SetSize(int width, int height) {
        if (width > 0 && height > 0) {
            width_ = width;
            height_ = height;
        }
    }
    static void Reset() { width_ = 720, height_ = 1280; }

private:
    static inline int width_ = 720;
    static inline int height_ = 1280;
};

}  // namespace engine
