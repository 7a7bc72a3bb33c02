/*
 * Builds tile data with helpers that use zlib and a base64 encoder written out here, feeds it to
 * the decoder and compares the tile ids that come back. A round trip goes from 32-bit ids to
 * little-endian bytes, optionally through deflate, then to base64 text. The other tests call
 * single stages: inflate with a byte limit, base64Decode and decodeCsv with tables of accepted and
 * refused texts. Since the helpers share no code with the decoder, an error in it can't cancel
 * itself out.
 */
#include "engine/tilemap/TileDataDecoder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

using engine::TileDataDecoder;
using Compression = engine::TileDataDecoder::Compression;

namespace {

std::vector<unsigned char> compress(const std::vector<unsigned char>& raw, Compression mode) {
    z_stream stream{};
    // The window bits choose the wrapper: 15 gives a zlib header, and adding 16 to make 31 asks
    // zlib for a gzip one. Every mode but GZIP gets the zlib form, so callers must not come here
    // with NONE.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, mode == Compression::GZIP ? 31 : 15, 8,
                 Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst-case size for this stream's settings, so it has to follow
    // deflateInit2. With that much room a single Z_FINISH call can complete, and total_out then
    // trims the buffer.
    std::vector<unsigned char> out(deflateBound(&stream, raw.size()));
    stream.next_in = const_cast<Bytef*>(raw.data());
    stream.avail_in = static_cast<uInt>(raw.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::string base64(const std::vector<unsigned char>& bytes) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Up to three bytes fill a 24-bit group that is cut into four six-bit indices. Bytes 1, 2
        // give 0x010200, indices 0, 16, 8, and so "AQI=", the last place being padding.
        uint32_t n = static_cast<uint32_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= static_cast<uint32_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) n |= bytes[i + 2];
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? alphabet[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? alphabet[n & 63] : '=';
    }
    return out;
}

std::vector<unsigned char> littleEndian(const std::vector<uint32_t>& gids) {
    std::vector<unsigned char> out;
    for (uint32_t g : gids) {
        // Low byte first: 0x80000002 becomes 02 00 00 80.
        for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<unsigned char>(g >> shift));
    }
    return out;
}

TEST(TileDataDecoderTest, CompressedLayersRoundTrip) {
    // Ids with the top bit set and with all bits set would show a sign extension or a lost high
    // byte.
    const std::vector<uint32_t> gids = {0, 1, 0x80000002u, 0xFFFFFFFFu, 77};
    for (Compression mode : {Compression::NONE, Compression::ZLIB, Compression::GZIP}) {
        std::vector<unsigned char> bytes = littleEndian(gids);
        if (mode != Compression::NONE) bytes = compress(bytes, mode);
        std::string text = "\n   " + base64(bytes) + "\n  ";
        std::vector<uint32_t> out;
        std::string error;
        EXPECT_TRUE(TileDataDecoder::decodeBase64(text, mode, gids.size(), out, error)) << error;
        EXPECT_EQ(out, gids);
    }
}

TEST(TileDataDecoderTest, HostileStreamsStopAtTheLayerSize) {
    // A megabyte of zeros squeezed into a kilobyte, offered for a two-tile layer.
    std::vector<unsigned char> bomb = compress(std::vector<unsigned char>(1 << 20, 0), Compression::ZLIB);
    std::vector<unsigned char> out;
    std::string error;
    // Eight bytes is the size of two 32-bit ids.
    EXPECT_FALSE(TileDataDecoder::inflate(bomb, Compression::ZLIB, 8, out, error));
    EXPECT_LE(out.size(), 9u);

    std::vector<unsigned char> whole = compress(littleEndian({1, 2, 3, 4}), Compression::GZIP);
    // A gzip stream ends in an eight-byte checksum and length, so this cut removes only trailer
    // bytes. All 16 data bytes could still be produced, yet the stream must be refused because it
    // never reaches its end.
    std::vector<unsigned char> truncated(whole.begin(), whole.end() - 6);
    EXPECT_FALSE(TileDataDecoder::inflate(truncated, Compression::GZIP, 16, out, error));
    EXPECT_FALSE(TileDataDecoder::inflate(whole, Compression::ZLIB, 16, out, error));  // wrong wrapper
    EXPECT_TRUE(TileDataDecoder::inflate(whole, Compression::GZIP, 16, out, error)) << error;
    EXPECT_EQ(out.size(), 16u);
}

TEST(TileDataDecoderTest, Base64Forms) {
    struct Case {
        const char* text;
        bool ok;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"AQID", true, {1, 2, 3}},
        {"AQI=", true, {1, 2}},
        {"AQ==", true, {1}},
        {"AQ", true, {1}},  // padding may be left out
        {" A Q\nI\tD ", true, {1, 2, 3}},
        {"AQ==AQ==", false, {}},  // data after padding
        {"AQ*D", false, {}},
        {"A", false, {}},  // six bits make no byte
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> out;
        EXPECT_EQ(TileDataDecoder::base64Decode(c.text, out), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(out, c.bytes) << c.text;
        }
    }
}

TEST(TileDataDecoderTest, CsvForms) {
    struct Case {
        const char* text;
        size_t tiles;
        bool ok;
    } cases[] = {
        {"1,2,3", 3, true},    {"\n1,2,\n3\n", 3, true}, {"1,2,3,", 3, true},  // a trailing comma
        {"1, 2 ,3", 3, true},  {"1,,3", 3, false},       {"1,2", 3, false},
        {"1,2,3,4", 3, false}, {"-1,2,3", 3, false},     {"", 0, true},
        {"", 1, false},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> out;
        std::string error;
        EXPECT_EQ(TileDataDecoder::decodeCsv(c.text, c.tiles, out, error), c.ok)
            << "\"" << c.text << "\" " << error;
    }
}

}  // namespace
