#include "net/BodyCipher.h"

#include <openssl/evp.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The cipher, looked up once: handed the built-in one, each initialisation looks its implementation up
// again among the loaded providers, which took some two fifths of a short reply's decryption.
const EVP_CIPHER* aes128Ecb() {
#if OPENSSL_VERSION_NUMBER >= 0x30000000L
    static const EVP_CIPHER* const fetched = [] {
        const EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "AES-128-ECB", nullptr);
        return cipher ? cipher : EVP_aes_128_ecb();
    }();
    return fetched;
#else
    return EVP_aes_128_ecb();
#endif
}

// True when `view` lies (even partly) in the buffer `text` owns, so writing `text` would change what
// `view` shows.
bool overlaps(std::string_view view, const std::string& text) {
    if (view.empty()) return false;
    const std::less<const char*> before;
    const char* begin = text.data();
    const char* end = begin + text.capacity();
    return before(view.data(), end) && before(begin, view.data() + view.size());
}

// Writes straight into `out` unless `key` or `data` view its buffer (decrypting a string onto itself):
// then into a fresh string that replaces `out` only once the cipher has read everything.
bool runCipher(bool encrypting, std::string_view key, std::string_view data, std::string& out) {
    if (overlaps(key, out) || overlaps(data, out)) {
        std::string separate;
        const bool ok = runCipher(encrypting, key, data, separate);
        out = std::move(separate);
        return ok;
    }
    out.clear();
    if (!BodyCipher::isValidKey(key)) return false;
    const size_t length = data.size() - data.size() % BodyCipher::kBlockBytes;
    if (length == 0) return true;
    if (length > static_cast<size_t>(INT32_MAX)) return false;
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!context) return false;
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.data());
    if (EVP_CipherInit_ex(context.get(), aes128Ecb(), nullptr, keyBytes, nullptr, encrypting ? 1 : 0) != 1)
        return false;
    // The padding is ours (added by hand, or kept on decryption), never the cipher's.
    EVP_CIPHER_CTX_set_padding(context.get(), 0);
    out.resize(length);
    int written = 0;
    if (EVP_CipherUpdate(context.get(), reinterpret_cast<unsigned char*>(out.data()), &written,
                         reinterpret_cast<const unsigned char*>(data.data()),
                         static_cast<int>(length)) != 1 ||
        static_cast<size_t>(written) != length) {
        out.clear();
        return false;
    }
    return true;
}

}  // namespace

std::string BodyCipher::padPkcs7(std::string_view data) {
    const size_t pad = kBlockBytes - data.size() % kBlockBytes;
    std::string padded;
    padded.reserve(data.size() + pad);
    padded.append(data);
    padded.append(pad, static_cast<char>(pad));
    return padded;
}

bool BodyCipher::stripPkcs7(std::string& data) {
    if (data.empty() || data.size() % kBlockBytes != 0) return false;
    const auto pad = static_cast<unsigned char>(data.back());
    if (pad == 0 || pad > kBlockBytes) return false;
    for (size_t i = data.size() - pad; i < data.size(); ++i) {
        if (static_cast<unsigned char>(data[i]) != pad) return false;
    }
    data.resize(data.size() - pad);
    return true;
}

bool BodyCipher::encryptBlocks(std::string_view key, std::string_view data, std::string& out) {
    return runCipher(true, key, data, out);
}

bool BodyCipher::decryptBlocks(std::string_view key, std::string_view data, std::string& out) {
    return runCipher(false, key, data, out);
}

bool BodyCipher::encrypt(std::string_view key, std::string_view plain, std::string& out) {
    return encryptBlocks(key, padPkcs7(plain), out);
}

bool BodyCipher::decryptAndUnpad(std::string_view key, std::string_view body, std::string& out) {
    // `body` may view `out`: nothing is written to `out` before the cipher has read it.
    if (body.empty() || body.size() % kBlockBytes != 0) {
        out.clear();
        return false;
    }
    if (!decryptBlocks(key, body, out)) return false;
    if (!stripPkcs7(out)) {
        out.clear();
        return false;
    }
    return true;
}
