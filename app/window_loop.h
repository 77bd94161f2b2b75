// Who drives the window's frames: a loop of our own on the desktop, the browser's animation frames on
// the web (a page must hand control back after every frame, so no loop of ours may run there).
#pragma once

#include <functional>

namespace app {

/// What a frame asks of the loop.
struct FrameOutcome {
    bool goOn = true;          ///< false: the run is over
    double idleSeconds = 0.0;  ///< time to rest before the next frame (a minimised or unfocused window)
};

/// Calls `frame` with the real seconds since the frame before until it says the run is over, then
/// `end` once. On the desktop it returns after `end`; on the web it returns to the browser at once
/// and never comes back to its caller, so nothing the caller keeps on its stack may be used by either.
void RunWindowLoop(std::function<FrameOutcome(double)> frame, std::function<void()> end);

/// Opens the sound device once the first frame is up: on a worker on the desktop (a machine without a
/// sound card takes a tenth of a second to say so), at once in the page, whose sound starts on a touch.
void StartSound();

/// The window's run is over with exit code `code` and everything is saved: the process ends on the
/// desktop; the page says so.
void RunEnded(int code);

}  // namespace app
