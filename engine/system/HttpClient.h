#pragma once
// The HTTP client: exchanges run on the client's own network thread (several at once), and each
// request's completion runs on the main thread through the main-thread queue, with a response naming the
// originating request. send() may be called from any thread, also from inside a completion (to send the
// same request again). Every request sent completes exactly once, also when the client is destroyed
// first (as failed). HTTPS certificates are verified; plain HTTP is allowed. Bodies are never logged.
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/system/HttpRequest.h"
#include "engine/system/HttpResponse.h"

namespace engine {

class HttpClient {
public:
    static constexpr int kDefaultConnectTimeoutSeconds = 10;
    static constexpr int kDefaultReadTimeoutSeconds = 30;
    static constexpr int kDefaultExchangeTimeoutSeconds = 60;
    // Exchanges beyond this many wait in the client's queue, in sending order.
    static constexpr size_t kMaxExchangesInFlight = 8;
    // A reply body above this size ends the exchange as failed (the default of setMaxResponseBytes).
    static constexpr size_t kMaxResponseBytes = size_t{128} << 20;

    // Created (and its thread started) on first call.
    static HttpClient* getInstance();
    // Ends the open exchanges (their completions report failure), joins the thread and drops the client.
    // No send() may run concurrently. The next getInstance() starts a new client.
    static void destroyInstance();

    // Takes a reference to `request` until its completion has run, and starts the exchange.
    void send(HttpRequest* request);
    // Exchanges sent whose completion has not yet run (or been dropped unrun), over every client: what a
    // caller that holds its clock still while the network works waits on.
    static int exchangesOut();

    // Applied to exchanges sent afterwards. The read time-out ends an exchange that receives nothing for
    // that many seconds.
    void setTimeoutForConnect(int seconds) { connectTimeout_ = seconds; }
    int getTimeoutForConnect() const { return connectTimeout_; }
    void setTimeoutForRead(int seconds) { readTimeout_ = seconds; }
    int getTimeoutForRead() const { return readTimeout_; }
    // The deadline of a whole exchange, counted from its start however the bytes come (a request's own,
    // HttpRequest::setTimeoutForExchange, goes first); values below 1 keep the one set.
    void setTimeoutForExchange(int seconds) {
        if (seconds > 0) exchangeTimeout_ = seconds;
    }
    int getTimeoutForExchange() const { return exchangeTimeout_; }
    // Applied to exchanges sent afterwards: a reply body above this many bytes fails the exchange.
    void setMaxResponseBytes(size_t bytes) { maxResponseBytes_ = bytes; }
    size_t getMaxResponseBytes() const { return maxResponseBytes_; }

    ~HttpClient();

private:
    struct Exchange;

    HttpClient();
    void run();
    void startQueued();
    bool collectFinished();
    void complete(std::unique_ptr<Exchange> exchange, bool succeeded, long code, std::string error);
    static size_t appendReply(char* data, size_t size, size_t count, void* context);
    static int watchProgress(void* context, int64_t, int64_t downloaded, int64_t, int64_t uploaded);

    std::atomic<int> connectTimeout_{kDefaultConnectTimeoutSeconds};
    std::atomic<int> readTimeout_{kDefaultReadTimeoutSeconds};
    std::atomic<int> exchangeTimeout_{kDefaultExchangeTimeoutSeconds};
    std::atomic<size_t> maxResponseBytes_{kMaxResponseBytes};

    void* multi_ = nullptr;  // the network thread's CURLM
    std::mutex mutex_;
    std::deque<std::unique_ptr<Exchange>> queued_;
    bool stopping_ = false;
    std::vector<std::unique_ptr<Exchange>> active_;  // network thread only
    std::thread thread_;
};

}  // namespace engine
