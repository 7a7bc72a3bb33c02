#pragma once
// Digests and fresh random texts for the server's secrets (account tokens, session ids, link tokens,
// store receipts). Stateless; any thread may call it.
#include <cstddef>
#include <string>
#include <string_view>

namespace loopback {

class Secrets {
public:
    // SHA-256 of the text, in lowercase hex: what the server stores in place of a secret.
    static std::string digest(std::string_view secret);
    // Hex text of that many random bytes from the system's secure generator.
    static std::string randomHex(size_t bytes);
};

}  // namespace loopback
