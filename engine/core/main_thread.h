// Work handed to the main thread. Worker threads (web requests) and the SDK
// stand-ins post tasks here; the loop runs them at the start of a frame, before
// the physics steps, so every result reaches game code on the main thread and
// between the frame's callbacks, never in the middle of one.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace engine {

class MainThread {
public:
    MainThread() = delete;

    /// Runs `task` at the start of the next frame. Safe from any thread.
    static void Post(std::function<void()> task);
    /// Runs `task` at the start of the first frame at least `seconds` of real time from now. Main thread only.
    static void PostAfterRealSeconds(float seconds, std::function<void()> task);

    /// The loop's side: runs the tasks that are due. Tasks posted while these run wait for the next frame.
    static void RunDue();
    /// Tasks waiting (due or not).
    static std::size_t PendingCount();

    /// Blocks the calling thread until a task is posted from another thread, or `timeout` passes;
    /// true when one was. For tests and scripts that wait for a worker without spinning frames.
    static bool WaitForPost(std::chrono::milliseconds timeout);

    /// Drops every waiting task (a new run).
    static void Reset();
};

}  // namespace engine
