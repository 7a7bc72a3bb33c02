#pragma once
// What keeps the loopback server's connections from holding it. The HTTP library reads every request on
// its own polling thread, however slowly it comes, so a slow sender holds a socket and a little memory but
// no worker; a request read whole runs on a worker of the pool, its connection suspended meanwhile.
//
// ConnectionDeadlines bounds the time a connection may take: its request must be read whole within the
// reading deadline, counted from the accept (and, on a kept-alive connection, from the end of the reply
// before), however often it sends a byte; its reply must be taken within the writing deadline. The time
// its request runs on a worker does not count. An overdue connection is shut down, which the library sees
// as the peer gone. Every member may be called from any thread.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace loopback {

// Workers that run queued tasks in order; the queue is bounded by the connections, each of which has at
// most one request running.
class WorkerPool {
public:
    explicit WorkerPool(size_t workers);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // False once shutdown() has begun (the task is not run).
    bool enqueue(std::function<void()> fn);
    // Runs what is queued, then ends the workers.
    void shutdown();

private:
    void work();

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> tasks_;
    std::vector<std::thread> workers_;
    bool shutdown_ = false;
};

class ConnectionDeadlines {
public:
    using Clock = std::chrono::steady_clock;

    ConnectionDeadlines(std::chrono::milliseconds reading, std::chrono::milliseconds writing,
                        std::chrono::milliseconds period);
    ~ConnectionDeadlines();
    ConnectionDeadlines(const ConnectionDeadlines&) = delete;
    ConnectionDeadlines& operator=(const ConnectionDeadlines&) = delete;

    void start();
    void stop();

    // The steps of a connection (named by the library's handle), as the library reports them: accepted
    // with its socket, its request read whole (no deadline while it runs), its reply handed over, the
    // exchange completed (the next request's reading begins), closed.
    void opened(const void* connection, int fd);
    void answering(const void* connection);
    void replying(const void* connection);
    void completed(const void* connection);
    void closed(const void* connection);

    // Connections shut down for overrunning a deadline so far.
    size_t overrun() const;

private:
    struct Entry {
        int fd = -1;
        bool watched = true;
        Clock::time_point due;
    };
    void set(const void* connection, bool watched, Clock::duration after);
    void watch();

    const Clock::duration reading_;
    const Clock::duration writing_;
    const Clock::duration period_;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    std::map<const void*, Entry> connections_;
    size_t overrun_ = 0;
};

}  // namespace loopback
