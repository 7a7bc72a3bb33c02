#pragma once
// A small account service on 127.0.0.1 for the client's tests: answers every GET with the reply scripted
// for its path (200 "{}" otherwise) and records what it received. Over TLS it shows a freshly made
// self-signed certificate, which no verifying client accepts. Replies and records are guarded, so the
// test thread may script and read while the server thread answers.
#include <httplib.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class AccountServiceStub {
public:
    struct Reply {
        int status = 200;
        std::string body = "{}";
        int delayMs = 0;
    };
    struct Received {
        std::string path;
        // The path with its query exactly as sent.
        std::string target;
        std::string userAgent;
        std::string contentType;
        // A query value as the server decodes it.
        std::string param(const std::string& name) const;
        std::map<std::string, std::string> params;
        bool hasParam(const std::string& name) const { return params.count(name) != 0; }
    };

    enum class Transport { Http, SelfSignedTls };

    explicit AccountServiceStub(Transport transport = Transport::Http);
    ~AccountServiceStub();

    // "http://127.0.0.1:<port>" (or https).
    std::string url() const;
    int port() const { return port_; }
    // path is the request path without the query, e.g. "/gamekxapi/common2/chkLinkBnum.php".
    void setReply(const std::string& path, Reply reply);
    std::vector<Received> received() const;
    std::vector<Received> received(const std::string& path) const;

private:
    bool tls_ = false;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::map<std::string, Reply> replies_;
    std::vector<Received> received_;
};
