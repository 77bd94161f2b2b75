// Runs the store's commits one at a time off the frame loop, so no frame waits on the disk. The web
// build's (commit_worker_web.cpp) runs each job as it is started: a page has no threads to give it.
#pragma once

#include <functional>
#include <memory>

namespace engine {

class CommitWorker {
public:
    CommitWorker();
    ~CommitWorker();
    CommitWorker(const CommitWorker&) = delete;
    CommitWorker& operator=(const CommitWorker&) = delete;

    /// Hands the worker its next job; the one before must be done.
    void Start(std::function<void()> job);
    bool Done();
    /// Returns once the job handed over last is done.
    void Wait();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace engine
