/*
 * Produces lowercase hex text from either a SHA-256 digest or fresh random bytes. Both public
 * functions fill a byte buffer through OpenSSL and pass it to hex, which doubles the length: a
 * digest has 64 characters, and randomHex(16) gives 32.
 */
#include "server/Secrets.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <random>
#include <vector>

namespace loopback {

namespace {

std::string hex(const unsigned char* bytes, size_t length) {
    static const char* kDigits = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (size_t i = 0; i < length; ++i) {
        // High half first, so the byte 0xAF becomes "af".
        out.push_back(kDigits[bytes[i] >> 4]);
        out.push_back(kDigits[bytes[i] & 15]);
    }
    return out;
}

}  // namespace

std::string Secrets::digest(std::string_view secret) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // A failed digest returns an empty string, not an error code.
    if (EVP_Digest(secret.data(), secret.size(), out, &length, EVP_sha256(), nullptr) != 1) return {};
    return hex(out, length);
}

std::string Secrets::randomHex(size_t bytes) {
    std::vector<unsigned char> buffer(bytes);
    if (RAND_bytes(buffer.data(), static_cast<int>(buffer.size())) != 1) {
        std::random_device device;
        for (auto& b : buffer) b = static_cast<unsigned char>(device());
    }
    return hex(buffer.data(), buffer.size());
}

}  // namespace loopback
