/*
 * Runs jobs on a thread of its own through one job slot and a done flag, both guarded by one
 * mutex. Start fills the slot and clears the flag; the loop empties the slot, runs the job
 * unlocked and sets the flag. Done reads that flag and Wait sleeps until it is set.
 */
#include "engine/store/commit_worker.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace engine {

struct CommitWorker::State {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable finished;
    std::function<void()> job;
    bool done = true;
    bool stopping = false;
    std::thread thread;

    void Loop() {
        std::unique_lock lock(mutex);
        while (true) {
            wake.wait(lock, [this] { return stopping || job; });
            // Stopping alone does not end the loop: a job still in the slot runs first.
            if (!job) return;
            std::function<void()> next = std::move(job);
            // A moved-from std::function may still hold something, which would run again.
            job = nullptr;
            lock.unlock();
            next();
            lock.lock();
            done = true;
            finished.notify_all();
        }
    }
};

CommitWorker::CommitWorker() : state_(std::make_unique<State>()) {
    state_->thread = std::thread([state = state_.get()] { state->Loop(); });
}

CommitWorker::~CommitWorker() {
    {
        const std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->wake.notify_all();
    state_->thread.join();
}

void CommitWorker::Start(std::function<void()> job) {
    {
        const std::lock_guard lock(state_->mutex);
        state_->job = std::move(job);
        state_->done = false;
    }
    state_->wake.notify_all();
}

bool CommitWorker::Done() {
    const std::lock_guard lock(state_->mutex);
    return state_->done;
}

void CommitWorker::Wait() {
    std::unique_lock lock(state_->mutex);
    state_->finished.wait(lock, [this] { return state_->done; });
}

}  // namespace engine
