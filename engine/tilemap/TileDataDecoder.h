#pragma once
// Decodes the text of a tile layer's <data> element into GIDs: CSV, or base64 of little-endian 32-bit
// GIDs, optionally zlib- or gzip-compressed. Output is bounded by the expected tile count, so hostile
// input never allocates more than that. Stateless; safe from any thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class TileDataDecoder {
public:
    enum class Compression { NONE, ZLIB, GZIP };

    // Exactly `expectedTiles` GIDs from comma-separated decimal numbers (whitespace and a trailing comma
    // allowed). False with the reason in `error` otherwise.
    static bool decodeCsv(std::string_view text, size_t expectedTiles, std::vector<uint32_t>& out,
                          std::string& error);
    // Exactly `expectedTiles` GIDs from base64 text (whitespace ignored), inflated first when compressed.
    static bool decodeBase64(std::string_view text, Compression compression, size_t expectedTiles,
                             std::vector<uint32_t>& out, std::string& error);

    // Standard base64 with optional '=' padding; whitespace is skipped. False on any other character.
    static bool base64Decode(std::string_view text, std::vector<unsigned char>& out);
    // Inflates a zlib or gzip stream into at most `maxBytes` bytes. False when the stream is corrupt,
    // truncated, or inflates to more than `maxBytes`.
    static bool inflate(const std::vector<unsigned char>& in, Compression compression, size_t maxBytes,
                        std::vector<unsigned char>& out, std::string& error);
};

}  // namespace engine
