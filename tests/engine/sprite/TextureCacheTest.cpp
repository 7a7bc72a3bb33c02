#include "engine/scene/TextureCache.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "PictureFixture.h"
#include "engine/base/RefPtr.h"
#include "engine/director/Director.h"
#include "engine/scene/PngHeader.h"

using engine::PngHeader;
using engine::RefPtr;
using engine::Texture2D;
using engine::TextureCache;

namespace {

using TextureCacheTest = PictureFixture;

TEST_F(TextureCacheTest, SizesComeFromThePngHeaderOrTheStandIn) {
    struct Case {
        const char* path;
        int wide, high;
        bool hasImage;
        size_t logLines;
    } cases[] = {
        {"texture/picture_40x30.png", 40, 30, true, 0},
        {"texture/not_a_picture.png", 64, 64, false, 1},
        {"texture/no_such_picture.png", 64, 64, false, 1},
        {"", 64, 64, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Texture2D* texture = TextureCache::getInstance()->addImage(c.path);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->getPixelsWide(), c.wide);
        EXPECT_EQ(texture->getPixelsHigh(), c.high);
        EXPECT_EQ(texture->hasImage(), c.hasImage);
        EXPECT_EQ(takeLog().size(), c.logLines);
        // Asking again gives the cached texture and logs nothing more.
        EXPECT_EQ(TextureCache::getInstance()->addImage(c.path), texture);
        EXPECT_TRUE(takeLog().empty());
    }
}

TEST_F(TextureCacheTest, ContentSizeFollowsTheContentScaleFactor) {
    Texture2D* texture = TextureCache::getInstance()->addImage("texture/picture_40x30.png");
    engine::Director::getInstance()->setContentScaleFactor(2.0f);
    // The factor is set after loading, so the size has to be worked out when asked for: 40 / 2 by
    // 30 / 2. The size in pixels ignores the factor.
    EXPECT_EQ(texture->getContentSize(), engine::Size(20, 15));
    EXPECT_EQ(texture->getContentSizeInPixels(), engine::Size(40, 30));
}

TEST_F(TextureCacheTest, SummaryAndRemoval) {
    TextureCache* cache = TextureCache::getInstance();
    RefPtr<Texture2D> held = cache->addImage("texture/picture_40x30.png");
    cache->addImage("missing.png");
    takeLog();
    std::string full = engine::FileUtils::getInstance()->fullPathForFilename("texture/picture_40x30.png");
    EXPECT_EQ(cache->getCachedTextureInfo(), "\"" + full +
                                                 "\" rc=2 40 x 30 => 4 KB\n"
                                                 "\"missing.png\" rc=1 64 x 64 => 16 KB\n"
                                                 "TextureCache: 2 textures, 20 KB (0.02 MB)\n");
    // The relative name and the full path lead to the same entry, although the summary lists only
    // the full path.
    EXPECT_EQ(cache->getTextureForKey("texture/picture_40x30.png"), held.get());
    EXPECT_EQ(cache->getTextureForKey(full), held.get());

    cache->removeUnusedTextures();  // only the held one survives
    EXPECT_EQ(cache->getTextureCount(), 1u);
    EXPECT_EQ(cache->getTextureForKey("missing.png"), nullptr);
    cache->removeTextureForKey("texture/picture_40x30.png");
    EXPECT_EQ(cache->getTextureCount(), 0u);
    EXPECT_EQ(held->getPixelsWide(), 40);  // the holder keeps its texture alive
    EXPECT_EQ(cache->getCachedTextureInfo(), "TextureCache: 0 textures, 0 KB (0.00 MB)\n");
}

// A PNG signature and IHDR chunk with a correct CRC.
std::vector<unsigned char> header(uint32_t width, uint32_t height, uint8_t depth, uint8_t type) {
    // Eight signature bytes, the chunk length 13 in four bytes and the chunk type. With 13 data
    // bytes and the CRC the result is 33 bytes long.
    std::vector<unsigned char> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                        0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    // PNG stores numbers high byte first: 750 is 0x2EE and becomes 00 00 02 EE.
    for (uint32_t v : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<unsigned char>(v >> shift));
    }
    // The three zeros are the compression, filter and interlace methods.
    for (unsigned char b : {depth, type, uint8_t{0}, uint8_t{0}, uint8_t{0}}) bytes.push_back(b);
    // The CRC covers the chunk type and data but not the length, so it starts at offset 12 (8 + 4)
    // and runs over 4 + 13 = 17 bytes.
    uLong crc = crc32(0L, bytes.data() + 12, 17);
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<unsigned char>(crc >> shift));
    return bytes;
}

TEST(PngHeaderTest, AcceptsOnlyWellFormedHeaders) {
    std::vector<unsigned char> good = header(750, 1334, 8, 6);
    std::vector<unsigned char> badCrc = good;
    // Byte 20 is the top byte of the height. The changed height would still be in range, so only
    // the CRC, now stale, can give the header away.
    badCrc[20] ^= 1;
    std::vector<unsigned char> badSignature = good;
    badSignature[1] = 'J';
    std::vector<unsigned char> longChunk = good;
    // The low byte of the chunk length. The CRC does not cover it and still matches, so the length
    // itself has to be checked.
    longChunk[11] = 14;
    // Rows made by header() carry a correct CRC, so the bad ones must be refused for their values:
    // a side of zero or above 2^31-1, a depth that the colour type does not allow, or a colour
    // type PNG does not define.
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        bool ok;
    } cases[] = {
        {"RGBA 8", good, true},
        {"palette 4", header(3, 5, 4, 3), true},
        {"grey 16", header(1, 1, 16, 0), true},
        {"truncated", std::vector<unsigned char>(good.begin(), good.end() - 1), false},
        {"bad CRC", badCrc, false},
        {"bad signature", badSignature, false},
        {"IHDR of length 14", longChunk, false},
        {"zero width", header(0, 5, 8, 6), false},
        {"width past 2^31-1", header(0x80000000u, 5, 8, 6), false},
        {"RGB depth 4", header(3, 5, 4, 2), false},
        {"colour type 5", header(3, 5, 8, 5), false},
        {"empty", {}, false},
    };
    for (const Case& c : cases) {
        // An empty vector may give a null pointer with size 0, so the size has to be looked at
        // before any byte is read.
        std::optional<PngHeader::Info> info = PngHeader::parse(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(info.has_value(), c.ok) << c.what;
    }
    std::optional<PngHeader::Info> info = PngHeader::parse(good.data(), good.size());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->width, 750u);
    EXPECT_EQ(info->height, 1334u);
    EXPECT_FALSE(PngHeader::readFile("/no/such/file.png"));
}

}  // namespace
