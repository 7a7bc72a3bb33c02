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
