/*
 * Keeps one joining thread per job in a list without a lock; finished threads stay there until
 * WaitAll or the destructor joins and drops them.
 */
#include "engine/core/background_jobs.h"

#include <thread>
#include <vector>

namespace engine {

struct BackgroundJobs::Threads {
    std::vector<std::jthread> running;
};

BackgroundJobs::BackgroundJobs() : threads_(std::make_unique<Threads>()) {}

BackgroundJobs::~BackgroundJobs() { WaitAll(); }

void BackgroundJobs::Run(std::function<void()> job) { threads_->running.emplace_back(std::move(job)); }

// A jthread joins as it goes.
void BackgroundJobs::WaitAll() { threads_->running.clear(); }

}  // namespace engine
