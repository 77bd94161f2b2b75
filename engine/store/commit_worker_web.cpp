#include "engine/store/commit_worker.h"

namespace engine {

// A page has no threads to spare: a commit is written where it is started, and is done before it returns.
struct CommitWorker::State {};

CommitWorker::CommitWorker() = default;

CommitWorker::~CommitWorker() = default;

void CommitWorker::Start(std::function<void()> job) { job(); }

bool CommitWorker::Done() { return true; }

void CommitWorker::Wait() {}

}  // namespace engine
