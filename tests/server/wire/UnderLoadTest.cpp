// The server under load on 127.0.0.1: a crowd of slow senders never keeps a correct request waiting, and
// many clients at once with the accounts file on lose no request. Every loop is bounded in count and
// time. TARVESSA_LOAD_SECONDS sets how long the clients run (a few seconds unless set; 60 for the long
// form).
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
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "server/support/WireClient.h"

namespace loopback::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kSlowRequest =
    "POST /tarvessa/api/GetPlayerStatus HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: one byte at a time\r\n"
    "Content-Type: application/octet-stream\r\nContent-Length: 64\r\n\r\n";

int connectTo(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Senders that each trickle a request one byte every half second on their own connection; a sender the
// server cuts off connects again at once when `reconnect` is set, else it stays gone.
class SlowSenders {
public:
    SlowSenders(int port, size_t count, bool reconnect) : port_(port), reconnect_(reconnect) {
        for (size_t i = 0; i < count; ++i) senders_.push_back({connectTo(port_), 0});
        thread_ = std::thread([this] { run(); });
    }
    ~SlowSenders() {
        done_ = true;
        thread_.join();
        for (const Sender& s : senders_) {
            if (s.fd >= 0) ::close(s.fd);
        }
    }
    // Senders with at least `bytes` of their request sent on their current connection.
    size_t sending(size_t bytes) const {
        size_t n = 0;
        for (const Sender& s : senders_) n += s.fd >= 0 && s.sent >= bytes ? 1 : 0;
        return n;
    }
    size_t cutOff() const { return cutOff_; }

private:
    struct Sender {
        int fd;
        std::atomic<size_t> sent;
        Sender(int f, size_t n) : fd(f), sent(n) {}
        Sender(Sender&& o) noexcept : fd(o.fd), sent(o.sent.load()) {}
    };
    static bool closedByPeer(int fd) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0) return false;
        char buffer[256];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    }
    void run() {
        const size_t length = std::char_traits<char>::length(kSlowRequest);
        while (!done_) {
            for (Sender& s : senders_) {
                if (s.fd < 0) continue;
                if (closedByPeer(s.fd)) {
                    ++cutOff_;
                    ::close(s.fd);
                    s.fd = reconnect_ ? connectTo(port_) : -1;
                    s.sent = 0;
                    continue;
                }
                // Short of its end, so the request is never whole.
                if (s.sent + 1 < length &&
                    ::send(s.fd, kSlowRequest + s.sent, 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1)
                    ++s.sent;
            }
            for (int waited = 0; waited < 500 && !done_; waited += 10)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    const int port_;
    const bool reconnect_;
    std::vector<Sender> senders_;
    std::atomic<size_t> cutOff_{0};
    std::atomic<bool> done_{false};
    std::thread thread_;
};

using UnderLoadTest = ServerTest;

// 256 slow senders, each holding a connection for as long as the server lets it, reconnecting or not:
// every correct request beside them is answered within a second (a few milliseconds on an idle machine;
// the bound is what a client under attack may wait, with room for sanitizers on a loaded machine), and
// the senders are cut off at the request deadline.
TEST_F(UnderLoadTest, SlowSendersNeverKeepACorrectRequestWaiting) {
    constexpr size_t kSenders = 256;
    constexpr int kRequests = 20;
    constexpr auto kBound = std::chrono::milliseconds(1000);
    ASSERT_TRUE(client().createAccount("beside-slow").ok());
    for (const bool reconnect : {false, true}) {
        SCOPED_TRACE(reconnect ? "reconnecting" : "not reconnecting");
        SlowSenders slow(server().port(), kSenders, reconnect);
        for (int waited = 0; waited < 10000 && slow.sending(2) < kSenders; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(slow.sending(2), kSenders) << "the senders did not all get a connection";
        const size_t cutBefore = server().overrunConnections();
        client().http().set_read_timeout(10, 0);
        // Over more than the request deadline, so the requests meet senders being cut off and coming back.
        const auto spacing =
            std::chrono::milliseconds(LoopbackServer::kRequestDeadlineMs * 3 / 2 / kRequests);
        for (int n = 0; n < kRequests; ++n) {
            const auto sent = Clock::now();
            const WireReply reply = client().call("GetPlayerStatus");
            const auto took = Clock::now() - sent;
            EXPECT_TRUE(reply.ok()) << "request " << n << ": status " << reply.status;
            EXPECT_LT(took, kBound) << "request " << n << " took "
                                    << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                                    << " ms";
            std::this_thread::sleep_for(spacing);
        }
        // Every sender has used up its deadline by now (more than the deadline after its connect).
        for (int waited = 0; waited < 5000 && slow.cutOff() < kSenders; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_GE(slow.cutOff(), kSenders) << "the senders were not cut off at the request deadline";
        EXPECT_GE(server().overrunConnections() - cutBefore, kSenders);
    }
}

int loadSeconds() {
    const char* set = std::getenv("TARVESSA_LOAD_SECONDS");
    const int seconds = set != nullptr ? std::atoi(set) : 0;
    return seconds > 0 ? std::min(seconds, 600) : 3;
}

// 50 clients buy and look at their accounts for a while with the accounts file on: every request is
// answered, and after a restart each account holds exactly the purchases it was answered for.
TEST(UnderLoadFileTest, ManyClientsWithTheAccountsFileLoseNoRequest) {
    constexpr int kClients = 50;
    const fs::path folder = fs::temp_directory_path() / ("tarvessa-load-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    LoopbackServerOptions options;
    options.key = kTestKey;
    options.assetsDir = testMasterAssets();
    options.accountsFile = (folder / "accounts.json").string();
    std::vector<int> bought(kClients, 0);
    std::atomic<int> failed{0};
    std::atomic<long> requests{0};
    {
        LoopbackServer server(options);
        std::string error;
        ASSERT_TRUE(server.start(&error)) << error;
        const auto until = Clock::now() + std::chrono::seconds(loadSeconds());
        std::vector<std::thread> threads;
        for (int n = 0; n < kClients; ++n) {
            threads.emplace_back([&, n] {
                WireClient client(server.port(), kTestKey);
                client.http().set_read_timeout(30, 0);
                if (!client.createAccount("load-" + std::to_string(n)).ok()) {
                    ++failed;
                    return;
                }
                // Bounded by count as well as by time.
                for (int i = 0; i < 100000 && Clock::now() < until; ++i) {
                    const bool buy = i % 3 == 0;
                    const WireReply reply =
                        buy ? client.call("BuyStone", R"({"shop_id":1001,"purchase_info":"load-)" +
                                                          std::to_string(n) + "-" + std::to_string(i) +
                                                          R"(","signature":"s","debug_flag":0})")
                            : client.call("GetPlayerStatus");
                    ++requests;
                    if (!reply.ok()) {
                        ++failed;
                        continue;
                    }
                    if (buy) ++bought[n];
                }
            });
        }
        for (std::thread& t : threads) t.join();
        EXPECT_EQ(failed, 0) << "of " << requests << " requests";
        ASSERT_TRUE(server.stop());
    }
    LoopbackServer again(options);
    std::string error;
    ASSERT_TRUE(again.start(&error)) << error;
    for (int n = 0; n < kClients; ++n) {
        WireClient client(again.port(), kTestKey);
        ASSERT_TRUE(client.login("load-" + std::to_string(n)).ok());
        EXPECT_EQ(client.call("GetPlayerStatus").intAt("user_info", "payment_stone"), 10 * bought[n])
            << "client " << n;
    }
    again.stop();
    std::printf("%ld requests from %d clients in %d s\n", requests.load(), kClients, loadSeconds());
    fs::remove_all(folder);
}

}  // namespace
}  // namespace loopback::testing
