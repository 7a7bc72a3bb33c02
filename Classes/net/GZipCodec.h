#pragma once
// gzip (RFC 1952) over zlib for the game API's reply bodies: the server compresses, the game's transport
// inflates. Stateless; any thread may call it.
#include <cstddef>
#include <string>

class GZipCodec {
public:
    // Inflation stops at this much output, so a reply that inflates without end (a gzip bomb) is cut off.
    static constexpr size_t kMaxOutputBytes = 64u * 1024u * 1024u;

    // Appends the inflated bytes of the first gzip member of in to out (gzip framing only: no zlib or raw
    // streams). Bytes after the member, such as the cipher's padding, are ignored. A member that breaks off
    // early gives what it produced and true. False on corrupt data, a missing dictionary, lack of memory or
    // output beyond maxOutput; bytes produced before the fault stay in out (at most maxOutput of them).
    static bool Uncompress(const std::string& in, std::string& out, size_t maxOutput = kMaxOutputBytes);
    // Appends one gzip member holding in to out, at the given zlib level (0 to 9, or -1 for zlib's default).
    static bool Compress(const std::string& in, std::string& out, int level);
};
