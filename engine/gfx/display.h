// Where frames go. A window display opens an SDL2 window (portrait,
// resizable, letterboxed to the logical 720 × 1280 frame), turns its events
// into pointer, key and focus input, and draws every frame. An offscreen
// display draws nothing on screen but can render a frame to a PNG file; the
// headless runs of scripts and tests use it only for screenshots.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/ui/rect_transform.h"

namespace engine {

struct DisplayOptions {
    int width = 450;    ///< window size in screen pixels
    int height = 800;
    std::string title = "Brickvolley";
    /// Desktop-file id, used as the window class so desktops match the launcher.
    std::string windowClass = "brickvolley";
    bool vsync = true;
    /// Holds frames to the display's refresh rate when vsync does not (benchmarks measure unheld frames).
    bool capFrameRate = true;
};

/// How writing a screenshot went; true when the file was written whole.
struct ScreenshotResult {
    bool written = false;
    /// Why not, in a form fit for a message ("cannot write x.png: No space left on device").
    std::string error;
    explicit operator bool() const { return written; }
};

class Display {
public:
    virtual ~Display() = default;

    /// Opens a window; nullptr (with a log line) when no video device is available.
    static std::unique_ptr<Display> OpenWindow(const DisplayOptions& options);
    /// An invisible display with a software renderer for screenshots (sets SDL's offscreen driver).
    static std::unique_ptr<Display> OpenOffscreen();

    /// Handles pending window events; false once the player closed the window.
    virtual bool PollEvents() = 0;
    /// Draws the loaded scenes and presents the frame.
    virtual void Render() = 0;
    /// Renders one frame into a texture of the logical size and writes it as PNG. On failure nothing
    /// is left behind: no partial file, and no folder made for it.
    virtual ScreenshotResult SaveScreenshot(const std::filesystem::path& file) = 0;
    /// Renders the world drawings of the loaded scenes that lie in `area` (world units, x and y its
    /// bottom-left corner) at the main camera's scale, whatever its size, and writes them as PNG. The
    /// interface is left out. Fails on no camera, a picture too large to draw, a file that cannot be written.
    virtual ScreenshotResult SaveWorldPicture(const std::filesystem::path& file, const Rect& area) = 0;
    /// Whether the window has input focus (menus throttle their frame rate without it).
    virtual bool focused() const = 0;
    /// Whether the window is minimised or hidden (the app is in the background; nothing needs drawing).
    virtual bool minimised() const = 0;
};

}  // namespace engine
