// The main loop's queue: work posted from any thread (a worker, a platform
// callback) runs on the main thread at the start of the next frame. Everything the game touches lives on the main thread, so this is
// the one way in from elsewhere.
#pragma once

#include <cstddef>
#include <functional>

namespace engine {

class MainThread {
public:
    /// Queues `work` for the main thread; safe from any thread.
    static void Post(std::function<void()> work);
    /// Runs what was queued before this call (the loop's side); work posted meanwhile waits for the next frame.
    static void RunDue();
    /// Work waiting to run.
    static std::size_t PendingCount();
    /// Drops everything queued (tests, a new run).
    static void Reset();
};

}  // namespace engine
