/*
 * Queues closures for the main loop in two lists: one filled under a mutex from other threads, one
 * with due times in real seconds. Each run takes out what is due, then calls it with no lock held.
 * A post counter and a condition variable let a thread sleep until work arrives.
 */
#include "engine/core/main_thread.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/core/time.h"

namespace engine {
namespace {

struct Timed {
    float due = 0.0f;
    std::uint64_t order = 0;
    std::function<void()> task;
};

struct QueueState {
    std::mutex mutex;
    std::condition_variable posted;
    std::uint64_t postCount = 0;
    std::vector<std::function<void()>> now;
    // Touched on the main thread only.
    std::vector<Timed> timed;
    std::uint64_t lastOrder = 0;
};

QueueState& State() {
    static QueueState state;
    return state;
}

}  // namespace

void MainThread::Post(std::function<void()> task) {
    QueueState& state = State();
    {
        std::lock_guard lock(state.mutex);
        state.now.push_back(std::move(task));
        ++state.postCount;
    }
    state.posted.notify_all();
}

void MainThread::PostAfterRealSeconds(float seconds, std::function<void()> task) {
    QueueState& state = State();
    state.timed.push_back({Time::realtimeSinceStartup() + (seconds > 0.0f ? seconds : 0.0f), ++state.lastOrder,
                           std::move(task)});
}

void MainThread::RunDue() {
    QueueState& state = State();
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard lock(state.mutex);
        // Swapping empties the shared list in one short lock. The tasks then run unlocked, so one
        // that posts again neither deadlocks nor extends this batch.
        tasks.swap(state.now);
    }
    // Timed tasks that are due, in the order they fall due (ties in the order they were posted).
    const float now = Time::realtimeSinceStartup();
    std::vector<Timed> due;
    // Due entries leave the list before any task runs, since a task may itself add timed entries.
    std::erase_if(state.timed, [&](Timed& entry) {
        if (entry.due > now + 1e-6f) return false;
        due.push_back(std::move(entry));
        return true;
    });
    // Due times 2.0, 1.5 and 1.5 with orders 1, 2 and 3 run as 2, 3, 1.
    std::sort(due.begin(), due.end(), [](const Timed& a, const Timed& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    for (auto& task : tasks) task();
    for (auto& entry : due) entry.task();
}

std::size_t MainThread::PendingCount() {
    QueueState& state = State();
    std::lock_guard lock(state.mutex);
    return state.now.size() + state.timed.size();
}

bool MainThread::WaitForPost(std::chrono::milliseconds timeout) {
    QueueState& state = State();
    std::unique_lock lock(state.mutex);
    if (!state.now.empty()) return true;
    // Comparing counts filters out spurious wake-ups, and still notices a post whose task has
    // already been taken from the list.
    const std::uint64_t seen = state.postCount;
    return state.posted.wait_for(lock, timeout, [&] { return state.postCount != seen; });
}

void MainThread::Reset() {
    QueueState& state = State();
    std::lock_guard lock(state.mutex);
    state.now.clear();
    state.timed.clear();
}

}  // namespace engine
