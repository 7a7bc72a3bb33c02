/*
 * Drives the HTTP client over real loopback sockets and checks what its completions see. An
 * exchange runs in the background and its completion is put on MainThreadQueue, which the tests
 * drain themselves, so a callback waits until a test does so. Most tests build a request that
 * copies its result into an Outcome, hand the only reference to the client, then drain until the
 * call has been counted. Small local servers reply properly, reply badly or stay silent. The
 * client and the queue are shared by the process, so the fixture clears both between tests.
 */
#include "engine/system/HttpClient.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <thread>

#include "engine/base/MainThreadQueue.h"
#include "engine/system/support/RawServer.h"
#include "engine/system/support/SelfSignedTlsServer.h"
#include "support/LogCapture.h"

namespace {

using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;
using engine::MainThreadQueue;
using testsupport::LogCapture;
using testsupport::RawServer;

using namespace std::chrono_literals;

// What a completion saw, copied out of the response.
struct Outcome {
    int calls = 0;
    bool onMainThread = false;
    // Tells a completion run by the queue from one called directly on the main thread, for
    // instance from inside send.
    bool insideDrain = false;
    bool sameRequest = false;
    HttpClient* client = nullptr;
    bool succeeded = false;
    // Starts at -1 because 0 is a real result: a failed exchange reports it when no status was
    // received.
    long code = -1;
    std::string body;
    std::string error;
    std::string tag;
    void* userData = nullptr;
};

// Set by drainUntil around each drain. drainRounds leaves it false, so insideDrain has a meaning
// only for completions that drainUntil delivers.
bool drainingNow = false;
// Initialized before main starts, on the thread that later runs the tests.
const std::thread::id mainThread = std::this_thread::get_id();

// A request for `url` whose completion fills `outcome`.
HttpRequest* makeRequest(const std::string& url, Outcome& outcome,
                         HttpRequest::Type type = HttpRequest::Type::GET) {
    auto* request = new HttpRequest();
    request->setRequestType(type);
    request->setUrl(url);
    // The request is captured as a plain pointer for the comparison alone, so the callback holds
    // no reference to it. The outcome is captured by reference and has to live until the
    // completion has run or been dropped.
    request->setResponseCallback([&outcome, request](HttpClient* client, HttpResponse* response) {
        ++outcome.calls;
        outcome.onMainThread = std::this_thread::get_id() == mainThread;
        outcome.insideDrain = drainingNow;
        outcome.sameRequest = response->getHttpRequest() == request;
        outcome.client = client;
        outcome.succeeded = response->isSucceed();
        outcome.code = response->getResponseCode();
        // Copied by range, so zero bytes in the body are kept and the text can be read after the
        // response is gone.
        outcome.body.assign(response->getResponseData().begin(), response->getResponseData().end());
        outcome.error = response->getErrorBuffer();
        outcome.tag = response->getHttpRequest()->getTag();
        outcome.userData = response->getHttpRequest()->getUserData();
    });
    return request;
}

// Drains the main-thread queue, as the director does each frame, until `done` holds (at most ~20 s).
template <typename Done>
bool drainUntil(Done done) {
    // The condition is asked again right after a drain, so a completion that has just run ends the
    // wait without another sleep. Running out of rounds is reported only through the result, which
    // is why callers assert on it.
    for (int i = 0; i < 2000 && !done(); ++i) {
        drainingNow = true;
        MainThreadQueue::getInstance().drain();
        drainingNow = false;
        if (!done()) std::this_thread::sleep_for(10ms);
    }
    return done();
}

// Goes through all its rounds, unlike drainUntil, to show that nothing more arrives: 20 rounds
// watch for at least 200 ms.
void drainRounds(int rounds) {
    for (int i = 0; i < rounds; ++i) {
        MainThreadQueue::getInstance().drain();
        std::this_thread::sleep_for(10ms);
    }
}

// Sends and gives up the creator's reference at once, as the game's transport does.
void sendAndRelease(HttpRequest* request) {
    // The order matters: send takes the client's reference, and releasing before it would give up
    // the only one and destroy the request.
    HttpClient::getInstance()->send(request);
    request->release();
}

// A copy of what reached the server, since httplib's request does not outlive the handler. Headers
// are a multimap because a name may occur more than once; query holds the decoded parameters, each
// as name=value and a semicolon.
struct SeenRequest {
    std::string method;
    std::string path;
    std::string query;
    std::multimap<std::string, std::string> headers;
    std::string body;
};

// The loopback server the round-trip tests talk to.
class LoopbackServer {
public:
    LoopbackServer() {
        auto record = [this](const httplib::Request& request) {
            // Handlers run on the server's threads while the test thread may be reading the list,
            // so both sides take this lock.
            std::lock_guard<std::mutex> lock(mutex_);
            SeenRequest seen{request.method, request.path, "", {}, request.body};
            for (const auto& [name, value] : request.headers) seen.headers.emplace(name, value);
            for (const auto& [name, value] : request.params) seen.query += name + "=" + value + ";";
            seen_.push_back(std::move(seen));
        };
        server_.Post("/echo", [record](const httplib::Request& request, httplib::Response& response) {
            record(request);
            response.set_content(request.body, "application/octet-stream");
        });
        server_.Get(R"(/status/(\d+))",
                    [record](const httplib::Request& request, httplib::Response& response) {
                        record(request);
                        response.status = std::stoi(request.matches[1]);
                        response.set_content("status body", "text/plain");
                    });
        server_.Get("/gate", [this, record](const httplib::Request& request, httplib::Response& response) {
            record(request);
            // Locked only after record has returned, because record takes the same mutex and
            // std::mutex cannot be locked twice by one thread. The wait gives the mutex up, so
            // other requests can be recorded and counted meanwhile.
            std::unique_lock<std::mutex> lock(mutex_);
            ++arrived_;
            gate_.notify_all();
            // The count only grows, so once four requests have arrived the gate stays open. A
            // request left waiting for ten seconds answers alone, which shows up as a wrong body
            // instead of a hang.
            const bool allThere = gate_.wait_for(lock, 10s, [this] { return arrived_ >= gateSize; });
            response.set_content(allThere ? "together" : "alone", "text/plain");
        });
        server_.set_keep_alive_max_count(1);  // no idle connection keeps the server from stopping
        // The system picks a free port, so runs side by side do not collide. Binding happens
        // before the thread starts, so the port is already known to url.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() before the loop runs would be lost, so a test never starts talking before it does.
        for (int i = 0; i < 1000 && !server_.is_running(); ++i) std::this_thread::sleep_for(1ms);
    }
    ~LoopbackServer() {
        // Stopping makes the listening call return; without it the join would wait forever. Both
        // have to be done before the mutex and the list used by the handlers are destroyed.
        server_.stop();
        thread_.join();
    }

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    // Returns a copy made under the lock, so the caller can look through it while the server goes
    // on recording.
    std::vector<SeenRequest> seen() {
        std::lock_guard<std::mutex> lock(mutex_);
        return seen_;
    }

    // The gate test sends exactly this many requests. With fewer, each would wait out its ten
    // seconds.
    static constexpr int gateSize = 4;

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable gate_;
    int arrived_ = 0;
    std::vector<SeenRequest> seen_;
};

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override { MainThreadQueue::getInstance().discardAll(); }
    void TearDown() override {
        // Destroying the client first ends the exchanges still open as failed, and the drain then
        // takes their completions off the queue too. Drained first, the queue could fill again
        // afterwards.
        HttpClient::destroyInstance();
        drainUntil([] { return MainThreadQueue::getInstance().pending() == 0; });
    }
};

TEST_F(HttpClientTest, PostRoundTripCompletesOnTheMainThreadWithTheOriginatingRequest) {
    LoopbackServer server;
    Outcome outcome;
    int marker = 0;
    HttpRequest* request = makeRequest(server.url("/echo"), outcome, HttpRequest::Type::POST);
    // The length is given because the text starts with a zero byte: 2 bytes, 11 for the word with
    // its spaces, 2 more bytes and 5 for the end make 20.
    const std::string body("\x00\x01 encrypted \xff\xfe body", 20);
    request->setRequestData(body.data(), body.size());
    request->setHeaders(
        {"Content-Type: application/octet-stream", "User-Agent: Tarvessa-mobile/1.2.2 (Android)"});
    request->setTag("GetMasterData");
    request->setUserData(&marker);
    sendAndRelease(request);

    ASSERT_TRUE(drainUntil([&] { return outcome.calls > 0; }));
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_TRUE(outcome.onMainThread);
    EXPECT_TRUE(outcome.insideDrain);
    EXPECT_TRUE(outcome.sameRequest);
    EXPECT_EQ(outcome.client, HttpClient::getInstance());
    EXPECT_TRUE(outcome.succeeded) << outcome.error;
    EXPECT_EQ(outcome.code, 200);
    EXPECT_EQ(outcome.body, body);
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.tag, "GetMasterData");
    EXPECT_EQ(outcome.userData, &marker);

    const std::vector<SeenRequest> seen = server.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].body, body);
    // A missing header gives a marker text, so it cannot be mistaken for a header with an empty
    // value.
    auto header = [&](const char* name) {
        auto it = seen[0].headers.find(name);
        return it == seen[0].headers.end() ? std::string("(absent)") : it->second;
    };
    EXPECT_EQ(header("Content-Type"), "application/octet-stream");
    EXPECT_EQ(header("User-Agent"), "Tarvessa-mobile/1.2.2 (Android)");
    // Expect would ask the server for an interim reply before the body is sent, so the client must
    // not add it by itself.
    EXPECT_EQ(header("Expect"), "(absent)");
}

TEST_F(HttpClientTest, ErrorStatusesArriveAsSucceededExchanges) {
    LoopbackServer server;
    for (int status : {200, 404, 500, 503}) {
        Outcome outcome;
        sendAndRelease(
            makeRequest(server.url("/status/" + std::to_string(status) + "?os=a&token=x%2By"), outcome));
        ASSERT_TRUE(drainUntil([&] { return outcome.calls > 0; })) << status;
        // Success means that a whole reply arrived, whatever its status. A caller has to look at
        // the response code to tell 200 from 503.
        EXPECT_TRUE(outcome.succeeded) << status << " " << outcome.error;
        EXPECT_EQ(outcome.code, status);
        EXPECT_EQ(outcome.body, "status body") << status;
    }
    const std::vector<SeenRequest> seen = server.seen();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].method, "GET");
    // The escape %2B is decoded once, on the server's side. Had the client decoded it before
    // sending, the server would have read the bare plus as a space.
    EXPECT_EQ(seen[0].query, "os=a;token=x+y;");
}

TEST_F(HttpClientTest, ARequestCanBeSentAgainFromInsideItsCompletion) {
    LoopbackServer server;
    int completions = 0;
    std::vector<std::string> bodies;
    auto* request = new HttpRequest();
    request->setRequestType(HttpRequest::Type::POST);
    request->setUrl(server.url("/echo"));
    request->setRequestData("again", 5);
    request->setResponseCallback([&](HttpClient* client, HttpResponse* response) {
        ++completions;
        bodies.emplace_back(response->getResponseData().begin(), response->getResponseData().end());
        // No one outside the client holds a reference here, so this send has to take a new one
        // before the finished exchange gives up its own. Completions one and two send again and
        // the third does not, which makes three exchanges.
        if (completions < 3) client->send(response->getHttpRequest());
    });
    sendAndRelease(request);  // from here the client holds the only reference

    ASSERT_TRUE(drainUntil([&] { return completions == 3; }));
    EXPECT_EQ(bodies, (std::vector<std::string>{"again", "again", "again"}));
    EXPECT_EQ(server.seen().size(), 3u);
    drainRounds(20);  // a stray fourth completion would show up here
    EXPECT_EQ(completions, 3);
}

TEST_F(HttpClientTest, SeveralExchangesAreInFlightAtOnce) {
    LoopbackServer server;
    Outcome outcomes[LoopbackServer::gateSize];
    // Each reply waits until all requests have reached the server; one at a time, the first would wait alone.
    for (Outcome& outcome : outcomes) sendAndRelease(makeRequest(server.url("/gate"), outcome));
    ASSERT_TRUE(drainUntil([&] {
        for (const Outcome& outcome : outcomes)
            if (outcome.calls == 0) return false;
        return true;
    }));
    for (const Outcome& outcome : outcomes) EXPECT_EQ(outcome.body, "together");
}

TEST_F(HttpClientTest, SendFromAWorkerThreadStillCompletesOnTheMainThread) {
    LoopbackServer server;
    Outcome outcome;
    // The worker makes, sends and releases the request and has ended before the first drain, so
    // the completion cannot depend on the sending thread still being there.
    std::thread worker([&] {
        HttpRequest* request = makeRequest(server.url("/echo"), outcome, HttpRequest::Type::POST);
        request->setRequestData("from worker", 11);
        sendAndRelease(request);
    });
    worker.join();
    ASSERT_TRUE(drainUntil([&] { return outcome.calls > 0; }));
    EXPECT_TRUE(outcome.onMainThread);
    EXPECT_EQ(outcome.body, "from worker");
}

TEST_F(HttpClientTest, EveryTransportFailureCompletesAsFailed) {
    testsupport::SelfSignedTlsServer selfSigned;
    ASSERT_TRUE(selfSigned.valid());

    RawServer closesAtOnce([](int, const RawServer&) {});
    RawServer cutsTheReplyShort([](int fd, const RawServer& self) {
        self.readRequest(fd, true);
        // Promises 100 bytes and sends 9, so the client has a status but never a whole body.
        RawServer::sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly part");
    });
    RawServer neverAnswers([](int fd, const RawServer& self) { self.readRequest(fd, false); });
    LoopbackServer plain;

    struct Case {
        const char* name;
        std::string url;
        long code;  // the status the failed exchange still reports
    };
    // The code is 0 where no status was received and 200 for the reply cut short, whose status
    // line came before the break. The TLS case changes the scheme: substr(4) cuts http off the
    // plain server's address and https is put in front, so a handshake meets a server that speaks
    // only plain HTTP.
    const Case cases[] = {
        {"refused", "http://127.0.0.1:" + std::to_string(testsupport::closedPort()) + "/", 0},
        {"closed without a reply", closesAtOnce.url(), 0},
        {"reply cut short", cutsTheReplyShort.url(), 200},
        {"no reply within the read time-out", neverAnswers.url(), 0},
        {"self-signed certificate", selfSigned.url(), 0},
        {"TLS against a plain server", "https" + plain.url("/echo").substr(4), 0},
        {"not an HTTP address", "file:///etc/hostname", 0},
    };
    // Keeps the silent peer's case short. With the default of 30 seconds, drainUntil would give up
    // first, after about 20.
    HttpClient::getInstance()->setTimeoutForRead(1);
    LogCapture log;
    for (const Case& c : cases) {
        Outcome outcome;
        HttpRequest* request = makeRequest(c.url + "?token=SECRET-TOKEN", outcome, HttpRequest::Type::POST);
        request->setRequestData("SECRET-BODY", 11);
        sendAndRelease(request);
        ASSERT_TRUE(drainUntil([&] { return outcome.calls > 0; })) << c.name;
        EXPECT_EQ(outcome.calls, 1) << c.name;
        EXPECT_FALSE(outcome.succeeded) << c.name;
        EXPECT_EQ(outcome.code, c.code) << c.name;
        EXPECT_FALSE(outcome.error.empty()) << c.name;
        EXPECT_TRUE(outcome.onMainThread) << c.name;
    }
    // Each request carries the marker in its query and in its body, so a count of zero shows that
    // failure lines contain neither. The seven cases must still log one failure line each.
    EXPECT_EQ(log.count("SECRET"), 0u);
    EXPECT_EQ(log.count("exchange failed"), std::size(cases));
}

// A peer that answers one body byte every 100 ms never lets the read time-out pass; the exchange's
// deadline, counted from its start, ends it all the same, long before the trickle would. The peer stops by
// itself once the client has gone (or after 60 bytes).
TEST_F(HttpClientTest, AReplyThatTricklesInEndsAtTheExchangesDeadline) {
    // 60 bytes at 100 ms each take about six seconds, far beyond the deadline of one second, so
    // roughly ten bytes are out when the completion runs.
    constexpr int kTrickle = 60;
    std::atomic<int> trickled{0};
    std::atomic<int> atCompletion{-1};
    RawServer trickles([&trickled](int fd, const RawServer& self) {
        self.readRequest(fd, true);
        const std::string head =
            "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kTrickle) + "\r\n\r\n";
        // With MSG_NOSIGNAL, writing to a connection the client has closed returns an error.
        // Otherwise it would raise SIGPIPE, which by default ends the whole test process.
        if (::send(fd, head.data(), head.size(), MSG_NOSIGNAL) < 0) return;
        for (int i = 0; i < kTrickle && !self.stopping(); ++i) {
            std::this_thread::sleep_for(100ms);
            if (::send(fd, "x", 1, MSG_NOSIGNAL) != 1) return;
            ++trickled;
        }
    });
    struct Case {
        const char* name;
        int requestDeadline;  // 0: the client's
    };
    for (const Case& c : {Case{"the client's deadline", 0}, Case{"the request's own", 1}}) {
        SCOPED_TRACE(c.name);
        HttpClient* client = HttpClient::getInstance();
        // Two seconds lie above both the gap of 0.1 seconds between bytes and the deadline of one
        // second, so this time-out cannot be what ends the exchange.
        client->setTimeoutForRead(2);
        // In the first case the request passes 0 and the client's 1 second applies. In the second
        // the request's own 1 has to win over the client's 300. Both therefore expect the same
        // error text.
        client->setTimeoutForExchange(c.requestDeadline == 0 ? 1 : 300);
        trickled = 0;
        Outcome outcome;
        HttpRequest* request = makeRequest(trickles.url(), outcome);
        request->setTimeoutForExchange(c.requestDeadline);
        // Takes the place of the callback set by makeRequest, because the byte count has to be
        // read at the moment of completion; read later, it could include bytes sent since.
        request->setResponseCallback(
            [&outcome, &atCompletion, &trickled](HttpClient*, HttpResponse* response) {
                atCompletion = trickled.load();
                ++outcome.calls;
                outcome.succeeded = response->isSucceed();
                outcome.error = response->getErrorBuffer();
            });
        sendAndRelease(request);
        ASSERT_TRUE(drainUntil([&] { return outcome.calls > 0; }));
        EXPECT_FALSE(outcome.succeeded);
        EXPECT_NE(outcome.error.find("longer than 1 seconds"), std::string::npos) << outcome.error;
        EXPECT_LT(atCompletion.load(), kTrickle) << "ended before the trickle";
        EXPECT_GT(atCompletion.load(), 0) << "bytes were moving: the read time-out did not end it";
        HttpClient::destroyInstance();
    }
}

TEST_F(HttpClientTest, ASelfSignedCertificateIsRefusedAsACertificateProblem) {
    testsupport::SelfSignedTlsServer selfSigned;
    ASSERT_TRUE(selfSigned.valid());
    Outcome outcome;
    sendAndRelease(makeRequest(selfSigned.url(), outcome));
    ASSERT_TRUE(drainUntil([&] { return outcome.calls > 0; }));
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_NE(outcome.error.find("certificate"), std::string::npos) << outcome.error;
    // A TLS client sends its request only after accepting the certificate, so a refusal leaves the
    // server with nothing to answer.
    EXPECT_EQ(selfSigned.answered(), 0);
}

TEST_F(HttpClientTest, DestroyingTheClientCompletesOpenExchangesAsFailed) {
    RawServer holds([](int fd, const RawServer& self) { self.readRequest(fd, false); });
    Outcome inFlight;
    sendAndRelease(makeRequest(holds.url(), inFlight));
    std::this_thread::sleep_for(50ms);  // let the exchange get under way (either way it must fail)
    HttpClient::destroyInstance();
    ASSERT_TRUE(drainUntil([&] { return inFlight.calls > 0; }));
    EXPECT_FALSE(inFlight.succeeded);
    EXPECT_NE(inFlight.error.find("shut down"), std::string::npos) << inFlight.error;
    // A completion can thus be given a null client and has to check for that before sending
    // through it.
    EXPECT_EQ(inFlight.client, nullptr);  // the client that ran it is gone

    // A new client serves the next request.
    LoopbackServer server;
    Outcome next;
    sendAndRelease(makeRequest(server.url("/status/200"), next));
    ASSERT_TRUE(drainUntil([&] { return next.calls > 0; }));
    EXPECT_TRUE(next.succeeded);
}

// A request that reports its own end, to check the client gives up exactly the reference it took.
class TrackedRequest : public HttpRequest {
public:
    explicit TrackedRequest(bool& destroyed) : destroyed_(destroyed) {}
    ~TrackedRequest() override { destroyed_ = true; }

private:
    // Refers to a variable of the test, because the object itself is gone when the answer is read.
    // That variable has to outlive the request.
    bool& destroyed_;
};

// ... and counts the exchange out (what a road's clock waits on) until then, and no longer.
TEST_F(HttpClientTest, TheClientReleasesItsReferenceWhetherTheCompletionRunsOrIsDropped) {
    const std::string refused = "http://127.0.0.1:" + std::to_string(testsupport::closedPort()) + "/";
    // The counter is static and not tied to one client, so the checks compare with its value at
    // the start and do not assume zero.
    const int before = HttpClient::exchangesOut();
    bool ranDestroyed = false;
    int calls = 0;
    auto* ran = new TrackedRequest(ranDestroyed);
    ran->setUrl(refused);
    ran->setResponseCallback([&](HttpClient*, HttpResponse* response) {
        ++calls;
        EXPECT_FALSE(ranDestroyed);
        EXPECT_EQ(response->getHttpRequest()->getReferenceCount(), 2u);  // the client's and the response's
        EXPECT_EQ(HttpClient::exchangesOut(), before + 1) << "out until its completion has run";
    });
    sendAndRelease(ran);
    // Nothing has been drained yet, so the exchange still counts as out, even if the connection
    // has already been refused in the background.
    EXPECT_EQ(HttpClient::exchangesOut(), before + 1);
    ASSERT_TRUE(drainUntil([&] { return calls > 0; }));
    EXPECT_TRUE(ranDestroyed);
    EXPECT_EQ(HttpClient::exchangesOut(), before);

    bool droppedDestroyed = false;
    auto* dropped = new TrackedRequest(droppedDestroyed);
    dropped->setUrl(refused);
    dropped->setResponseCallback([&](HttpClient*, HttpResponse*) { ++calls; });
    sendAndRelease(dropped);
    // Waits until the completion is queued but does not drain, so that the next steps find it
    // there and can drop it without running it.
    for (int i = 0; i < 2000 && MainThreadQueue::getInstance().pending() == 0; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(HttpClient::exchangesOut(), before + 1);
    // Dropping the queued completion has to free what running it would have freed: the request is
    // destroyed and the exchange is counted in, while calls keeps the 1 from the first half.
    MainThreadQueue::getInstance().discardAll();
    EXPECT_TRUE(droppedDestroyed);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(HttpClient::exchangesOut(), before);
}

TEST_F(HttpClientTest, TimeoutsDefaultToTenThirtyAndSixtySeconds) {
    HttpClient* client = HttpClient::getInstance();
    EXPECT_EQ(client->getTimeoutForConnect(), 10);
    EXPECT_EQ(client->getTimeoutForRead(), 30);
    EXPECT_EQ(client->getTimeoutForExchange(), 60);
    // For the client, 0 does not mean no limit: it is ignored and 60 stays. On a request, 0 means
    // that the client's value is used.
    client->setTimeoutForExchange(0);
    EXPECT_EQ(client->getTimeoutForExchange(), 60) << "an exchange always has a deadline";
    client->setTimeoutForConnect(3);
    client->setTimeoutForRead(7);
    EXPECT_EQ(client->getTimeoutForConnect(), 3);
    EXPECT_EQ(client->getTimeoutForRead(), 7);
}

TEST_F(HttpClientTest, AReplyAboveTheSizeCapFailsAndOneAtTheCapArrives) {
    LoopbackServer server;
    HttpClient* client = HttpClient::getInstance();
    EXPECT_EQ(client->getMaxResponseBytes(), HttpClient::kMaxResponseBytes);
    constexpr size_t cap = 64 * 1024;
    client->setMaxResponseBytes(cap);
    struct Case {
        size_t bytes;
        bool succeeded;
    };
    // The cap is inclusive: 65536 bytes arrive whole, and 65537 fail with the cap named in the
    // error text.
    for (const Case& c : {Case{cap, true}, Case{cap + 1, false}}) {
        Outcome outcome;
        const std::string body(c.bytes, 'x');
        HttpRequest* request = makeRequest(server.url("/echo"), outcome, HttpRequest::Type::POST);
        request->setRequestData(body.data(), body.size());
        request->setHeaders({"Content-Type: application/octet-stream"});
        sendAndRelease(request);
        ASSERT_TRUE(drainUntil([&] { return outcome.calls > 0; })) << c.bytes;
        EXPECT_EQ(outcome.succeeded, c.succeeded) << c.bytes;
        if (c.succeeded) {
            EXPECT_EQ(outcome.body.size(), c.bytes);
        } else {
            EXPECT_NE(outcome.error.find("larger than 65536 bytes"), std::string::npos) << outcome.error;
        }
    }
}

}  // namespace
