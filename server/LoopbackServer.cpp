#include "server/LoopbackServer.h"

#include <httplib.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "net/BodyCipher.h"
#include "server/ServerSettings.h"

namespace loopback {

namespace {

constexpr const char* kLoopback = "127.0.0.1";
constexpr const char* kApiPattern = R"(/(tarvessa|apple_tarvessa)/api/([A-Za-z0-9_]{1,64}))";

}  // namespace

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

    key_ = options_.key;
    if (key_.empty()) {
        ServerSettings settings;
        if (!ServerSettings::load(options_.configPath, settings, reason)) return fail(reason);
        key_ = settings.gameServerKey;
    }
    if (!BodyCipher::isValidKey(key_)) return fail("the body key must be 16 characters");

    if (!options_.assetsDir.empty())
        master_.load((std::filesystem::path(options_.assetsDir) / "master").string());
    const bool opened = state_.locked([&](GameState& s) {
        s.options.review = options_.review;
        return options_.accountsFile.empty() || s.openFile(options_.accountsFile, reason);
    });
    if (!opened) return fail(reason);

    api_ = std::make_unique<GameApi>(state_, key_);
    accountService_ = std::make_unique<AccountService>(state_);
    for (const NamedFault& named : options_.faults) api_->faults().set(named.command, named.fault);

    http_ = std::make_unique<httplib::Server>();
    http_->set_payload_max_length(kMaxRequestBytes);
    http_->set_keep_alive_timeout(1);
    http_->set_read_timeout(std::chrono::milliseconds(kReadTimeoutMs));
    http_->set_write_timeout(std::chrono::milliseconds(kWriteTimeoutMs));
    // The library's own default follows the machine's core count, which a handful of slow clients fill.
    http_->new_task_queue = [] { return new WorkerPool(kWorkers, kQueuedConnections); };
    // Not the library's default SO_REUSEPORT: a second server asking for a port in use must fail, not
    // share it.
    int listener = -1;
    http_->set_socket_options([&listener](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listener = sock;
    });
    route();
    port_ = options_.port > 0 ? (http_->bind_to_port(kLoopback, options_.port) ? options_.port : -1)
                              : http_->bind_to_any_port(kLoopback);
    if (port_ <= 0) {
        http_.reset();
        return fail("cannot listen on " + std::string(kLoopback) + ":" + std::to_string(options_.port));
    }
    // The library listens with a queue of 5, which a burst of connecting clients overflows (their
    // connections then stall a second and more); listening again sets the queue's length.
    if (listener >= 0) ::listen(listener, kListenBacklog);
    deadlines_.start(port_);
    {
        std::lock_guard<std::mutex> lock(stopMutex_);
        stopping_ = false;
    }
    thread_ = std::thread([this] { http_->listen_after_bind(); });
    while (!http_->is_running() && thread_.joinable())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void LoopbackServer::stop() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(stopMutex_);
        stopping_ = true;
    }
    stopCondition_.notify_all();
    http_->stop();
    thread_.join();
    http_.reset();
    deadlines_.stop();
    state_.locked([](GameState& s) { s.closeFile(); });
}

void LoopbackServer::pause(int ms) {
    std::unique_lock<std::mutex> lock(stopMutex_);
    stopCondition_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_; });
}

void LoopbackServer::route() {
    http_->Post(kApiPattern, [this](const httplib::Request& req, httplib::Response& res) {
        const RequestDeadlines::Answering answering(deadlines_, req.remote_port);
        ApiRequest request;
        request.path = req.path;
        request.review = req.matches[1] == "apple_tarvessa";
        request.command = req.matches[2];
        request.contentType = req.get_header_value("Content-Type");
        request.userAgent = req.get_header_value("User-Agent");
        request.body = req.body;
        const ApiReply reply = api_->handle(request);
        if (reply.delayMs > 0) pause(reply.delayMs);
        if (reply.drop) {
            // The status line and headers go out, then the connection closes before any body byte.
            res.set_chunked_content_provider("application/octet-stream",
                                             [](size_t, httplib::DataSink&) { return false; });
            return;
        }
        res.status = reply.status;
        if (reply.status == 200) res.set_content(reply.body, "application/octet-stream");
    });
    http_->Get(R"(/gamekxapi/.*)", [this](const httplib::Request& req, httplib::Response& res) {
        const RequestDeadlines::Answering answering(deadlines_, req.remote_port);
        if (const auto fault = api_->faults().take(req.path)) {
            if (fault->delayMs > 0) pause(fault->delayMs);
            if (fault->dropConnection) {
                res.set_chunked_content_provider("application/json",
                                                 [](size_t, httplib::DataSink&) { return false; });
                return;
            }
            if (fault->httpStatus != 200) {
                res.status = fault->httpStatus;
                return;
            }
            if (fault->body != Fault::Body::Normal) {
                // Any spoiled body is text the client cannot read as JSON (or nothing at all).
                res.set_content(fault->body == Fault::Body::Empty ? "" : "{\"result\":", "application/json");
                return;
            }
            if (fault->resultCode != 0) {
                res.set_content(
                    "{\"result\":\"Failure\",\"status\":\"" + std::to_string(fault->resultCode) + "\"}",
                    "application/json");
                return;
            }
        }
        const ServiceReply reply = accountService_->handle(req.path, req.params);
        res.status = reply.status;
        if (!reply.json.empty()) res.set_content(reply.json, "application/json");
    });
    http_->Post("/control/fault", [this](const httplib::Request& req, httplib::Response& res) {
        const RequestDeadlines::Answering answering(deadlines_, req.remote_port);
        std::string reason;
        const auto named = parseFault(req.body, reason);
        if (!named) {
            res.status = 400;
            res.set_content(reason + "\n", "text/plain");
            return;
        }
        api_->faults().set(named->command, named->fault);
        res.set_content("ok\n", "text/plain");
    });
    http_->Post("/control/clear", [this](const httplib::Request& req, httplib::Response& res) {
        const RequestDeadlines::Answering answering(deadlines_, req.remote_port);
        api_->faults().clearAll();
        res.set_content("ok\n", "text/plain");
    });
}

void LoopbackServer::setFault(const std::string& command, const Fault& fault) {
    if (api_)
        api_->faults().set(command, fault);
    else
        options_.faults.push_back({command, fault});
}

void LoopbackServer::clearFault(const std::string& command) {
    if (api_) api_->faults().clear(command);
    std::erase_if(options_.faults, [&](const NamedFault& f) { return f.command == command; });
}

void LoopbackServer::clearFaults() {
    if (api_) api_->faults().clearAll();
    options_.faults.clear();
}

std::vector<RequestRecord> LoopbackServer::requests() const {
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
    state_.locked([&](GameState& s) { s.setFixedTime(time); });
}

bool LoopbackServer::setStbLinked(int userId, bool linked) {
    return state_.locked([&](GameState& s) {
        Account* account = s.store.find(userId);
        if (account == nullptr) return false;
        account->stbLinked = linked ? 1 : 0;
        s.persist();
        return true;
    });
}

}  // namespace loopback
