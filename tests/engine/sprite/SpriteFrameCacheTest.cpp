/*
 * Loads sprite sheets into the shared frame cache and checks the frames, load marks and log lines
 * that result. The fixture empties the caches around each test, so frame counts start from zero.
 * takeLog() clears what it returns, so a line count covers only the steps since the previous call.
 * The rectangle parser is tested on its own at the end, without cache or fixture.
 */
#include "engine/scene/SpriteFrameCache.h"

#include <gtest/gtest.h>

#include "PictureFixture.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/SpriteSheetReader.h"

using engine::Rect;
using engine::RefPtr;
using engine::Size;
using engine::SpriteFrame;
using engine::SpriteFrameCache;
using engine::Vec2;

namespace {

using SpriteFrameCacheTest = PictureFixture;

TEST_F(SpriteFrameCacheTest, SheetFramesInEveryFormat) {
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile("plist/chips.plist");  // format 2, picture named in the metadata
    cache->addSpriteFramesWithFile("plist/icons.plist");  // format 3 with an alias, picture beside
    cache->addSpriteFramesWithFile("plist/old.plist");    // format 0, its picture missing
    // The rectangle size is that of the frame as shown, even if it lies rotated in the sheet.
    // chip_30_block.png is trimmed: 100 x 60 remain of an original 128 x 128.
    struct Case {
        const char* name;
        Rect rect;
        bool rotated;
        Vec2 offset;
        Size originalSize;
        const char* picture;
        int pictureWidth;
    } cases[] = {
        {"chip_00_path.png", {2, 4, 128, 128}, false, {0, 0}, {128, 128}, "plist/chips_sheet.png", 256},
        {"chip_30_block.png", {132, 4, 100, 60}, true, {3, -2}, {128, 128}, "plist/chips_sheet.png", 256},
        {"icon_a.png", {10, 12, 30, 20}, false, {1, 1}, {32, 22}, "plist/icons.png", 64},
        {"icon_alias.png", {10, 12, 30, 20}, false, {1, 1}, {32, 22}, "plist/icons.png", 64},
        {"old.png", {5, 6, 16, 8}, false, {0, 0}, {16, 8}, "plist/old.png", 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpriteFrame* frame = cache->getSpriteFrameByName(c.name);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->getRect(), c.rect);
        EXPECT_EQ(frame->isRotated(), c.rotated);
        EXPECT_EQ(frame->getOffset(), c.offset);
        EXPECT_EQ(frame->getOriginalSize(), c.originalSize);
        ASSERT_NE(frame->getTexture(), nullptr);
        EXPECT_EQ(frame->getTexture()->getPixelsWide(), c.pictureWidth);
        // The path may have folders in front of the sheet's relative name, so only a part of it is
        // compared.
        EXPECT_NE(frame->getTexture()->getPath().find(c.picture), std::string::npos);
    }
    // Pointers are compared: an alias is a second name for the same frame object, not an equal
    // copy.
    EXPECT_EQ(cache->getSpriteFrameByName("icon_alias.png"), cache->getSpriteFrameByName("icon_a.png"));
    EXPECT_EQ(cache->getSpriteFrameByName("icon_bad.png"), nullptr);  // negative size: skipped
    // Looking up an unknown name returns null and logs nothing, so the lines counted below come
    // from loading alone.
    EXPECT_EQ(cache->getSpriteFrameByName("chip_99.png"), nullptr);
    // One line for the skipped frame, one for the missing picture of the old sheet.
    EXPECT_EQ(takeLog().size(), 2u);
}

TEST_F(SpriteFrameCacheTest, LoadedMarksAndRemoval) {
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded("plist/chips.plist"));
    cache->addSpriteFramesWithFile("plist/chips.plist");
    cache->addSpriteFramesWithFile("plist/icons.plist");
    // Loading icons.plist logs its skipped frame. Dropping that line lets the empty-log check at
    // the end speak for reloading and removal only.
    takeLog();
    EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded("plist/chips.plist"));
    // Two frames from each sheet; the alias counts as a name of its own.
    EXPECT_EQ(cache->getSpriteFrameCount(), 4u);

    // Loading again reads nothing and keeps the frames sprites hold.
    RefPtr<SpriteFrame> held = cache->getSpriteFrameByName("chip_00_path.png");
    cache->addSpriteFramesWithFile("plist/chips.plist");
    EXPECT_EQ(cache->getSpriteFrameByName("chip_00_path.png"), held.get());

    // Removal by file takes the alias along and clears the load mark, but leaves the two frames of
    // the other sheet in place.
    cache->removeSpriteFramesFromFile("plist/icons.plist");
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded("plist/icons.plist"));
    EXPECT_EQ(cache->getSpriteFrameByName("icon_a.png"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("icon_alias.png"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameCount(), 2u);

    cache->removeUnusedSpriteFrames();  // the held frame stays
    EXPECT_EQ(cache->getSpriteFrameByName("chip_00_path.png"), held.get());
    // Nothing outside the cache holds this frame, so it goes although its neighbour from the same
    // sheet stays.
    EXPECT_EQ(cache->getSpriteFrameByName("chip_30_block.png"), nullptr);

    // Unlike the call before, this drops held frames from the cache too, and the load marks with
    // them; held keeps its own reference.
    cache->removeSpriteFrames();
    EXPECT_EQ(cache->getSpriteFrameCount(), 0u);
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded("plist/chips.plist"));
    EXPECT_TRUE(takeLog().empty());
}

TEST_F(SpriteFrameCacheTest, BadSheetsAddNothingAndLogOnce) {
    for (const char* sheet : {"plist/broken.plist", "plist/no_frames.plist", "plist/format9.plist",
                              "texture/picture_40x30.png", "plist/no_such_sheet.plist"}) {
        SCOPED_TRACE(sheet);
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameCount(), 0u);
        EXPECT_FALSE(SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded(sheet));
        std::vector<std::string> lines = takeLog();
        // An ASSERT, because the next check indexes the first line. takeLog() has emptied the log,
        // so each sheet is counted by itself.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(sheet), std::string::npos) << lines[0];
    }
}

// Blanks around the parts and a negative origin are accepted. A negative size, a missing brace, a
// trailing character, a third number or a NaN makes the whole text fail, and so does 1e40, which
// is beyond the largest float of about 3.4e38.
TEST(SpriteSheetReaderTest, RectangleTexts) {
    struct Case {
        const char* text;
        bool ok;
        Rect rect;
    } cases[] = {
        {"{{1,2},{3,4}}", true, {1, 2, 3, 4}},
        {" { { 1.5 , -2 } , { 3 , 4 } } ", true, {1.5f, -2, 3, 4}},
        {"{{1,2},{-3,4}}", false, {}},
        {"{{1,2},{3,4}", false, {}},
        {"{{1,2},{3,4}}x", false, {}},
        {"{{1,2,3},{3,4}}", false, {}},
        {"{{nan,2},{3,4}}", false, {}},
        {"{{1e40,2},{3,4}}", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        Rect rect;
        EXPECT_EQ(engine::SpriteSheetReader::parseRect(c.text, rect), c.ok) << c.text;
        // The rectangle is compared only on success; what a refused text leaves in it is not laid
        // down here.
        if (c.ok) {
            EXPECT_EQ(rect, c.rect) << c.text;
        }
    }
}

}  // namespace
