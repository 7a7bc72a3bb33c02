/*
 * Runs a poll and accept loop on one thread and gives each connection a further thread that calls
 * the handler and then closes the socket. Destruction sets stopping_, waits for the accept loop
 * and then for the handlers. A handler that waits must therefore watch stopping(), as
 * readRequest() does, or the destructor blocks for good.
 */
#pragma once
// A loopback TCP server that hands every accepted connection to a handler on its own thread, for
// servers that misbehave on purpose (close at once, cut a reply short, never answer, speak TLS).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class RawServer {
public:
    using Handler = std::function<void(int fd, const RawServer& self)>;

    // The handler borrows fd and must not close it, since the connection thread does so once the
    // handler returns. To hang up at once, it simply returns.
    explicit RawServer(Handler handler) : handler_(std::move(handler)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        // The port is left at zero, so the kernel picks a free one and getsockname() tells which;
        // parallel test runs thus do not collide.
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 16);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // Started last, when the socket is listening and all members exist.
        acceptor_ = std::thread([this] { acceptLoop(); });
    }

    ~RawServer() {
        stopping_ = true;
        // Joined before the listener is closed, because the loop still polls it. After this, no
        // new entry can reach connections_.
        acceptor_.join();
        ::close(listener_);
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& connection : connections_) connection.join();
    }

    RawServer(const RawServer&) = delete;
    RawServer& operator=(const RawServer&) = delete;

    int port() const { return port_; }
    std::string url(const std::string& scheme = "http") const {
        return scheme + "://127.0.0.1:" + std::to_string(port_) + "/";
    }
    bool stopping() const { return stopping_; }

    // Reads what the client sends until it closes, the server stops, or `untilBlankLine` sees the end
    // of the request head.
    std::string readRequest(int fd, bool untilBlankLine) const {
        std::string received;
        char buffer[4096];
        while (!stopping()) {
            pollfd waiting{fd, POLLIN, 0};
            // Waits at most 50 ms at a time, so a silent client cannot hide a stop request for
            // longer than that.
            if (::poll(&waiting, 1, 50) <= 0) continue;
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            received.append(buffer, static_cast<size_t>(got));
            // Searches everything received so far, since the blank line may be split between two
            // reads.
            if (untilBlankLine && received.find("\r\n\r\n") != std::string::npos) break;
        }
        return received;
    }

    // MSG_NOSIGNAL turns a write to a client that has hung up into an error instead of a SIGPIPE
    // that would end the test process.
    static void sendAll(int fd, const std::string& bytes) {
        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }

private:
    void acceptLoop() {
        while (!stopping_) {
            pollfd waiting{listener_, POLLIN, 0};
            if (::poll(&waiting, 1, 50) <= 0) continue;
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0) continue;
            std::lock_guard<std::mutex> lock(mutex_);
            connections_.emplace_back([this, fd] {
                handler_(fd, *this);
                ::close(fd);
            });
        }
    }

    Handler handler_;
    int listener_ = -1;
    int port_ = 0;
    // Atomic because the destructor sets it while the accept loop and the handlers read it.
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<std::thread> connections_;
};

// A loopback port nothing listens on (bound, then released).
inline int closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    // The number is still in address after the socket is closed; with no listener there, a
    // connection is refused.
    return ntohs(address.sin_port);
}

}  // namespace testsupport
