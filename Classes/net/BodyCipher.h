#pragma once
// The body cipher of the game API: AES-128 in ECB mode (every 16-byte block on its own, no IV) with PKCS#7
// padding added by hand and the cipher's own padding switched off. Shared by the game's transport and the
// loopback server. Stateless: every call makes its own cipher context, so any thread may call it.
#include <cstddef>
#include <string>
#include <string_view>

class BodyCipher {
public:
    static constexpr size_t kKeyBytes = 16;
    static constexpr size_t kBlockBytes = 16;

    // A key is exactly 16 bytes, used as they are.
    static bool isValidKey(std::string_view key) { return key.size() == kKeyBytes; }

    // Appends n = 16 - (length mod 16) bytes of value n (1 to 16), so a text whose length is a multiple of
    // 16 gains a whole block of sixteen 0x10 bytes.
    static std::string padPkcs7(std::string_view data);
    // Checks the padding at the end of data and removes it. Bad padding (empty data, a length that is not
    // a multiple of 16, a last byte of 0 or above 16, or pad bytes that differ) leaves data untouched and
    // gives false.
    static bool stripPkcs7(std::string& data);

    // AES-128-ECB over the whole 16-byte blocks of data, padding processing off; a trailing partial block
    // is dropped. False (out empty) for a bad key or a cipher failure. `key` and `data` may view `out`
    // itself (a body decrypted onto its own string): every call reads all its input before it writes.
    static bool encryptBlocks(std::string_view key, std::string_view data, std::string& out);
    static bool decryptBlocks(std::string_view key, std::string_view data, std::string& out);

    // A body as it goes on the wire: the text padded with PKCS#7, then encrypted.
    static bool encrypt(std::string_view key, std::string_view plain, std::string& out);
    // A reply as the game reads it: every whole block decrypted and kept, padding included.
    static bool decryptKeepPadding(std::string_view key, std::string_view body, std::string& out) {
        return decryptBlocks(key, body, out);
    }
    // A request as the server reads it: the body must be whole blocks with valid padding, which is removed.
    static bool decryptAndUnpad(std::string_view key, std::string_view body, std::string& out);
};
