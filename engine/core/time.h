// Frame and game time. Game time (`time`, `deltaTime`) is scaled by
// `timeScale` and stands still while paused; the unscaled values are not.
// Nothing in the game reads the wall clock: the loop advances these.
#pragma once

#include <cstdint>

namespace engine {

class Time {
public:
    /// Game time since the run started, in seconds (scaled).
    /// Inside a physics step this is the physics clock, which runs in whole steps.
    static float time() { return inFixedStep_ ? fixedTime_ : time_; }
    /// Length of the current frame in game seconds; the fixed step inside FixedUpdate.
    static float deltaTime() { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
    /// Game time of the frame, even inside a physics step.
    static float frameTime() { return time_; }
    /// Game time counted in whole physics steps.
    static float fixedTime() { return fixedTime_; }
    static float unscaledDeltaTime() { return unscaledDeltaTime_; }
    static float realtimeSinceStartup() { return realtime_; }
    static float fixedDeltaTime() { return fixedDeltaTime_; }
    static float timeScale() { return timeScale_; }
    static void SetTimeScale(float scale) { timeScale_ = scale < 0.0f ? 0.0f : scale; }
    static std::int64_t frameCount() { return frameCount_; }
    /// True while another screen covers the game (a full-screen ad): game time stands
    /// still whatever the time scale, as an app in the background gets no frames.
    static bool suspended() { return suspended_; }
    static void SetSuspended(bool suspended) { suspended_ = suspended; }

    /// The loop's side: starts a frame of `unscaledSeconds` real seconds.
    static void BeginFrame(float unscaledSeconds) {
        unscaledDeltaTime_ = unscaledSeconds;
        deltaTime_ = suspended_ ? 0.0f : unscaledSeconds * timeScale_;
        realtime_ += unscaledSeconds;
        time_ += deltaTime_;
        ++frameCount_;
    }
    static void SetInFixedStep(bool inFixedStep) { inFixedStep_ = inFixedStep; }
    /// Puts the game clocks where a recorded run had them: float sums lose precision as they grow,
    /// so a run played again must start from the very same values to come out the same.
    static void SetClocks(float time, float fixedTime) {
        time_ = time;
        fixedTime_ = fixedTime;
    }
    /// The loop's side: one physics step begins.
    static void AdvanceFixedStep() { fixedTime_ += fixedDeltaTime_; }
    /// Back to the state of a fresh run (tests, a new script).
    static void Reset() {
        time_ = fixedTime_ = deltaTime_ = unscaledDeltaTime_ = realtime_ = 0.0f;
        timeScale_ = 1.0f;
        frameCount_ = 0;
        inFixedStep_ = false;
        suspended_ = false;
    }

private:
    static inline float time_ = 0.0f;
    static inline float fixedTime_ = 0.0f;
    static inline float deltaTime_ = 0.0f;
    static inline float unscaledDeltaTime_ = 0.0f;
    static inline float realtime_ = 0.0f;
    static inline float timeScale_ = 1.0f;
    static inline float fixedDeltaTime_ = 0.02f;
    static inline std::int64_t frameCount_ = 0;
    static inline bool inFixedStep_ = false;
    static inline bool suspended_ = false;
};

}  // namespace engine
