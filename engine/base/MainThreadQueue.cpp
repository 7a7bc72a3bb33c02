/*
 * Collects tasks under a mutex and hands them over in batches, so that no task runs while the lock
 * is held.
 */
#include "engine/base/MainThreadQueue.h"

namespace engine {

// Never destroyed: the HTTP client's network thread may post a completion while the process exits.
MainThreadQueue& MainThreadQueue::getInstance() {
    static MainThreadQueue* queue = new MainThreadQueue;
    return *queue;
}

void MainThreadQueue::post(std::function<void()> task) {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(task));
}

size_t MainThreadQueue::drain() {
    std::vector<std::function<void()>> running;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Emptying the queue by swap lets running tasks call post without deadlock; their
        // additions land in tasks_, not in this batch.
        running.swap(tasks_);
    }
    for (auto& task : running) task();
    return running.size();
}

size_t MainThreadQueue::pending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return tasks_.size();
}

void MainThreadQueue::discardAll() {
    // Declared outside the locked block so the tasks are destroyed after the mutex is released.
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        dropped.swap(tasks_);
    }
}

}  // namespace engine
