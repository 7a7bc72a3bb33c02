// Clients that send slowly or stop sending: each holds at most one worker for a bounded time, so a
// correct request from another client is answered while they trickle, and a silent one is closed.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

#include "server/support/WireClient.h"

namespace loopback::testing {
namespace {

using SlowClientTest = ServerTest;

constexpr const char* kRequestHead =
    "POST /tarvessa/api/GetPlayerStatus HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: a slow sender that types "
    "its "
    "request one character at a time\r\nContent-Type: application/octet-stream\r\nContent-Length: 64\r\n\r\n";

// A connected socket, or one whose connection is under way (nonBlocking), or -1.
int connectTo(int port, bool nonBlocking = false) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | (nonBlocking ? SOCK_NONBLOCK : 0), 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
                   !(nonBlocking && errno == EINPROGRESS))) {
        if (fd >= 0) ::close(fd);
        return -1;
    }
    return fd;
}

// True when the server has closed the connection (end of stream, possibly after a refusal it sent).
bool closedByServer(int fd, int waitMs) {
    char buffer[512];
    for (int waited = 0; waited <= waitMs; waited += 50) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) > 0) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n <= 0) return true;
        }
    }
    return false;
}

TEST_F(SlowClientTest, SlowSendersDoNotStarveACorrectRequest) {
    ASSERT_TRUE(client().createAccount("token-S").ok());
    // One slow sender fewer than the server's workers: every worker but one is held. The connections do
    // not wait for each other: some sit in the listen queue a while, and an accepted one that stays
    // silent would be closed.
    const size_t length = std::char_traits<char>::length(kRequestHead);
    std::vector<int> slow;
    for (size_t n = 0; n + 1 < LoopbackServer::kWorkers; ++n) {
        slow.push_back(connectTo(server().port(), true));
        ASSERT_GE(slow.back(), 0);
    }
    std::vector<std::atomic<size_t>> sent(slow.size());
    std::atomic<bool> done{false};
    std::thread trickle([&] {
        // One character each, more often than the read timeout, for as long as the test runs.
        while (!done) {
            for (size_t i = 0; i < slow.size(); ++i) {
                if (sent[i] < length &&
                    ::send(slow[i], kRequestHead + sent[i], 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1)
                    ++sent[i];
            }
            for (int waited = 0; waited < LoopbackServer::kReadTimeoutMs / 4 && !done; waited += 10)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    auto allReading = [&] {
        return std::all_of(sent.begin(), sent.end(), [](const auto& n) { return n >= 3; });
    };
    for (int waited = 0; waited < 10000 && !allReading(); waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool reading = allReading();

    // Answered well before the slow senders would finish (their requests take a minute).
    client().http().set_read_timeout(3, 0);
    WireReply status = client().call("GetPlayerStatus");
    const bool slowStillOpen =
        std::none_of(slow.begin(), slow.end(), [](int fd) { return closedByServer(fd, 0); });
    done = true;
    trickle.join();
    ASSERT_TRUE(reading) << "the slow senders did not all get through";
    EXPECT_TRUE(status.ok()) << "status " << status.status;
    EXPECT_TRUE(slowStillOpen) << "the slow senders were still being read";
    for (int fd : slow) ::close(fd);
}

// Sends one more character of the request to each connection that has not sent all of it, every quarter
// of the read timeout, until stopped.
class Trickle {
public:
    explicit Trickle(const std::vector<int>& fds) : fds_(fds), sent_(fds.size()) {
        thread_ = std::thread([this] {
            const size_t length = std::char_traits<char>::length(kRequestHead);
            while (!done_) {
                for (size_t i = 0; i < fds_.size(); ++i) {
                    if (sent_[i] < length &&
                        ::send(fds_[i], kRequestHead + sent_[i], 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1)
                        ++sent_[i];
                }
                for (int waited = 0; waited < LoopbackServer::kReadTimeoutMs / 4 && !done_; waited += 10)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    ~Trickle() {
        done_ = true;
        thread_.join();
    }

private:
    const std::vector<int>& fds_;
    std::vector<std::atomic<size_t>> sent_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// As many trickling clients as there are workers hold every one of them; each is cut off once its
// request has taken the deadline, and a correct request is answered after that.
TEST_F(SlowClientTest, TricklingClientsAreCutOffAtTheRequestDeadline) {
    ASSERT_TRUE(client().createAccount("token-D").ok());
    std::vector<int> slow;
    for (size_t n = 0; n < LoopbackServer::kWorkers; ++n) {
        slow.push_back(connectTo(server().port(), true));
        ASSERT_GE(slow.back(), 0);
    }
    const auto start = std::chrono::steady_clock::now();
    WireReply status;
    std::vector<double> closedAfter(slow.size(), -1.0);
    {
        Trickle trickle(slow);
        // Every worker is reading a trickle when the correct request comes.
        std::this_thread::sleep_for(std::chrono::milliseconds(LoopbackServer::kReadTimeoutMs / 2));
        client().http().set_read_timeout(LoopbackServer::kRequestDeadlineMs / 1000 + 5, 0);
        status = client().call("GetPlayerStatus");
        const int bound = LoopbackServer::kRequestDeadlineMs + 2000;
        for (size_t i = 0; i < slow.size(); ++i) {
            const auto now = std::chrono::steady_clock::now();
            const int left =
                bound -
                static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count());
            if (closedByServer(slow[i], std::max(left, 0)))
                closedAfter[i] =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
    }
    EXPECT_TRUE(status.ok()) << "status " << status.status << " transport " << status.transportOk;
    for (size_t i = 0; i < slow.size(); ++i) {
        EXPECT_GE(closedAfter[i], LoopbackServer::kRequestDeadlineMs / 1000.0 - 0.5) << "connection " << i;
        ::close(slow[i]);
    }
}

// While every worker is held and every queue place taken, further clients still connect at once: they wait
// in the listen queue (the library's own queue of 5 makes them retry after a second) and are served later.
TEST_F(SlowClientTest, ABurstOfClientsConnectsWhileEveryWorkerIsBusy) {
    std::vector<int> held;
    for (size_t n = 0; n < LoopbackServer::kWorkers * 3; ++n) {
        held.push_back(connectTo(server().port(), true));
        ASSERT_GE(held.back(), 0);
    }
    Trickle trickle(held);
    std::this_thread::sleep_for(std::chrono::milliseconds(LoopbackServer::kReadTimeoutMs / 2));
    constexpr size_t kBurst = 200;
    std::vector<int> burst;
    for (size_t n = 0; n < kBurst; ++n) {
        burst.push_back(connectTo(server().port(), true));
        ASSERT_GE(burst.back(), 0);
    }
    // A connection is made once its socket is writable without an error.
    size_t connected = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(700);
    std::vector<bool> done(kBurst, false);
    while (connected < kBurst && std::chrono::steady_clock::now() < until) {
        for (size_t i = 0; i < kBurst; ++i) {
            if (done[i]) continue;
            pollfd p{burst[i], POLLOUT, 0};
            if (::poll(&p, 1, 0) == 1 && (p.revents & POLLOUT) != 0) {
                int error = 0;
                socklen_t length = sizeof error;
                ::getsockopt(burst[i], SOL_SOCKET, SO_ERROR, &error, &length);
                EXPECT_EQ(error, 0) << "connection " << i;
                done[i] = true;
                ++connected;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(connected, kBurst) << "connections that did not get through at once";
    for (int fd : burst) ::close(fd);
    for (int fd : held) ::close(fd);
}

TEST_F(SlowClientTest, SilentConnectionIsClosedAfterTheReadTimeout) {
    struct Case {
        const char* name;
        const char* sent;
    };
    const Case cases[] = {
        {"nothing sent", ""},
        {"half a request line", "POST /tarvessa/api/Get"},
        {"headers without their end", "POST /tarvessa/api/GetPlayerStatus HTTP/1.1\r\nHost: 127.0.0.1\r\n"},
        {"body short of its length", kRequestHead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int fd = connectTo(server().port());
        ASSERT_GE(fd, 0);
        ::send(fd, c.sent, std::char_traits<char>::length(c.sent), MSG_NOSIGNAL);
        EXPECT_TRUE(closedByServer(fd, LoopbackServer::kReadTimeoutMs * 3));
        ::close(fd);
    }
    EXPECT_TRUE(client().callWithoutSession("CheckReview").ok());
}

}  // namespace
}  // namespace loopback::testing
