// The size of the screen the game is drawn on, in pixels: the window's
// drawing area, or the logical 720 x 1280 frame when there is no window.
#pragma once

namespace engine {

class Screen {
public:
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
