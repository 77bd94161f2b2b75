// One frame of the loop, in this order:
//  1. input was collected by the backend before the frame (pointer, back key, focus, quit),
//     and the tasks handed to the main thread (web results, ad callbacks) run;
//  2. fixed steps: the scaled frame time fills an accumulator; per step of
//     Time::fixedDeltaTime() (at most 8 a frame): FixedUpdate of every active
//     component, the physics step, contact and trigger dispatch, then routines
//     waiting for a physics step;
//  3. interface events (press, drag, release, exit, clicks, slider values);
//  4. Update of every active component, then routines waiting for a frame, for
//     seconds or for a condition, then tweens, then LateUpdate of every active component, then the
//     notice overlay's clock (held while a full-screen ad covers the game);
//  5. deferred destruction and scene loads, and the preference commit;
//  6. drawing is the backend's, after the frame.
#pragma once

#include <cstdint>
#include <functional>

namespace engine {

/// The part of a frame the loop is in; input that reaches the game in one part must reach it in the same
/// part when it is fed again (a replay), or the frame runs differently.
enum class FramePhase : std::uint8_t {
    Outside = 0,    ///< between frames (a script's input) and at the very start of a frame
    Tasks = 1,      ///< the main thread's tasks (ad callbacks, web results)
    FixedStep = 2,  ///< inside the fixed steps
    Interface = 3,  ///< the interface events
    Update = 4,     ///< Update, routines, tweens and what follows
    End = 5,        ///< the frame is over
};

/// Where the last frame's time went, for benchmarks. Measured with the wall
/// clock, which nothing in the game reads back, so keeping it changes no run.
struct FrameStatistics {
    int physicsSteps = 0;                    ///< fixed steps the frame ran
    double physicsStepSeconds = 0.0;         ///< time inside Physics2D::Step, every step of the frame together
    double longestPhysicsStepSeconds = 0.0;  ///< the slowest single Physics2D::Step of the frame
};

class FrameLoop {
public:
    /// Runs one frame that lasted `unscaledSeconds` of real time: `framesPerFrame()` whole frames of that length.
    static void RunFrame(float unscaledSeconds);
    /// How many frames each RunFrame runs: 1, or more to fast-forward. The game goes through exactly the
    /// frames and physics steps it would at 1, only more of them for each one drawn, so what it does cannot
    /// depend on the speed. Input collected before a RunFrame reaches its first frame.
    static void SetFramesPerFrame(int frames);
    static int framesPerFrame();
    /// Sends the focus hook to every active component.
    static void SendApplicationFocus(bool focused);
    static void SendApplicationPause(bool paused);
    /// Sends the quit hook to every active component, once.
    static void SendApplicationQuit();
    /// Forgets engine state of every module: scenes, routines, tweens, physics, input, time.
    static void ResetAll();
    /// The part of the frame running now.
    static FramePhase phase();
    /// Called as each part of a frame ends (Outside before the frame starts, Tasks, FixedStep, Interface) and
    /// just before Update, and with End after the frame. One hook; empty to remove it.
    static void SetPhaseHook(std::function<void(FramePhase)> hook);
    /// The game time not yet taken by a fixed step; a replay starts from the same value.
    static float accumulator();
    static void SetAccumulator(float seconds);
    /// The figures of the frame that ran last.
    static const FrameStatistics& lastFrameStatistics();

    static constexpr int kMaxFixedStepsPerFrame = 8;
    static constexpr int kMaxFramesPerFrame = 8;
};

}  // namespace engine
