#pragma once
// A loopback HTTP server whose every reply a test writes byte for byte: status, raw body, a delay, a body cut
// short. It keeps each request it received (path, Content-Type, User-Agent, raw body), so tests can look at
// the wire itself. Listens on 127.0.0.1 at a port the OS picks; its own threads answer.
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

struct Received {
    std::string path;
    std::string contentType;
    std::string userAgent;
    std::string body;
};

struct Reply {
    int status = 200;
    std::string body;
    int delayMs = 0;
    // Announce the whole body's length, send half of it and close the connection.
    bool cutShort = false;
};

class ScriptedServer {
public:
    // index counts the requests from 0 in arrival order.
    using Script = std::function<Reply(const Received& request, size_t index)>;

    explicit ScriptedServer(Script script) : script_(std::move(script)) {
        // One request per connection: no idle keep-alive connection holds up stop().
        server_.set_keep_alive_max_count(1);
        server_.Post(".*", [this](const httplib::Request& request, httplib::Response& response) {
            answer(request, response);
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() only reaches a server whose accept loop runs.
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    ~ScriptedServer() {
        server_.stop();
        thread_.join();
    }

    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    // What the game server host setting takes: "127.0.0.1:PORT".
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }

    std::vector<Received> received() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }
    size_t count() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_.size();
    }
    // Blocks the calling server thread until this many requests have arrived (bounded by a few seconds), so a
    // script can prove that requests went out without waiting for replies.
    bool awaitCount(size_t n) {
        std::unique_lock<std::mutex> lock(mutex_);
        return arrived_.wait_for(lock, std::chrono::seconds(10), [&] { return received_.size() >= n; });
    }

private:
    void answer(const httplib::Request& request, httplib::Response& response) {
        Received record{request.path, request.get_header_value("Content-Type"),
                        request.get_header_value("User-Agent"), request.body};
        size_t index = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            index = received_.size();
            received_.push_back(record);
        }
        arrived_.notify_all();
        const Reply reply = script_(record, index);
        if (reply.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(reply.delayMs));
        response.status = reply.status;
        if (!reply.cutShort) {
            response.set_content(reply.body, "application/octet-stream");
            return;
        }
        const std::string body = reply.body;
        response.set_content_provider(body.size(), "application/octet-stream",
                                      [body](size_t offset, size_t, httplib::DataSink& sink) {
                                          if (offset > 0) return false;  // closes the connection early
                                          sink.write(body.data(), body.size() / 2);
                                          return true;
                                      });
    }

    Script script_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<Received> received_;
};

}  // namespace nettest
