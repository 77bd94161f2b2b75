// Work that must not hold up the frame loop (a check that plays a whole level), each job on a thread of
// its own; the owner waits for them all when it goes. The web build's twin (background_jobs_web.cpp)
// runs a job where it is started: a page has no threads to give it.
#pragma once

#include <functional>
#include <memory>

namespace engine {

class BackgroundJobs {
public:
    BackgroundJobs();
    ~BackgroundJobs();
    BackgroundJobs(const BackgroundJobs&) = delete;
    BackgroundJobs& operator=(const BackgroundJobs&) = delete;

    /// Starts `job` off the calling thread. A job hands its results back through MainThread::Post.
    void Run(std::function<void()> job);
    /// Returns once every job started has finished.
    void WaitAll();

private:
    struct Threads;
    std::unique_ptr<Threads> threads_;
};

}  // namespace engine
