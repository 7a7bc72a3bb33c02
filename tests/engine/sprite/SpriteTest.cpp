#include "engine/scene/Sprite.h"

#include <gtest/gtest.h>

#include <cstring>

#include "PictureFixture.h"
#include "engine/base/RefPtr.h"

using engine::BlendFactor;
using engine::BlendFunc;
using engine::Rect;
using engine::RefPtr;
using engine::Size;
using engine::Sprite;
using engine::SpriteFrameCache;
using engine::TextureCache;
using engine::Vec2;

namespace {

using SpriteTest = PictureFixture;

TEST_F(SpriteTest, ContentSizeFromPictureRectangleOrFrame) {
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("plist/chips.plist");
    engine::Texture2D* sheet = TextureCache::getInstance()->addImage("plist/chips_sheet.png");
    // Drops whatever the set-up logged, so that the last check covers only the making and querying
    // of the sprites.
    takeLog();
    struct Case {
        const char* what;
        // Gives the table a reference of its own, so every sprite lives until the checks after the
        // loop are done.
        RefPtr<Sprite> sprite;
        Size size;
        const char* resource;
    } cases[] = {
        {"picture", Sprite::create("texture/picture_40x30.png"), {40, 30}, "texture/picture_40x30.png"},
        {"picture part",
         Sprite::create("texture/picture_40x30.png", Rect(5, 5, 10, 12)),
         {10, 12},
         "texture/picture_40x30.png"},
        {"texture rectangle",
         Sprite::createWithTexture(sheet, Rect(0, 0, 50, 20), true),
         {50, 20},
         "plist/chips_sheet.png"},
        {"trimmed frame",
         Sprite::createWithSpriteFrameName("chip_30_block.png"),
         {128, 128},
         "chip_30_block.png"},
        {"texture-less", Sprite::create(), {0, 0}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.sprite.get(), nullptr);
        // A sprite made from a trimmed frame takes the original 128 x 128, not the 100 x 60 that
        // is left in the sheet. A plain rectangle knows no trim, so its own size counts.
        EXPECT_EQ(c.sprite->getContentSize(), c.size);
        EXPECT_EQ(c.sprite->getAnchorPoint(), Vec2::ANCHOR_MIDDLE);
        std::string resource = c.sprite->getResourceName();
        EXPECT_EQ(resource.substr(resource.size() - std::strlen(c.resource)), c.resource) << resource;
    }
    // The last argument of createWithTexture() is the rotated flag; it does not swap the content
    // size, which stays 50 x 20.
    EXPECT_TRUE(cases[2].sprite->isTextureRectRotated());
    // The trimmed frame sits off centre by its offset plus half the trim.
    EXPECT_EQ(cases[3].sprite->getOffsetPosition(), Vec2(3 + 14, -2 + 34));
    EXPECT_TRUE(takeLog().empty());
}

TEST_F(SpriteTest, MissingPictureOrFrameGivesAStandInSpriteAndOneLogLine) {
    using Make = Sprite* (*)();
    // Elements of an initializer list need one type, so the captureless lambdas are converted to
    // plain function pointers.
    for (Make make : {Make([] { return Sprite::create("texture/gone.png"); }),
                      Make([] { return Sprite::createWithSpriteFrameName("gone.png"); })}) {
        RefPtr<Sprite> sprite = make();
        ASSERT_NE(sprite.get(), nullptr);
        EXPECT_EQ(sprite->getContentSize(), Size(64, 64));
        EXPECT_EQ(takeLog().size(), 1u);
    }
    EXPECT_EQ(Sprite::createWithSpriteFrame(nullptr), nullptr);
}

TEST_F(SpriteTest, FramesAndTexturesSetInPlace) {
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile("plist/chips.plist");
    frames->addSpriteFramesWithFile("plist/icons.plist");
    RefPtr<Sprite> chip = Sprite::createWithSpriteFrameName("chip_00_path.png");
    engine::SpriteFrame* block = frames->getSpriteFrameByName("chip_30_block.png");
    engine::SpriteFrame* icon = frames->getSpriteFrameByName("icon_a.png");

    chip->setSpriteFrame("icon_a.png");  // another sheet: the texture follows
    EXPECT_EQ(chip->getTexture(), icon->getTexture());
    // The frame's original size, not its 30 x 20 rectangle.
    EXPECT_EQ(chip->getContentSize(), Size(32, 22));
    EXPECT_TRUE(chip->isFrameDisplayed(icon));
    EXPECT_EQ(chip->getSpriteFrame(), icon);

    // The game's way: the frame's texture and rectangle, set separately.
    chip->setTexture(block->getTexture());
    chip->setTextureRect(block->getRect());
    // A match needs no more than texture and rectangle: the frame's trim and rotation were never
    // handed to the sprite.
    EXPECT_TRUE(chip->isFrameDisplayed(block));
    EXPECT_FALSE(chip->isFrameDisplayed(icon));
    // Without the frame's trim data the size is the bare rectangle, where the frame itself would
    // give 128 x 128.
    EXPECT_EQ(chip->getContentSize(), Size(100, 60));
    EXPECT_EQ(chip->getResourceName(), chip->getTexture()->getPath());  // not the frame set last

    takeLog();
    chip->setSpriteFrame("no_such_frame.png");  // ignored, with a line
    // The cast selects the overload that takes a frame. Null changes nothing and logs a line of
    // its own, which makes two with the unknown name.
    chip->setSpriteFrame(static_cast<engine::SpriteFrame*>(nullptr));
    EXPECT_TRUE(chip->isFrameDisplayed(block));
    EXPECT_EQ(takeLog().size(), 2u);

    // Built from the current texture and rectangle when no cached frame matches.
    RefPtr<engine::SpriteFrame> shown = chip->getSpriteFrame();
    // Compared by content rather than by pointer, as this may be a new frame and not the cached
    // one.
    EXPECT_EQ(shown->getRect(), block->getRect());
    EXPECT_EQ(shown->getTexture(), block->getTexture());

    chip->setTexture("texture/picture_40x30.png");  // by file: the whole picture
    // Loading by file replaces the 100 x 60 rectangle set earlier, so no separate setTextureRect()
    // is needed.
    EXPECT_EQ(chip->getTextureRect(), Rect(0, 0, 40, 30));
    EXPECT_EQ(chip->getContentSize(), Size(40, 30));
}

TEST_F(SpriteTest, PlainRectangleSpritesBlendAndFlip) {
    RefPtr<Sprite> shade = Sprite::create();
    // The rectangle sets the content size even without a texture.
    shade->setTextureRect(Rect(0, 0, 750, 1334));
    shade->setColor(engine::Color3B(0, 0, 0));
    EXPECT_EQ(shade->getTexture(), nullptr);
    EXPECT_EQ(shade->getContentSize(), Size(750, 1334));
    EXPECT_EQ(shade->getColor(), engine::Color3B::BLACK);

    EXPECT_EQ(shade->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
    // The source is dropped and the destination is multiplied by the source colour: white leaves
    // the background as it is, black turns it black.
    const BlendFunc multiply{BlendFactor::ZERO, BlendFactor::SRC_COLOR};
    shade->setBlendFunc(multiply);
    EXPECT_EQ(shade->getBlendFunc(), multiply);

    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("plist/chips.plist");
    RefPtr<Sprite> block = Sprite::createWithSpriteFrameName("chip_30_block.png");
    block->setFlippedX(true);
    EXPECT_TRUE(block->isFlippedX());
    // Flipping negates the frame's offset but not the half trim, so x goes from 17 to 11. That is
    // the mirror image: 128 - 100 - 17 = 11.
    EXPECT_EQ(block->getOffsetPosition(), Vec2(-3 + 14, -2 + 34));
    block->setFlippedY(true);
    // The same happens upward, from 32 to 36, and the flip in x stays in force.
    EXPECT_EQ(block->getOffsetPosition(), Vec2(-3 + 14, 2 + 34));
}

}  // namespace
