#include "engine/core/main_thread.h"

#include <mutex>
#include <utility>
#include <vector>

namespace engine {
namespace {

struct Queue {
    std::mutex mutex;
    std::vector<std::function<void()>> pending;
};

Queue& TheQueue() {
    static Queue queue;
    return queue;
}

}  // namespace

void MainThread::Post(std::function<void()> work) {
    Queue& queue = TheQueue();
    const std::lock_guard lock(queue.mutex);
    queue.pending.push_back(std::move(work));
}

void MainThread::RunDue() {
    std::vector<std::function<void()>> batch;
    {
        Queue& queue = TheQueue();
        const std::lock_guard lock(queue.mutex);
        batch.swap(queue.pending);
    }
    for (auto& work : batch) work();
}

std::size_t MainThread::PendingCount() {
    Queue& queue = TheQueue();
    const std::lock_guard lock(queue.mutex);
    return queue.pending.size();
}

void MainThread::Reset() {
    Queue& queue = TheQueue();
    const std::lock_guard lock(queue.mutex);
    queue.pending.clear();
}

}  // namespace engine
