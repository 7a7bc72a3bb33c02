#pragma once
// A loopback HTTPS server whose certificate is made on the spot and signed by itself, so no authority
// vouches for it: a client that verifies certificates must refuse it.
#include <httplib.h>

#include <atomic>
#include <string>
#include <thread>

namespace testsupport {

class SelfSignedTlsServer {
public:
    SelfSignedTlsServer();
    ~SelfSignedTlsServer();
    SelfSignedTlsServer(const SelfSignedTlsServer&) = delete;
    SelfSignedTlsServer& operator=(const SelfSignedTlsServer&) = delete;

    bool valid() const { return server_ && server_->is_valid() && port_ > 0; }
    std::string url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/"; }
    // Requests the server answered (a client that refused the certificate never gets that far).
    int answered() const { return answered_; }

private:
    EVP_PKEY* key_ = nullptr;
    X509* certificate_ = nullptr;
    std::unique_ptr<httplib::SSLServer> server_;
    int port_ = 0;
    std::atomic<int> answered_{0};
    std::thread thread_;
};

}  // namespace testsupport
