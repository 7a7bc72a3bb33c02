/*
 * Checks that GZipCodec packs text into a gzip member and unpacks it again, appending to the
 * caller's string in both directions and stopping at an output bound when unpacking. Two helpers
 * build the input: one makes repeatable text, the other packs it. The tests then hand the member
 * back whole, padded, cut short, damaged or replaced by another framing. One test sends it through
 * BodyCipher as well, so the trailing padding is what decryption really leaves. The tests share no
 * state.
 */
#include "net/GZipCodec.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "net/BodyCipher.h"

namespace {

// A failure is recorded with EXPECT_TRUE because gtest's ASSERT macros need a function returning
// void; the caller goes on with whatever `out` holds.
std::string gzip(const std::string& text) {
    std::string out;
    EXPECT_TRUE(GZipCodec::Compress(text, out, Z_DEFAULT_COMPRESSION));
    return out;
}

std::string sampleText(size_t length) {
    std::string text;
    text.reserve(length);
    // The fixed seed makes the text depend on the length alone, and a shorter text is a prefix of
    // a longer one.
    unsigned state = 12345;
    while (text.size() < length) {
        state = state * 1103515245u + 12345u;
        // The letter comes from the bits above the low sixteen, since the low bits of such a
        // generator repeat quickly: the lowest one merely alternates. The unsigned state wraps on
        // overflow, which is well defined.
        text.push_back(static_cast<char>('a' + (state >> 16) % 26));
    }
    return text;
}

TEST(GZipCodecTest, RoundTripsAcrossChunkBoundaries) {
    // 16383, 16384 and 16385 fall just below, on and just above 16 KiB; 0 checks that empty text
    // still makes a complete member.
    for (size_t length : {0u, 1u, 16383u, 16384u, 16385u, 100000u}) {
        SCOPED_TRACE(length);
        const std::string text = sampleText(length);
        const std::string member = gzip(text);
        // A gzip member has at least a 10-byte header and an 8-byte trailer, whatever the text;
        // the next two checks read the format's magic bytes.
        ASSERT_GE(member.size(), 18u);
        EXPECT_EQ(static_cast<unsigned char>(member[0]), 0x1f);
        EXPECT_EQ(static_cast<unsigned char>(member[1]), 0x8b);
        std::string out;
        EXPECT_TRUE(GZipCodec::Uncompress(member, out));
        EXPECT_EQ(out, text);
    }
}

// The output goes into the room reserved in `out` and grows past it when that is short; what `out` held
// stays in front, and the bound holds whatever was reserved.
TEST(GZipCodecTest, InflatesIntoTheReservedRoomAndGrowsPastIt) {
    struct Case {
        const char* what;
        size_t length;
        size_t reserved;  // room reserved after what out holds
        size_t limit;
        bool ok;
        // When the bound is hit, this equals the limit: 100000 bytes under a limit of 60000 fail
        // but leave the first 60000.
        size_t kept;  // bytes of the text out ends with
    };
    const Case cases[] = {
        {"room for all of it", 100000, 100000, GZipCodec::kMaxOutputBytes, true, 100000},
        {"room too short", 100000, 3000, GZipCodec::kMaxOutputBytes, true, 100000},
        {"room to spare", 5000, 70000, GZipCodec::kMaxOutputBytes, true, 5000},
        {"no room reserved", 40000, 0, GZipCodec::kMaxOutputBytes, true, 40000},
        {"room past the bound", 100000, 100000, 60000, false, 60000},
        {"bound at the text's end", 100000, 100000, 100000, true, 100000},
        {"bound one short", 100000, 200000, 99999, false, 99999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = sampleText(c.length);
        std::string out = "held before:";
        out.reserve(out.size() + c.reserved);
        EXPECT_EQ(GZipCodec::Uncompress(gzip(text), out, c.limit), c.ok);
        // The bound counts only what the call adds: with 12 bytes already held, a limit of 100000
        // still lets all 100000 bytes in.
        EXPECT_EQ(out, "held before:" + text.substr(0, c.kept));
    }
}

TEST(GZipCodecTest, BytesAfterTheMemberAreIgnored) {
    // A reply as the game decrypts it: the member followed by the cipher's padding.
    const std::string text = "{\"result_code\":0}";
    const std::string padded = BodyCipher::padPkcs7(gzip(text));
    std::string out;
    EXPECT_TRUE(GZipCodec::Uncompress(padded, out));
    EXPECT_EQ(out, text);
}

TEST(GZipCodecTest, FortyEightByteReplyWithPaddingDecodes) {
    const std::string key = "0123456789abcdef";
    const std::string text = "{\"result_code\":0,\"x\":7}";
    const std::string member = gzip(text);  // 43 bytes: five bytes of padding follow it
    std::string body;
    ASSERT_TRUE(BodyCipher::encrypt(key, member, body));
    // Any member of 32 to 47 bytes pads to 48. The packed length depends on zlib, so the fixture
    // is checked before the rest relies on it.
    ASSERT_EQ(body.size(), 48u) << "fixture: the member should pad to three blocks";
    std::string decrypted;
    ASSERT_TRUE(BodyCipher::decryptKeepPadding(key, body, decrypted));
    EXPECT_EQ(decrypted.size(), 48u);
    std::string out;
    EXPECT_TRUE(GZipCodec::Uncompress(decrypted, out));
    EXPECT_EQ(out, text);
}

TEST(GZipCodecTest, ZlibAndRawStreamsAreNotGzip) {
    const std::string text = "not framed as gzip";
    std::string zlibStream(compressBound(text.size()), '\0');
    // compress reads the buffer's capacity from `length` and writes the used size back, which the
    // resize below trims to.
    uLongf length = zlibStream.size();
    ASSERT_EQ(compress(reinterpret_cast<Bytef*>(zlibStream.data()), &length,
                       reinterpret_cast<const Bytef*>(text.data()), text.size()),
              Z_OK);
    zlibStream.resize(length);
    std::string out;
    EXPECT_FALSE(GZipCodec::Uncompress(zlibStream, out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(GZipCodec::Uncompress("plain text, no header at all", out));
    EXPECT_TRUE(out.empty());
}

TEST(GZipCodecTest, TruncatedMemberGivesWhatItProduced) {
    const std::string text = sampleText(50000);
    const std::string member = gzip(text);
    std::string out;
    // Only the output is checked here: a non-empty, proper prefix of the text.
    GZipCodec::Uncompress(member.substr(0, member.size() / 2), out);
    EXPECT_FALSE(out.empty());
    EXPECT_LT(out.size(), text.size());
    EXPECT_EQ(out, text.substr(0, out.size()));
}

TEST(GZipCodecTest, EmptyInputGivesNothing) {
    std::string out;
    GZipCodec::Uncompress("", out);
    EXPECT_TRUE(out.empty());
}

TEST(GZipCodecTest, OutputIsCutOffAtTheLimit) {
    const std::string member = gzip(std::string(1 << 20, '\0'));  // 1 MiB of zeros in about 1 KiB
    std::string out;
    EXPECT_FALSE(GZipCodec::Uncompress(member, out, 100000));
    EXPECT_EQ(out.size(), 100000u);
    // Uncompress appends, so without this the second call would end with 100000 bytes too many.
    out.clear();
    EXPECT_TRUE(GZipCodec::Uncompress(member, out, 1 << 20));
    EXPECT_EQ(out.size(), size_t{1} << 20);
}

TEST(GZipCodecTest, CorruptDataFails) {
    std::string member = gzip(sampleText(2000));
    // XOR with a nonzero value is sure to change the byte. The damage sits mid-member, leaving the
    // header intact, so the failure has to come from the deflate data or the trailer's checks.
    member[member.size() / 2] = static_cast<char>(member[member.size() / 2] ^ 0x55);
    member[member.size() / 2 + 1] = static_cast<char>(member[member.size() / 2 + 1] ^ 0x55);
    std::string out;
    EXPECT_FALSE(GZipCodec::Uncompress(member, out));
}

TEST(GZipCodecTest, CompressAppendsAndHonoursLevels) {
    const std::string text = sampleText(10000);
    std::string out = "prefix";
    ASSERT_TRUE(GZipCodec::Compress(text, out, 9));
    EXPECT_EQ(out.substr(0, 6), "prefix");
    std::string stored;
    ASSERT_TRUE(GZipCodec::Compress(text, stored, 0));
    // Level 0 stores without compressing, so the framing makes the member longer than its text.
    EXPECT_GT(stored.size(), text.size());
    std::string back;
    EXPECT_TRUE(GZipCodec::Uncompress(stored, back));
    EXPECT_EQ(back, text);
    std::string bad;
    // 42 lies outside zlib's levels, which run from -1 to 9.
    EXPECT_FALSE(GZipCodec::Compress(text, bad, 42));
}

}  // namespace
