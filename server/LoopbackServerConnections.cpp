/*
 * Runs queued tasks on a fixed set of threads and, separately, shuts down sockets whose connection
 * has outstayed its deadline. In the pool, one mutex guards the queue and the shutdown flag; a
 * worker takes the front task under it and runs the task unlocked. For the deadlines, the
 * reporting calls rewrite a connection's due time in a shared map, which a watcher thread sweeps
 * once a period. Both destructors join their threads.
 */
#include "server/LoopbackServerConnections.h"

#include <sys/socket.h>

namespace loopback {

WorkerPool::WorkerPool(size_t workers) {
    for (size_t i = 0; i < workers; ++i) workers_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
    shutdown();
}

bool WorkerPool::enqueue(std::function<void()> fn) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (shutdown_) return false;
        tasks_.push_back(std::move(fn));
    }
    ready_.notify_one();
    return true;
}

// A second call finds no workers left and does nothing, so the destructor may follow an explicit
// call. A task must not call it, since a worker cannot join itself.
void WorkerPool::shutdown() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        shutdown_ = true;
    }
    ready_.notify_all();
    for (std::thread& worker : workers_) {
        if (worker.joinable()) worker.join();
    }
    workers_.clear();
}

void WorkerPool::work() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            ready_.wait(lock, [this] { return !tasks_.empty() || shutdown_; });
            // The test is on the queue, not on shutdown_, so tasks queued before the shutdown
            // still run.
            if (tasks_.empty()) return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
    }
}

ConnectionDeadlines::ConnectionDeadlines(std::chrono::milliseconds reading, std::chrono::milliseconds writing,
                                         std::chrono::milliseconds period)
    : reading_(reading), writing_(writing), period_(period) {}

ConnectionDeadlines::~ConnectionDeadlines() {
    stop();
}

void ConnectionDeadlines::start() {
    // Joins an earlier watcher first: assigning to a std::thread that is still joinable ends the
    // process.
    stop();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = false;
        connections_.clear();
    }
    thread_ = std::thread([this] { watch(); });
}

void ConnectionDeadlines::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    stopped_.notify_all();
    if (thread_.joinable()) thread_.join();
}

size_t ConnectionDeadlines::overrun() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return overrun_;
}

void ConnectionDeadlines::opened(const void* connection, int fd) {
    std::lock_guard<std::mutex> lock(mutex_);
    connections_[connection] = {fd, true, Clock::now() + reading_};
}

void ConnectionDeadlines::set(const void* connection, bool watched, Clock::duration after) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = connections_.find(connection);
    // A handle not opened, or already closed, is ignored: an entry made here would have no socket.
    if (found == connections_.end()) return;
    found->second.watched = watched;
    found->second.due = Clock::now() + after;
}

void ConnectionDeadlines::answering(const void* connection) {
    set(connection, false, {});
}

void ConnectionDeadlines::replying(const void* connection) {
    set(connection, true, writing_);
}

void ConnectionDeadlines::completed(const void* connection) {
    set(connection, true, reading_);
}

void ConnectionDeadlines::closed(const void* connection) {
    // The library closes the socket only after reporting the close, so an entry still here names an open
    // socket: a shutdown under the lock never reaches another connection's reused number.
    std::lock_guard<std::mutex> lock(mutex_);
    connections_.erase(connection);
}

void ConnectionDeadlines::watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    // False means a period passed without a stop, so the sweep runs; an overdue connection is shut
    // down up to about one period after its due time.
    while (!stopped_.wait_for(lock, period_, [this] { return stopping_; })) {
        const Clock::time_point now = Clock::now();
        for (auto& [connection, entry] : connections_) {
            if (!entry.watched || entry.due > now) continue;
            // The library sees the peer gone and closes the connection on its own thread.
            ::shutdown(entry.fd, SHUT_RDWR);
            // Keeps the next sweep from counting the same connection again before its close is
            // reported.
            entry.watched = false;
            ++overrun_;
        }
    }
}

}  // namespace loopback
