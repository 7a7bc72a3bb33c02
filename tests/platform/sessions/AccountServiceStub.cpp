/*
 * Runs an HTTP or HTTPS server on a thread of its own and answers GET requests from a table of
 * scripted replies. The constructor binds a port, starts the thread and returns once the server is
 * running, so url() can be used at once; the destructor stops the server and joins the thread. The
 * request handler and the test meet in the reply table and the request list, which share one
 * mutex.
 */
#include "AccountServiceStub.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <chrono>

namespace {

// A key and a certificate for 127.0.0.1, signed by that key.
struct SelfSigned {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();

    SelfSigned() {
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), 0);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        X509_set_issuer_name(cert, name);
        // Signing comes last because the signature covers the fields set above. Issuer and subject
        // are the same name, which makes the certificate self-signed.
        X509_sign(cert, key, EVP_sha256());
    }
    ~SelfSigned() {
        X509_free(cert);
        EVP_PKEY_free(key);
    }
};

}  // namespace

std::string AccountServiceStub::Received::param(const std::string& name) const {
    auto it = params.find(name);
    return it == params.end() ? std::string() : it->second;
}

AccountServiceStub::AccountServiceStub(Transport transport) : tls_(transport == Transport::SelfSignedTls) {
    if (tls_) {
        SelfSigned credentials;  // the server keeps its own references
        server_ = std::make_unique<httplib::SSLServer>(credentials.cert, credentials.key);
    } else {
        server_ = std::make_unique<httplib::Server>();
    }
    // One request per connection: the client's pooled connections would otherwise hold stop() for the
    // keep-alive time-out.
    server_->set_keep_alive_max_count(1);
    server_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
        Received got;
        got.path = req.path;
        got.target = req.target;
        got.userAgent = req.has_header("User-Agent") ? req.get_header_value("User-Agent") : "";
        got.contentType = req.has_header("Content-Type") ? req.get_header_value("Content-Type") : "";
        // A name sent twice keeps only the value visited last, since the map holds one entry per
        // name.
        for (const auto& [name, value] : req.params) got.params[name] = value;
        Reply reply;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            received_.push_back(got);
            auto it = replies_.find(req.path);
            if (it != replies_.end()) reply = it->second;
        }
        // The wait comes after the lock is released, so a reply with delayMs 500 does not block
        // setReply() or received() meanwhile. The request is already on record here, before the
        // client has its answer.
        if (reply.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(reply.delayMs));
        res.status = reply.status;
        res.set_content(reply.body, "application/json");
    });
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

AccountServiceStub::~AccountServiceStub() {
    server_->stop();
    // listen_after_bind() returns only once the server is stopped, so joining before stop() would
    // hang.
    thread_.join();
}

std::string AccountServiceStub::url() const {
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

void AccountServiceStub::setReply(const std::string& path, Reply reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    replies_[path] = std::move(reply);
}

std::vector<AccountServiceStub::Received> AccountServiceStub::received() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}

std::vector<AccountServiceStub::Received> AccountServiceStub::received(const std::string& path) const {
    std::vector<Received> out;
    // received() locks and returns a copy, so the loop runs unlocked. Holding mutex_ here as well
    // would deadlock, because std::mutex is not recursive.
    for (const auto& r : received()) {
        if (r.path == path) out.push_back(r);
    }
    return out;
}
