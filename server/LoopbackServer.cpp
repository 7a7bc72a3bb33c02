/*
 * Serves HTTP through libmicrohttpd: the polling thread gathers each request into an Exchange,
 * then suspends the connection while a worker fills in the reply, and queues that reply once the
 * worker resumes it. Exchange::phase tells repeated callbacks for one request which of these steps
 * they are in. answer() routes to the game API, the account service or the fault controls.
 * dispatchMutex_ orders the hand-off to workers against stop(), and stopMutex_ lets stop() cut
 * short a delayed reply. start() builds services and workers before the daemon; stop() drains the
 * workers before ending it and closes the accounts last.
 */
#include "server/LoopbackServer.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <regex>

#include "net/BodyCipher.h"
#include "server/ServerSettings.h"

namespace loopback {

namespace {

constexpr const char* kLoopback = "127.0.0.1";
// Compiled once, on first use. The first group tells the review path from the normal one, the
// second is the command: "/apple_tarvessa/api/Login" gives "apple_tarvessa" and "Login".
const std::regex& apiPattern() {
    static const std::regex pattern(R"(/(tarvessa|apple_tarvessa)/api/([A-Za-z0-9_]{1,64}))");
    return pattern;
}

}  // namespace

// One request and its reply, from the first byte read to the reply handed to the library.
struct LoopbackServer::Exchange {
    // The polling thread owns the exchange while Reading and Answered, the worker while Running;
    // suspending and resuming the connection passes it between them.
    enum class Phase { Reading, Running, Answered };
    Phase phase = Phase::Reading;
    std::string method;
    std::string path;
    std::string contentType;
    std::string userAgent;
    std::multimap<std::string, std::string> query;
    std::string body;
    bool tooLarge = false;
    // A game-API request, noted in the request journal as it arrived.
    std::optional<GameApi::Admitted> admitted;
    // Set by admit() only for a POST whose path matches apiPattern(); otherwise they keep these
    // defaults.
    std::string command;
    bool review = false;

    // The defaults describe an empty 200 reply, so the answering code sets only what differs.
    int status = 200;
    std::string reply;
    std::string replyType;
    bool drop = false;  // the status line and headers go out, then the connection closes
};

struct ServerCallbacks {
    static MHD_Result queue(MHD_Connection* connection, LoopbackServer::Exchange& exchange) {
        MHD_Response* response = nullptr;
        if (exchange.drop) {
            // With an unknown size the headers go out without a length; the reader then fails on
            // its first call, which makes the library close the connection.
            response = MHD_create_response_from_callback(
                MHD_SIZE_UNKNOWN, 1024,
                [](void*, uint64_t, char*, size_t) -> ssize_t { return MHD_CONTENT_READER_END_WITH_ERROR; },
                nullptr, nullptr);
        } else {
            // The library takes its own copy, so the response does not depend on how long
            // exchange.reply lives.
            response = MHD_create_response_from_buffer(exchange.reply.size(), exchange.reply.data(),
                                                       MHD_RESPMEM_MUST_COPY);
        }
        if (response == nullptr) return MHD_NO;
        if (!exchange.replyType.empty())
            MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, exchange.replyType.c_str());
        const MHD_Result queued =
            MHD_queue_response(connection, static_cast<unsigned>(exchange.status), response);
        // Gives up this function's reference only; a queued response is held by the library until
        // it is sent. It runs after a failed queueing too, or the response would leak.
        MHD_destroy_response(response);
        return queued;
    }

    // The library calls this several times per request: once with the headers, once or more for
    // each piece of body, once when the body is complete, and again after a resume. MHD_YES
    // without a queued reply means carry on; MHD_NO closes the connection.
    static MHD_Result onRequest(void* self, MHD_Connection* connection, const char* url, const char* method,
                                const char*, const char* upload, size_t* uploadSize, void** context) {
        auto& server = *static_cast<LoopbackServer*>(self);
        auto* exchange = static_cast<LoopbackServer::Exchange*>(*context);
        using Phase = LoopbackServer::Exchange::Phase;
        // A null context marks the first call. It only records the headers and query; returning
        // without a reply lets the library go on to the body.
        if (exchange == nullptr) {
            exchange = new LoopbackServer::Exchange;
            *context = exchange;
            exchange->method = method;
            exchange->path = url;
            auto header = [&](const char* name) {
                const char* value = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name);
                return std::string(value != nullptr ? value : "");
            };
            exchange->contentType = header(MHD_HTTP_HEADER_CONTENT_TYPE);
            exchange->userAgent = header(MHD_HTTP_HEADER_USER_AGENT);
            MHD_get_connection_values(
                connection, MHD_GET_ARGUMENT_KIND,
                [](void* to, MHD_ValueKind, const char* key, const char* value) -> MHD_Result {
                    // A multimap keeps repeated parameters. A name given without "=" has a null
                    // value and is stored as an empty text.
                    static_cast<std::multimap<std::string, std::string>*>(to)->emplace(
                        key, value != nullptr ? value : "");
                    return MHD_YES;
                },
                &exchange->query);
            // A body announced too large is read and dropped, then refused: refusing it at once would
            // close the connection under a client still sending (the deadline bounds the reading).
            const std::string length = header(MHD_HTTP_HEADER_CONTENT_LENGTH);
            // A body sent without a length, such as a chunked one, passes here and is caught by
            // the running size below.
            if (!length.empty() &&
                std::strtoull(length.c_str(), nullptr, 10) > LoopbackServer::kMaxRequestBytes)
                exchange->tooLarge = true;
            return MHD_YES;
        }
        // Setting *uploadSize to zero tells the library the piece was consumed. A body of exactly
        // kMaxRequestBytes is kept; one byte more clears it, and tooLarge makes later pieces be
        // discarded, so memory stays bounded.
        if (*uploadSize > 0) {
            if (exchange->tooLarge ||
                exchange->body.size() + *uploadSize > LoopbackServer::kMaxRequestBytes) {
                exchange->tooLarge = true;
                exchange->body.clear();
            } else {
                exchange->body.append(upload, *uploadSize);
            }
            *uploadSize = 0;
            return MHD_YES;
        }
        // No upload data: either the body is complete (Reading) or the library is calling again
        // after the hand-off.
        switch (exchange->phase) {
            case Phase::Answered:
                server.deadlines_.replying(connection);
                return queue(connection, *exchange);
            case Phase::Running:
                return MHD_YES;
            case Phase::Reading:
                break;
        }
        if (exchange->tooLarge) {
            exchange->status = 413;
            exchange->phase = Phase::Answered;
            return queue(connection, *exchange);
        }
        // Read whole: the request runs on a worker while its connection waits, suspended.
        std::lock_guard<std::mutex> lock(server.dispatchMutex_);
        // stop() sets stopping_ while holding both mutexes, so holding dispatchMutex_ is enough to
        // read it here. Once it is set nothing more reaches the worker pool.
        if (server.stopping_) {
            exchange->status = MHD_HTTP_SERVICE_UNAVAILABLE;
            exchange->phase = Phase::Answered;
            return queue(connection, *exchange);
        }
        exchange->phase = Phase::Running;
        server.deadlines_.answering(connection);
        // Done here rather than on the worker, so the journal's order does not depend on which
        // worker runs first.
        server.admit(*exchange);
        // Must come before the enqueue: a fast worker could otherwise resume the connection before
        // it was suspended, and it would then stay suspended.
        MHD_suspend_connection(connection);
        server.workers_->enqueue([&server, exchange, connection] {
            server.answer(*exchange);
            // Set before the resume, because the polling thread may call onRequest() at once and
            // would find Running and queue nothing. The worker must not touch the exchange after
            // resuming, since it may be deleted by then.
            exchange->phase = Phase::Answered;
            MHD_resume_connection(connection);
        });
        return MHD_YES;
    }

    // The one place an Exchange is freed, whether its reply was sent or the connection broke.
    // Clearing the context makes the next request on a kept-alive connection start afresh.
    static void onCompleted(void* self, MHD_Connection* connection, void** context,
                            MHD_RequestTerminationCode) {
        auto& server = *static_cast<LoopbackServer*>(self);
        delete static_cast<LoopbackServer::Exchange*>(*context);
        *context = nullptr;
        server.deadlines_.completed(connection);
    }

    // Called as a connection opens and closes, not per request. The socket goes to deadlines_,
    // which needs it to shut down a connection that overruns.
    static void onConnection(void* self, MHD_Connection* connection, void**,
                             MHD_ConnectionNotificationCode why) {
        auto& server = *static_cast<LoopbackServer*>(self);
        if (why == MHD_CONNECTION_NOTIFY_STARTED) {
            const MHD_ConnectionInfo* info =
                MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
            if (info != nullptr) server.deadlines_.opened(connection, info->connect_fd);
        } else {
            server.deadlines_.closed(connection);
        }
    }
};

// state_ keeps a reference to master_, which is still empty here and is filled by start().
LoopbackServer::LoopbackServer(LoopbackServerOptions options)
    : options_(std::move(options)), state_(master_) {}

LoopbackServer::~LoopbackServer() {
    stop();
}

bool LoopbackServer::start(std::string* error) {
    std::string reason;
    auto fail = [&](std::string why) {
        if (error != nullptr) *error = std::move(why);
        return false;
    };
    if (running()) return fail("already running");

    // A key given in the options wins, and the settings file is then not read at all.
    key_ = options_.key;
    if (key_.empty()) {
        ServerSettings settings;
        if (!ServerSettings::load(options_.configPath, settings, reason)) return fail(reason);
        key_ = settings.gameServerKey;
    }
    if (!BodyCipher::isValidKey(key_)) return fail("the body key must be 16 characters");

    if (!options_.assetsDir.empty())
        master_.load((std::filesystem::path(options_.assetsDir) / "master").string());
    // The disk-full switch, size bound and hook are set before openFile(), so they already apply
    // while the file is opened. Without a file name the open is skipped and counts as success.
    const bool opened = state_.locked([&](GameState& s) {
        s.options.review = options_.review;
        s.setDiskFull(options_.diskFull.get());
        s.setCompactBytes(options_.journalCompactBytes);
        s.setRewriteHook(options_.rewriteHook);
        return options_.accountsFile.empty() ||
               s.openFile(options_.accountsFile, reason, options_.accountsFileBytes);
    });
    if (!opened) return fail(reason);

    api_ = std::make_unique<GameApi>(state_, key_);
    accountService_ = std::make_unique<AccountService>(state_);
    // Faults set before the start were kept in options_ and are handed to the new api_ here.
    for (const NamedFault& named : options_.faults) api_->faults().set(named.command, named.fault);

    {
        // Cleared for a start after a stop(); left set, it would refuse every request and end each
        // pause() at once.
        std::lock_guard<std::mutex> lock(stopMutex_);
        stopping_ = false;
    }
    // Workers and deadlines must be ready before the daemon starts, since its thread may call back
    // before MHD_start_daemon() returns.
    workers_ = std::make_unique<WorkerPool>(kWorkers);
    deadlines_.start();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // A negative port is treated as 0, which lets the system choose.
    address.sin_port = htons(static_cast<uint16_t>(std::max(options_.port, 0)));
    ::inet_pton(AF_INET, kLoopback, &address.sin_addr);
    // Its own epoll thread reads every connection; a request read whole goes to the workers. A second
    // server asking for a port in use must fail, not share it: no SO_REUSEPORT.
    daemon_ = MHD_start_daemon(
        MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME, 0, nullptr, nullptr,
        &ServerCallbacks::onRequest, this, MHD_OPTION_SOCK_ADDR, &address, MHD_OPTION_CONNECTION_TIMEOUT,
        static_cast<unsigned>(kReadTimeoutMs / 1000), MHD_OPTION_CONNECTION_LIMIT, kMaxConnections,
        MHD_OPTION_PER_IP_CONNECTION_LIMIT, kMaxConnectionsPerPeer, MHD_OPTION_LISTEN_BACKLOG_SIZE,
        static_cast<unsigned>(kListenBacklog), MHD_OPTION_NOTIFY_COMPLETED, &ServerCallbacks::onCompleted,
        this, MHD_OPTION_NOTIFY_CONNECTION, &ServerCallbacks::onConnection, this, MHD_OPTION_END);
    if (daemon_ == nullptr) {
        workers_.reset();
        deadlines_.stop();
        return fail("cannot listen on " + std::string(kLoopback) + ":" + std::to_string(options_.port));
    }
    // When port 0 was asked for, only the daemon knows the port actually bound.
    const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT);
    port_ = info != nullptr ? info->port : options_.port;
    return true;
}

bool LoopbackServer::stop() {
    // Makes a second call harmless, such as the destructor's after an explicit stop().
    if (daemon_ == nullptr) return true;
    {
        // Waits for a hand-off in progress. Afterwards each request is either already with the
        // workers or will be answered 503.
        std::lock_guard<std::mutex> dispatch(dispatchMutex_);
        std::lock_guard<std::mutex> lock(stopMutex_);
        stopping_ = true;
    }
    // Wakes workers waiting in pause(), so the shutdown does not sit through their fault delays.
    stopCondition_.notify_all();
    // Every request handed out finishes and resumes its connection before the library stops: it must not
    // stop with a connection suspended.
    workers_->shutdown();
    MHD_stop_daemon(daemon_);
    daemon_ = nullptr;
    workers_.reset();
    deadlines_.stop();
    // Comes last, when no worker or callback is left to change the accounts being written.
    return state_.locked([](GameState& s) { return s.closeFile(); });
}

void LoopbackServer::pause(int ms) {
    std::unique_lock<std::mutex> lock(stopMutex_);
    // The predicate ends the wait at once when the server is already stopping, and keeps a
    // spurious wake-up from shortening the delay.
    stopCondition_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_; });
}

// Leaves exchange.admitted empty for anything but a game-API POST, which is how answer() knows to
// route elsewhere. A GET on a game-API path therefore ends as a 404.
void LoopbackServer::admit(Exchange& exchange) {
    std::smatch match;
    if (exchange.method != "POST" || !std::regex_match(exchange.path, match, apiPattern())) return;
    exchange.review = match[1] == "apple_tarvessa";
    exchange.command = match[2];
    // Needs review and command set first, because apiRequest() copies them.
    exchange.admitted = api_->admit(apiRequest(exchange));
}

ApiRequest LoopbackServer::apiRequest(const Exchange& exchange) {
    ApiRequest request;
    request.path = exchange.path;
    request.review = exchange.review;
    request.command = exchange.command;
    request.contentType = exchange.contentType;
    request.userAgent = exchange.userAgent;
    request.body = exchange.body;
    return request;
}

// An admitted request goes first; the rest are told apart by method and path, and whatever matches
// nothing gets an empty 404.
void LoopbackServer::answer(Exchange& exchange) {
    if (exchange.admitted) {
        answerApi(exchange);
    } else if (exchange.method == "GET" && exchange.path.rfind("/gamekxapi/", 0) == 0) {
        answerService(exchange);
    } else if (exchange.method == "POST" && exchange.path == "/control/fault") {
        std::string reason;
        const auto named = parseFault(exchange.body, reason);
        exchange.replyType = "text/plain";
        if (!named) {
            exchange.status = 400;
            exchange.reply = reason + "\n";
            return;
        }
        api_->faults().set(named->command, named->fault);
        exchange.reply = "ok\n";
    } else if (exchange.method == "POST" && exchange.path == "/control/clear") {
        api_->faults().clearAll();
        exchange.replyType = "text/plain";
        exchange.reply = "ok\n";
    } else {
        exchange.status = 404;
    }
}

void LoopbackServer::answerApi(Exchange& exchange) {
    const ApiReply reply = api_->handle(apiRequest(exchange), *exchange.admitted);
    // handle() has already run, so a delay or a drop affects only when and whether the client sees
    // the reply.
    if (reply.delayMs > 0) pause(reply.delayMs);
    // The status stays at its default of 200, so the client sees a normal start of a reply that
    // then breaks off.
    if (reply.drop) {
        exchange.drop = true;
        exchange.replyType = "application/octet-stream";
        return;
    }
    exchange.status = reply.status;
    // Other statuses go out with no body and no content type.
    if (reply.status == 200) {
        exchange.reply = reply.body;
        exchange.replyType = "application/octet-stream";
    }
}

void LoopbackServer::answerService(Exchange& exchange) {
    // A delay combines with what follows; after it the first that applies wins: drop, HTTP status,
    // spoiled body, result code. A delay of 500 with result code 7 waits half a second, then
    // answers "Failure" with status "7". A fault with only a delay falls through to the real
    // reply.
    if (const auto fault = api_->faults().take(exchange.path)) {
        if (fault->delayMs > 0) pause(fault->delayMs);
        exchange.replyType = "application/json";
        if (fault->dropConnection) {
            exchange.drop = true;
            return;
        }
        if (fault->httpStatus != 200) {
            exchange.status = fault->httpStatus;
            exchange.replyType.clear();
            return;
        }
        if (fault->body != Fault::Body::Normal) {
            // Any spoiled body is text the client cannot read as JSON (or nothing at all).
            exchange.reply = fault->body == Fault::Body::Empty ? "" : "{\"result\":";
            return;
        }
        if (fault->resultCode != 0) {
            exchange.reply =
                "{\"result\":\"Failure\",\"status\":\"" + std::to_string(fault->resultCode) + "\"}";
            return;
        }
    }
    const ServiceReply reply = accountService_->handle(exchange.path, exchange.query);
    exchange.status = reply.status;
    if (!reply.json.empty()) {
        exchange.reply = reply.json;
        exchange.replyType = "application/json";
    }
}

void LoopbackServer::setFault(const std::string& command, const Fault& fault) {
    // Before the first start there is no api_, so the fault waits in options_ for start(). stop()
    // keeps api_, so later calls go straight to it.
    if (api_)
        api_->faults().set(command, fault);
    else
        options_.faults.push_back({command, fault});
}

void LoopbackServer::clearFault(const std::string& command) {
    if (api_) api_->faults().clear(command);
    // Removed from the options too, or the next start() would set it again.
    std::erase_if(options_.faults, [&](const NamedFault& f) { return f.command == command; });
}

void LoopbackServer::clearFaults() {
    if (api_) api_->faults().clearAll();
    options_.faults.clear();
}

std::vector<RequestRecord> LoopbackServer::requests() const {
    // Still works after stop(), which leaves api_ and its journal in place until the next start()
    // replaces them.
    return api_ ? api_->journal().records() : std::vector<RequestRecord>();
}

size_t LoopbackServer::requestCount() const {
    return api_ ? api_->journal().total() : 0;
}

std::vector<RequestRecord> LoopbackServer::requestsSince(size_t sequence, size_t* first) const {
    *first = sequence;
    return api_ ? api_->journal().since(sequence, first) : std::vector<RequestRecord>();
}

void LoopbackServer::clearRequests() {
    if (api_) api_->journal().clear();
}

void LoopbackServer::setReview(bool review) {
    // Kept in options_ as well, because start() copies that value over the state's.
    options_.review = review;
    state_.locked([&](GameState& s) { s.options.review = review; });
}

void LoopbackServer::setPolicyVersion(const std::string& version) {
    state_.locked([&](GameState& s) { s.options.policyVersion = version; });
}

void LoopbackServer::setNgWords(std::vector<std::string> words) {
    state_.locked([&](GameState& s) { s.options.ngWords = std::move(words); });
}

void LoopbackServer::setFixedTime(std::optional<int64_t> time) {
    // state_ lives as long as the server, so a time set before start() or between two runs stays
    // in force.
    state_.locked([&](GameState& s) { s.setFixedTime(time); });
}

// False for an unknown user or when persist() cannot keep the change; persist() has then undone it
// and account must not be used again.
bool LoopbackServer::setStbLinked(int userId, bool linked) {
    return state_.locked([&](GameState& s) {
        Account* account = s.store.find(userId);
        if (account == nullptr) return false;
        account->stbLinked = linked ? 1 : 0;
        return s.persist();
    });
}

}  // namespace loopback
