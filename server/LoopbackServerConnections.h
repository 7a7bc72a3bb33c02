#pragma once
// What keeps the loopback server's connections from holding it: a worker pool with a bounded queue (when
// every worker is busy and the queue is full, the accepting thread waits and further connections wait in
// the system's listen queue) and a deadline for reading each request.
//
// The deadline counts the time a connection's request is being read, from its first byte until its
// handler runs (and again after the handler, for the next request on the same connection): a client that
// trickles its request a byte at a time is shut down once it has used kRequestDeadlineMs, however often
// it sends. Time a connection waits for a worker with its bytes unread does not count. A watch thread
// looks at the server's connections every kWatchPeriodMs (the process's sockets whose local port is the
// server's), so the deadline holds to within that period. Every member may be called from any thread.
#include <httplib.h>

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

class WorkerPool : public httplib::TaskQueue {
public:
    WorkerPool(size_t workers, size_t queued);
    ~WorkerPool() override;
    // Waits while the queue is full.
    void enqueue(std::function<void()> fn) override;
    // Runs what is queued, then ends the workers.
    void shutdown() override;

private:
    void work();

    const size_t queued_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::condition_variable room_;
    std::deque<std::function<void()>> tasks_;
    std::vector<std::thread> workers_;
    bool shutdown_ = false;
};

class RequestDeadlines {
public:
    using Clock = std::chrono::steady_clock;

    RequestDeadlines(std::chrono::milliseconds deadline, std::chrono::milliseconds period);
    ~RequestDeadlines();
    RequestDeadlines(const RequestDeadlines&) = delete;
    RequestDeadlines& operator=(const RequestDeadlines&) = delete;

    // Watches the connections to 127.0.0.1:port until stop().
    void start(int port);
    void stop();

    // While one lives, the connection from that peer port is being answered: its request was read whole.
    class Answering {
    public:
        Answering(RequestDeadlines& owner, int peerPort);
        ~Answering();
        Answering(const Answering&) = delete;
        Answering& operator=(const Answering&) = delete;

    private:
        RequestDeadlines& owner_;
        int peerPort_;
    };

    // Connections shut down for overrunning the deadline so far.
    size_t overrun() const;

private:
    struct Connection {
        int peerPort = 0;
        Clock::duration reading{};
        bool seen = false;
    };

    void watch();
    void scan(Clock::duration elapsed);

    const Clock::duration deadline_;
    const Clock::duration period_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    std::map<unsigned long, Connection> connections_;  // by socket inode
    std::map<int, int> answering_;                     // peer port -> handlers running
    std::map<int, bool> answered_;                     // peer port -> a handler began since the last scan
    size_t overrun_ = 0;
};

}  // namespace loopback
