/*
 * Turns a layer's text into exactly the expected number of GIDs, or fails with a reason. CSV is
 * parsed straight into the output. Base64 text first becomes bytes, is inflated if compressed,
 * must then match four bytes per tile, and only after that is assembled into GIDs. After a failure
 * the output may hold a partial result, so callers must check the return value.
 */
#include "engine/tilemap/TileDataDecoder.h"

#include <zlib.h>

#include <array>
#include <climits>

namespace engine {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

constexpr std::array<int8_t, 256> makeBase64Table() {
    std::array<int8_t, 256> table{};
    // -1 marks characters outside the alphabet; zero could not, because it is the value of 'A'.
    for (auto& v : table) v = -1;
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(alphabet[i])] = static_cast<int8_t>(i);
    return table;
}

constexpr std::array<int8_t, 256> kBase64 = makeBase64Table();

}  // namespace

bool TileDataDecoder::decodeCsv(std::string_view text, size_t expectedTiles, std::vector<uint32_t>& out,
                                std::string& error) {
    out.clear();
    std::string_view rest = trim(text);
    // Only one trailing comma is dropped: "1,2," gives two fields, while "1,2,," still ends in an
    // empty field and is refused.
    if (!rest.empty() && rest.back() == ',') rest.remove_suffix(1);
    if (trim(rest).empty()) {
        if (expectedTiles == 0) return true;
        error = "empty CSV data";
        return false;
    }
    while (true) {
        size_t comma = rest.find(',');
        // Without a further comma, find returns npos and substr takes all that is left, which
        // makes this the last field.
        std::string_view token = trim(rest.substr(0, comma));
        if (token.empty()) {
            error = "empty CSV field";
            return false;
        }
        uint64_t value = 0;
        for (char c : token) {
            if (c < '0' || c > '9') {
                error = "CSV field is not a number";
                return false;
            }
            value = value * 10 + static_cast<uint64_t>(c - '0');
            // Checked after every digit, so value stays far below the 64-bit limit however long
            // the field is. 4294967295 passes and 4294967296 fails.
            if (value > UINT32_MAX) {
                error = "CSV field out of range";
                return false;
            }
        }
        // Tested before the push, so out never grows past the expected count even when the text
        // holds many more fields.
        if (out.size() == expectedTiles) {
            error = "more CSV fields than tiles";
            return false;
        }
        out.push_back(static_cast<uint32_t>(value));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    if (out.size() != expectedTiles) {
        error = "fewer CSV fields than tiles";
        return false;
    }
    return true;
}

bool TileDataDecoder::base64Decode(std::string_view text, std::vector<unsigned char>& out) {
    out.clear();
    out.reserve(text.size() / 4 * 3);
    uint32_t accumulator = 0;
    int bits = 0;
    size_t padding = 0;
    for (char c : text) {
        if (isSpace(c)) continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        int8_t v = kBase64[static_cast<unsigned char>(c)];
        if (v < 0 || padding > 0) return false;  // a stray character, or data after the padding
        // Each character adds six bits, and a byte leaves once eight are waiting. For "TWFu", 'T'
        // (19) and 'W' (22) make 1238; shifted right by 4 that is 77, the first byte, with four
        // bits left over. Older bits run off the top of the accumulator harmlessly, as only the
        // low ones are read.
        accumulator = (accumulator << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<unsigned char>((accumulator >> bits) & 0xFF));
        }
    }
    // Two or three characters in the last group leave 4 or 2 spare bits, but a lone one leaves 6,
    // too few for a byte, so it is refused.
    return padding <= 2 && bits < 6;
}

bool TileDataDecoder::inflate(const std::vector<unsigned char>& in, Compression compression, size_t maxBytes,
                              std::vector<unsigned char>& out, std::string& error) {
    out.clear();
    z_stream stream{};
    // 15 is zlib's largest window; adding 16 makes it expect a gzip header and trailer instead of
    // zlib ones.
    int windowBits = compression == Compression::GZIP ? 15 + 16 : 15;
    if (inflateInit2(&stream, windowBits) != Z_OK) {
        error = "cannot start inflating";
        return false;
    }
    stream.next_in = const_cast<Bytef*>(in.data());
    stream.avail_in = static_cast<uInt>(std::min<size_t>(in.size(), UINT_MAX));
    // Grows in chunks, never past maxBytes + 1 (the extra byte detects oversized streams).
    constexpr size_t kChunk = 64 * 1024;
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        size_t used = out.size();
        // With maxBytes 100 the first room is 101. A stream of exactly 100 bytes ends with a byte
        // to spare, while a longer one fills all 101; room then becomes 0 and the loop stops.
        size_t room = std::min(kChunk, maxBytes + 1 - used);
        if (room == 0) break;
        out.resize(used + room);
        stream.next_out = out.data() + used;
        stream.avail_out = static_cast<uInt>(room);
        status = ::inflate(&stream, Z_NO_FLUSH);
        // Cuts the buffer back to the bytes really written, because the next round takes its write
        // position from out.size().
        out.resize(used + (room - stream.avail_out));
        if (status == Z_BUF_ERROR && stream.avail_in == 0) break;  // input ended before the stream
        if (status != Z_OK && status != Z_STREAM_END) break;
    }
    inflateEnd(&stream);
    // Comes before the status check, since an oversized stream is also unfinished and would
    // otherwise be reported as corrupt.
    if (out.size() > maxBytes) {
        error = "tile data inflates past the layer size";
        return false;
    }
    if (status != Z_STREAM_END) {
        error = "corrupt or truncated compressed tile data";
        return false;
    }
    return true;
}

bool TileDataDecoder::decodeBase64(std::string_view text, Compression compression, size_t expectedTiles,
                                   std::vector<uint32_t>& out, std::string& error) {
    out.clear();
    std::vector<unsigned char> bytes;
    if (!base64Decode(text, bytes)) {
        error = "invalid base64 tile data";
        return false;
    }
    // Serves both as the cap for inflating and as the exact size required afterwards, so shorter
    // data is refused too.
    const size_t expectedBytes = expectedTiles * 4;
    if (compression != Compression::NONE) {
        std::vector<unsigned char> inflated;
        if (!inflate(bytes, compression, expectedBytes, inflated, error)) return false;
        bytes = std::move(inflated);
    }
    if (bytes.size() != expectedBytes) {
        error = "tile data size does not match the layer size";
        return false;
    }
    out.resize(expectedTiles);
    for (size_t i = 0; i < expectedTiles; ++i) {
        const unsigned char* p = bytes.data() + i * 4;
        // Builds the value byte by byte, so the host's byte order does not matter: 01 00 00 80
        // becomes 0x80000001, tile 1 with the horizontal flip bit.
        out[i] = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                 (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    }
    return true;
}

}  // namespace engine
