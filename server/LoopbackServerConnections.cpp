#include "server/LoopbackServerConnections.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <system_error>

namespace loopback {

WorkerPool::WorkerPool(size_t workers, size_t queued) : queued_(queued) {
    for (size_t i = 0; i < workers; ++i) workers_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
    shutdown();
}

void WorkerPool::enqueue(std::function<void()> fn) {
    std::unique_lock<std::mutex> lock(mutex_);
    room_.wait(lock, [this] { return tasks_.size() < queued_ || shutdown_; });
    tasks_.push_back(std::move(fn));
    ready_.notify_one();
}

void WorkerPool::shutdown() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        shutdown_ = true;
    }
    ready_.notify_all();
    room_.notify_all();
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
            if (tasks_.empty()) return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
            room_.notify_one();
        }
        task();
    }
}

namespace {

// The inode of the socket behind fd, or 0 when fd is no socket.
unsigned long socketInode(int fd) {
    std::error_code ec;
    const std::string target = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
    constexpr std::string_view kPrefix = "socket:[";
    if (ec || target.compare(0, kPrefix.size(), kPrefix) != 0) return 0;
    return std::strtoul(target.c_str() + kPrefix.size(), nullptr, 10);
}

}  // namespace

RequestDeadlines::RequestDeadlines(std::chrono::milliseconds deadline, std::chrono::milliseconds period)
    : deadline_(deadline), period_(period) {}

RequestDeadlines::~RequestDeadlines() {
    stop();
}

void RequestDeadlines::start(int port) {
    stop();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        port_ = port;
        stopping_ = false;
        connections_.clear();
    }
    thread_ = std::thread([this] { watch(); });
}

void RequestDeadlines::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    stopped_.notify_all();
    if (thread_.joinable()) thread_.join();
}

size_t RequestDeadlines::overrun() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return overrun_;
}

RequestDeadlines::Answering::Answering(RequestDeadlines& owner, int peerPort)
    : owner_(owner), peerPort_(peerPort) {
    std::lock_guard<std::mutex> lock(owner_.mutex_);
    ++owner_.answering_[peerPort_];
    owner_.answered_[peerPort_] = true;
}

RequestDeadlines::Answering::~Answering() {
    std::lock_guard<std::mutex> lock(owner_.mutex_);
    if (--owner_.answering_[peerPort_] <= 0) owner_.answering_.erase(peerPort_);
    owner_.answered_[peerPort_] = true;
}

void RequestDeadlines::watch() {
    Clock::time_point last = Clock::now();
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopped_.wait_for(lock, period_, [this] { return stopping_; })) {
        const Clock::time_point now = Clock::now();
        lock.unlock();
        scan(now - last);
        lock.lock();
        last = now;
    }
}

void RequestDeadlines::scan(Clock::duration elapsed) {
    std::error_code ec;
    std::vector<std::pair<int, unsigned long>> overdue;  // fd, socket inode
    std::set<int> live;                                  // peer ports of the connections open now
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [inode, connection] : connections_) connection.seen = false;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        const int fd = std::atoi(entry.path().filename().c_str());
        sockaddr_in local{}, peer{};
        socklen_t length = sizeof local;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0 ||
            local.sin_family != AF_INET || ntohs(local.sin_port) != port_)
            continue;
        length = sizeof peer;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0) continue;  // the listener
        const unsigned long inode = socketInode(fd);
        if (inode == 0) continue;
        Connection& connection = connections_[inode];
        const bool fresh = !connection.seen && connection.peerPort == 0;
        connection.seen = true;
        connection.peerPort = ntohs(peer.sin_port);
        live.insert(connection.peerPort);
        if (fresh) continue;
        const auto answered = answered_.find(connection.peerPort);
        if (answered != answered_.end() && answered->second) {
            // A request came in whole (or its answer went out) since the last look: a new one starts now.
            connection.reading = {};
            answered->second = false;
            continue;
        }
        if (answering_.count(connection.peerPort) != 0) continue;
        // Bytes that wait unread wait for a worker, not for the client.
        int unread = 0;
        if (::ioctl(fd, FIONREAD, &unread) == 0 && unread > 0) continue;
        connection.reading += elapsed;
        if (connection.reading > deadline_) overdue.emplace_back(fd, inode);
    }
    for (const auto& [fd, inode] : overdue) {
        // Through a copy that is checked to be the same socket: the number may have been closed and
        // taken by another connection since it was looked at.
        const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (copy < 0) continue;
        if (socketInode(copy) == inode) {
            ::shutdown(copy, SHUT_RDWR);
            connections_.erase(inode);
            ++overrun_;
        }
        ::close(copy);
    }
    std::erase_if(connections_, [](const auto& entry) { return !entry.second.seen; });
    std::erase_if(answered_, [&](const auto& entry) { return live.count(entry.first) == 0; });
}

}  // namespace loopback
