// Keeps a window from drawing faster than its display refreshes when vsync
// does not hold the frame rate: a renderer without vsync, or a driver that
// ignores it (a virtual X server does). Time comes in as seconds of a steady
// clock, so the rule is tested without one.
#pragma once

namespace engine {

class FramePacer {
public:
    /// `refreshSeconds`: one refresh of the display; `vsync`: whether the renderer presents
    /// on vsync; `enabled` false: never holds a frame.
    FramePacer(double refreshSeconds, bool vsync, bool enabled = true);

    /// A frame was presented at `now`; returns how long to wait before the next one begins.
    double Presented(double now);
    /// Whether frames are being held to the refresh rate.
    bool capping() const { return capping_; }
    double refreshSeconds() const { return refresh_; }

    /// Presents this much quicker than a refresh, this many times running, mean vsync is not holding.
    static constexpr double kTooFast = 0.5;
    static constexpr int kTooFastFrames = 20;

private:
    double refresh_;
    bool enabled_;
    bool capping_;
    bool started_ = false;
    double frameStart_ = 0.0;  // when the frame now presented began, waits included
    int tooFast_ = 0;
};

}  // namespace engine
