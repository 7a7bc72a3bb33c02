/*
 * Drives a libcurl multi handle from one network thread and posts each result to the main-thread
 * queue. A request is copied into an Exchange, waits in a locked queue, moves to the active list
 * once a place is free, and leaves through complete(), which is also the way out for failures and
 * shutdown. Only the queue and the stop flag pass between threads under the client's mutex; curl's
 * handles and the active list stay with the network thread until it is joined. The instance
 * pointer and the count of open exchanges live outside the client, because posted completions can
 * run after it is deleted.
 */
#include "engine/system/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <type_traits>
#include <utility>

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"

namespace engine {

namespace {

std::mutex instanceMutex;
HttpClient* instance = nullptr;

// Unlike getInstance(), this never creates a client, so a completion that runs after
// destroyInstance() passes null to its callback instead of starting a new network thread.
HttpClient* currentInstance() {
    std::lock_guard<std::mutex> lock(instanceMutex);
    return instance;
}

}  // namespace

// What the network thread needs of one request, copied when it is sent, so the thread never touches the
// request object itself (that stays with the main thread).
struct HttpClient::Exchange {
    HttpRequest* request = nullptr;  // the reference send() took; given up after the completion
    HttpRequest::Type type = HttpRequest::Type::GET;
    std::string url;
    std::vector<std::string> headerLines;
    std::vector<char> body;
    long connectTimeout = 0;
    long readTimeout = 0;
    long exchangeTimeout = 0;  // seconds
    size_t maxResponseBytes = 0;

    // Null until startQueued() sets it up, so an exchange that ends while still queued has no
    // handle to clean up.
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::vector<char> reply;
    bool replyTooLarge = false;
    // For the read time-out: when bytes last moved either way, and whether the time-out ended it.
    std::chrono::steady_clock::time_point lastActivity;
    curl_off_t bytesMoved = 0;
    bool stalled = false;
    char errorText[CURL_ERROR_SIZE] = {};

    // The easy handle goes first because it still points at the header list. A handle added to the
    // multi handle must have been removed from it before this runs.
    ~Exchange() {
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }
};

namespace {

// Whether the exchange got past its connect: a time-out after it is the exchange's deadline.
bool connected(CURL* easy) {
    curl_off_t connectTime = 0;
    // The connect time stays 0 until a connection is made. A connect time-out gives the same
    // CURLE_OPERATION_TIMEDOUT as the deadline, and this tells them apart.
    return curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connectTime) == CURLE_OK && connectTime > 0;
}

const char* methodName(HttpRequest::Type type) {
    return type == HttpRequest::Type::POST ? "POST" : "GET";
}

}  // namespace

static_assert(std::is_same_v<curl_off_t, int64_t>, "the progress callback's signature must match curl's");

// Curl calls this during transfers and also while nothing moves. Both directions are summed, so a
// long upload counts as activity: 300 bytes down and 200 up give 500, and any change restarts the
// clock. With a read time-out of 30, the first call 30 seconds or more after the last change ends
// the exchange.
int HttpClient::watchProgress(void* context, int64_t, int64_t downloaded, int64_t, int64_t uploaded) {
    auto* exchange = static_cast<Exchange*>(context);
    const auto now = std::chrono::steady_clock::now();
    if (downloaded + uploaded != exchange->bytesMoved) {
        exchange->bytesMoved = downloaded + uploaded;
        exchange->lastActivity = now;
        return 0;
    }
    if (now - exchange->lastActivity < std::chrono::seconds(exchange->readTimeout)) return 0;
    exchange->stalled = true;
    return 1;  // ends the exchange
}

size_t HttpClient::appendReply(char* data, size_t size, size_t count, void* context) {
    auto* exchange = static_cast<Exchange*>(context);
    const size_t bytes = size * count;
    // The limit itself is allowed: with a limit of 100 and 90 bytes held, 10 more fit, while 11
    // are refused whole. Returning fewer bytes than offered makes curl abort with a write error.
    if (exchange->reply.size() + bytes > exchange->maxResponseBytes) {
        exchange->replyTooLarge = true;
        return 0;  // ends the exchange
    }
    exchange->reply.insert(exchange->reply.end(), data, data + bytes);
    return bytes;
}

HttpClient* HttpClient::getInstance() {
    std::lock_guard<std::mutex> lock(instanceMutex);
    if (!instance) instance = new HttpClient();
    return instance;
}

void HttpClient::destroyInstance() {
    HttpClient* client = nullptr;
    {
        std::lock_guard<std::mutex> lock(instanceMutex);
        client = std::exchange(instance, nullptr);
    }
    // Deleting joins the network thread, so it happens after the lock is released and the pointer
    // cleared.
    delete client;
}

HttpClient::HttpClient() {
    static std::once_flag curlReady;
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi_ = curl_multi_init();
    // Started last, since run() uses the multi handle at once.
    thread_ = std::thread([this] { run(); });
}

HttpClient::~HttpClient() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    curl_multi_wakeup(multi_);
    // The join must precede the cleanup: on its way out, run() still removes active handles from
    // the multi handle.
    thread_.join();
    curl_multi_cleanup(multi_);
}

namespace {
std::atomic<int> exchangesOutCount{0};
}  // namespace

int HttpClient::exchangesOut() {
    return exchangesOutCount.load(std::memory_order_acquire);
}

void HttpClient::send(HttpRequest* request) {
    if (!request) return;
    request->retain();
    // Counted before the exchange is queued, so its completion cannot lower the count first.
    exchangesOutCount.fetch_add(1, std::memory_order_acq_rel);
    auto exchange = std::make_unique<Exchange>();
    exchange->request = request;
    exchange->type = request->getRequestType();
    exchange->url = request->getUrl();
    exchange->headerLines = request->getHeaders();
    exchange->body = request->getRequestData();
    exchange->connectTimeout = connectTimeout_;
    exchange->readTimeout = readTimeout_;
    exchange->exchangeTimeout =
        request->getTimeoutForExchange() > 0 ? request->getTimeoutForExchange() : exchangeTimeout_.load();
    exchange->maxResponseBytes = maxResponseBytes_;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queued_.push_back(std::move(exchange));
    }
    // Interrupts the poll in run(). Curl remembers a wakeup that comes between polls, so the new
    // exchange does not wait out the poll interval.
    curl_multi_wakeup(multi_);
}

void HttpClient::run() {
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) break;
        }
        startQueued();
        int running = 0;
        curl_multi_perform(multi_, &running);
        if (collectFinished()) continue;  // places may have opened for queued exchanges
        // The one-second cap also keeps curl_multi_perform, and with it watchProgress(), running
        // while no bytes arrive.
        curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
    }
    // Shutting down: whatever is still open ends as failed, so every sender hears back once.
    std::deque<std::unique_ptr<Exchange>> unsent;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        unsent.swap(queued_);
    }
    for (auto& exchange : active_) {
        // Removed first, because complete() destroys the Exchange and its easy handle with it.
        curl_multi_remove_handle(multi_, exchange->easy);
        complete(std::move(exchange), false, 0, "the HTTP client was shut down");
    }
    active_.clear();
    for (auto& exchange : unsent) complete(std::move(exchange), false, 0, "the HTTP client was shut down");
}

void HttpClient::startQueued() {
    for (;;) {
        std::unique_ptr<Exchange> exchange;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (queued_.empty() || active_.size() >= kMaxExchangesInFlight) return;
            exchange = std::move(queued_.front());
            queued_.pop_front();
        }
        // Stays valid when the unique_ptr moves into the active list, as the Exchange itself does
        // not move. Curl keeps raw pointers to it and its buffers.
        Exchange& e = *exchange;
        e.easy = curl_easy_init();
        if (!e.easy) {
            complete(std::move(exchange), false, 0, "cannot start an exchange");
            continue;
        }
        for (const std::string& line : e.headerLines) e.headers = curl_slist_append(e.headers, line.c_str());
        e.headers = curl_slist_append(e.headers, "Expect:");  // send bodies at once, without a 100 round trip
        curl_easy_setopt(e.easy, CURLOPT_URL, e.url.c_str());
        // Redirects are not followed, curl's default, so a 3xx reply reaches the callback with its
        // own code.
        curl_easy_setopt(e.easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e.easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e.easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e.easy, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(e.easy, CURLOPT_CONNECTTIMEOUT, e.connectTimeout);
        // The read time-out starts again with every byte; this one does not, so a reply that trickles in
        // holds nothing behind it for longer than the deadline.
        curl_easy_setopt(e.easy, CURLOPT_TIMEOUT_MS, e.exchangeTimeout * 1000L);
        e.lastActivity = std::chrono::steady_clock::now();
        curl_easy_setopt(e.easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(e.easy, CURLOPT_XFERINFOFUNCTION, watchProgress);
        curl_easy_setopt(e.easy, CURLOPT_XFERINFODATA, &e);
        curl_easy_setopt(e.easy, CURLOPT_HTTPHEADER, e.headers);
        curl_easy_setopt(e.easy, CURLOPT_WRITEFUNCTION, appendReply);
        curl_easy_setopt(e.easy, CURLOPT_WRITEDATA, &e);
        curl_easy_setopt(e.easy, CURLOPT_ERRORBUFFER, e.errorText);
        curl_easy_setopt(e.easy, CURLOPT_PRIVATE, &e);
        if (e.type == HttpRequest::Type::POST) {
            curl_easy_setopt(e.easy, CURLOPT_POST, 1L);
            curl_easy_setopt(e.easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(e.body.size()));
            // Curl does not copy the body, so it must live in the Exchange until the transfer
            // ends. An empty vector may give a null pointer, which would make curl ask a read
            // callback for the body; hence the empty string.
            curl_easy_setopt(e.easy, CURLOPT_POSTFIELDS, e.body.empty() ? "" : e.body.data());
        } else {
            curl_easy_setopt(e.easy, CURLOPT_HTTPGET, 1L);
        }
        if (curl_multi_add_handle(multi_, e.easy) != CURLM_OK) {
            complete(std::move(exchange), false, 0, "cannot start an exchange");
            continue;
        }
        active_.push_back(std::move(exchange));
    }
}

bool HttpClient::collectFinished() {
    bool any = false;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        // The message is no longer valid once its handle is removed, so both values are copied out
        // beforehand.
        CURL* easy = message->easy_handle;
        const CURLcode result = message->data.result;
        auto it =
            std::find_if(active_.begin(), active_.end(), [easy](const auto& e) { return e->easy == easy; });
        if (it == active_.end()) continue;
        std::unique_ptr<Exchange> exchange = std::move(*it);
        active_.erase(it);
        curl_multi_remove_handle(multi_, easy);
        long code = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
        std::string error;
        // Our own flags are tested first, since curl reports these endings only as a write error
        // or a callback abort.
        if (exchange->replyTooLarge) {
            error = "the reply is larger than " + std::to_string(exchange->maxResponseBytes) + " bytes";
        } else if (exchange->stalled) {
            error = "nothing received for " + std::to_string(exchange->readTimeout) + " seconds";
        } else if (result == CURLE_OPERATION_TIMEDOUT && connected(easy)) {
            error = "the exchange took longer than " + std::to_string(exchange->exchangeTimeout) + " seconds";
        } else if (result != CURLE_OK) {
            error = exchange->errorText[0] ? exchange->errorText : curl_easy_strerror(result);
        }
        // Success means the transfer finished, whatever the status: a 404 arrives as succeeded
        // with code 404. The code is 0 when no response came.
        complete(std::move(exchange), result == CURLE_OK, code, std::move(error));
        any = true;
    }
    return any;
}

void HttpClient::complete(std::unique_ptr<Exchange> exchange, bool succeeded, long code, std::string error) {
    if (!succeeded) log("HttpClient: %s exchange failed: %s", methodName(exchange->type), error.c_str());
    // Takes over the reference send() took without touching the count here, off the main thread; it is
    // given up on the main thread after the completion, or when the queue drops the task unrun.
    std::shared_ptr<HttpRequest> request(exchange->request, [](HttpRequest* r) {
        // Released before the count drops, so a caller that sees zero knows the references are
        // given up too.
        r->release();
        exchangesOutCount.fetch_sub(1, std::memory_order_acq_rel);
    });
    std::vector<char> reply = std::move(exchange->reply);
    // Frees the curl handle and the request's copied body here on the network thread, after the
    // reply has been moved out.
    exchange.reset();
    MainThreadQueue::getInstance().post(
        [request, succeeded, code, reply = std::move(reply), error = std::move(error)]() mutable {
            auto* response = new HttpResponse(request.get());
            response->setSucceed(succeeded);
            response->setResponseCode(code);
            response->setResponseData(std::move(reply));
            response->setErrorBuffer(std::move(error));
            // A copy: the callback may replace itself on the request it is running for.
            const HttpRequest::Callback callback = request->getCallback();
            if (callback) callback(currentInstance(), response);
            response->release();
        });
}

}  // namespace engine
