#include "engine/core/background_jobs.h"

namespace engine {

// A page has no threads to spare: each job runs to its end where it is started.
struct BackgroundJobs::Threads {};

BackgroundJobs::BackgroundJobs() = default;

BackgroundJobs::~BackgroundJobs() = default;

void BackgroundJobs::Run(std::function<void()> job) { job(); }

void BackgroundJobs::WaitAll() {}

}  // namespace engine
