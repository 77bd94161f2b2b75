/*
 * Returns the seconds to wait after each present, capping from the start without vsync, or for
 * good after an unbroken run of too-short frames.
 */
#include "engine/gfx/frame_pacer.h"

#include <algorithm>

namespace engine {

FramePacer::FramePacer(double refreshSeconds, bool vsync, bool enabled)
    : refresh_(refreshSeconds > 0.0 ? refreshSeconds : 1.0 / 60.0), enabled_(enabled), capping_(enabled && !vsync) {}

double FramePacer::Presented(double now) {
    if (!enabled_) return 0.0;
    if (!started_) {
        started_ = true;
        frameStart_ = now;
        return 0.0;
    }
    const double frame = now - frameStart_;
    if (!capping_) {
        tooFast_ = frame < kTooFast * refresh_ ? tooFast_ + 1 : 0;
        if (tooFast_ >= kTooFastFrames) capping_ = true;
    }
    const double wait = capping_ ? std::max(0.0, refresh_ - frame) : 0.0;
    // The next frame is timed from the wait's end: a 10 ms frame at a 16 ms refresh waits 6 ms.
    frameStart_ = now + wait;
    return wait;
}

}  // namespace engine
