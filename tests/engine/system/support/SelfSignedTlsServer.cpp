/*
 * Makes a key and a certificate in memory and serves HTTPS with them on a thread of its own. If a
 * step of the constructor fails, it returns early and valid() reports false.
 */
#include "engine/system/support/SelfSignedTlsServer.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <chrono>

namespace testsupport {

namespace {

X509* selfSignedCertificate(EVP_PKEY* key) {
    X509* certificate = X509_new();
    // X.509 counts versions from zero, so 2 means version 3.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    // Valid from a minute ago, so a slight clock difference does no harm, until an hour from now.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -60);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 3600);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    X509_set_issuer_name(certificate, name);
    // Comes last because the signature covers the fields set above.
    X509_sign(certificate, key, EVP_sha256());
    return certificate;
}

}  // namespace

SelfSignedTlsServer::SelfSignedTlsServer() {
    key_ = EVP_EC_gen("P-256");
    if (!key_) return;
    certificate_ = selfSignedCertificate(key_);
    server_ = std::make_unique<httplib::SSLServer>(certificate_, key_);
    if (!server_->is_valid()) return;
    server_->Get("/", [this](const httplib::Request&, httplib::Response& response) {
        ++answered_;
        response.set_content("trusted?", "text/plain");
    });
    server_->set_keep_alive_max_count(1);
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // Waits up to about a second for the server thread, so clients find it running.
    for (int i = 0; i < 1000 && !server_->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

SelfSignedTlsServer::~SelfSignedTlsServer() {
    // The thread exists just when the constructor got to its end.
    if (thread_.joinable()) {
        server_->stop();
        thread_.join();
    }
    // The server was built on the key and certificate, so it goes before them.
    server_.reset();
    if (certificate_) X509_free(certificate_);
    if (key_) EVP_PKEY_free(key_);
}

}  // namespace testsupport
