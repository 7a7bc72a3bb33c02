#include "engine/render/Renderer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/Player.h"
#include "engine/anim/ResourceManager.h"
#include "engine/base/TextMetrics.h"
#include "engine/render/TextureStore.h"
#include "engine/scene/ClippingRectangleNode.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"
#include "engine/system/FileUtils.h"
#include "engine/testing/Driver.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TextBMFont.h"
#include "support/FrameSheet.h"

namespace {

using engine::Color4B;
using engine::render::Image;
using engine::render::Renderer;

constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kGreen{0, 255, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};
constexpr Color4B kYellow{255, 255, 0, 255};
constexpr Color4B kBlack{0, 0, 0, 255};

// The screen is 100 x 80 points, one pixel each; world y runs up, picture y down.
constexpr int kWidth = 100;
constexpr int kHeight = 80;

engine::testing::Driver::Options smallScreen() {
    engine::testing::Driver::Options options;
    options.frameSize = {static_cast<float>(kWidth), static_cast<float>(kHeight)};
    return options;
}

std::string describe(const Color4B& c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
           std::to_string(c.a) + ")";
}

// Colour distance, channel by channel.
int distance(const Color4B& a, const Color4B& b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
}

class RendererTest : public ::testing::Test {
protected:
    RendererTest() : driver_(smallScreen()) {}

    void SetUp() override {
        folder_ = std::filesystem::path(::testing::TempDir()) /
                  ("render-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        engine::TextureCache::getInstance()->removeAllTextures();
        engine::render::TextureStore::getInstance().clear();
        scene_ = engine::Scene::create();
        driver_.runScene(scene_);
        driver_.step();
    }
    void TearDown() override {
        engine::TextureCache::getInstance()->removeAllTextures();
        engine::render::TextureStore::getInstance().clear();
        std::filesystem::remove_all(folder_);
    }

    // A 4 x 4 picture of four 2 x 2 quarters: red top-left, green top-right, blue bottom-left, yellow
    // bottom-right (as the file stores it, top row first).
    std::string quarters(const std::string& name) {
        Image image;
        image.width = image.height = 4;
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                const Color4B c = y < 2 ? (x < 2 ? kRed : kGreen) : (x < 2 ? kBlue : kYellow);
                image.rgba.insert(image.rgba.end(), {c.r, c.g, c.b, c.a});
            }
        }
        std::string path = (folder_ / name).string();
        EXPECT_TRUE(image.writePng(path));
        return path;
    }

    Image render() { return Renderer::renderScene(); }

    // Every pixel of the picture is `expected(x, y)` (nullopt: any), within `tolerance` per channel.
    template <typename Expected>
    void expectPixels(const Image& image, Expected expected, int tolerance = 0) {
        ASSERT_EQ(image.width, kWidth);
        ASSERT_EQ(image.height, kHeight);
        int wrong = 0;
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                const std::optional<Color4B> maybe = expected(x, y);
                if (!maybe) continue;
                const Color4B want = *maybe;
                const Color4B got = image.at(x, y);
                if (distance(want, got) > tolerance && ++wrong <= 5) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << describe(got) << ", not "
                                  << describe(want);
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }

    engine::testing::Driver driver_;
    engine::Scene* scene_ = nullptr;
    std::filesystem::path folder_;
};

TEST_F(RendererTest, ASpritesTexelsShowWhereItsNodeStandsAndNowhereElse) {
    engine::Sprite* sprite = engine::Sprite::create(quarters("quarters.png"));
    sprite->setPosition(20.0f, 30.0f);  // anchored in its middle: x 18..22, world y 28..32
    scene_->addChild(sprite);
    const Image image = render();
    // World y 32 (the picture's top row) is picture row 80 - 32 = 48.
    expectPixels(image, [](int x, int y) {
        if (x < 18 || x >= 22 || y < 48 || y >= 52) return std::optional(kBlack);
        const bool left = x < 20, top = y < 50;
        return std::optional(top ? (left ? kRed : kGreen) : (left ? kBlue : kYellow));
    });
}

TEST_F(RendererTest, AClipperCutsWhatItHoldsAtItsRegionsEdge) {
    auto* clipper = engine::ClippingRectangleNode::create({0.0f, 0.0f, 20.0f, 100.0f});  // x < 20 only
    engine::Sprite* sprite = engine::Sprite::create(quarters("quarters.png"));
    sprite->setPosition(20.0f, 30.0f);
    clipper->addChild(sprite);
    scene_->addChild(clipper);
    expectPixels(render(), [](int x, int y) {
        if (x < 18 || x >= 20 || y < 48 || y >= 52) return std::optional(kBlack);
        return std::optional(y < 50 ? kRed : kBlue);
    });
    // Off, it cuts nothing.
    clipper->setClippingEnabled(false);
    const Image whole = render();
    EXPECT_EQ(whole.at(21, 49), kGreen);
    EXPECT_EQ(whole.at(21, 51), kYellow);
}

TEST_F(RendererTest, RotatedScaledAndFlippedSpritesMoveTheirTexelsAsTheTransformSays) {
    struct Case {
        const char* name;
        float rotation;
        float scale;
        bool flipX;
        // The quarter colours seen at the top-left, top-right, bottom-left and bottom-right.
        Color4B tl, tr, bl, br;
    };
    const Case cases[] = {
        {"plain", 0.0f, 1.0f, false, kRed, kGreen, kBlue, kYellow},
        {"a quarter turn clockwise", 90.0f, 1.0f, false, kBlue, kRed, kYellow, kGreen},
        {"half a turn", 180.0f, 1.0f, false, kYellow, kBlue, kGreen, kRed},
        {"twice the size", 0.0f, 2.0f, false, kRed, kGreen, kBlue, kYellow},
        {"mirrored", 0.0f, 1.0f, true, kGreen, kRed, kYellow, kBlue},
    };
    const std::string path = quarters("quarters.png");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene_->removeAllChildren();
        engine::Sprite* sprite = engine::Sprite::create(path);
        sprite->setPosition(50.0f, 40.0f);  // the middle of the screen: picture (50, 40)
        sprite->setRotation(c.rotation);
        sprite->setScale(c.scale);
        sprite->setFlippedX(c.flipX);
        scene_->addChild(sprite);
        const int half = static_cast<int>(2 * c.scale);  // half the drawn side
        const int q = half / 2;                          // a quarter's middle, from the centre
        expectPixels(
            render(),
            [&](int x, int y) {
                if (x < 50 - half || x >= 50 + half || y < 40 - half || y >= 40 + half)
                    return std::optional(kBlack);
                // Quarter edges blend under a scale; the middles of the quarters are exact.
                const bool middleX = x == 50 - q - 1 || x == 50 - q || x == 50 + q - 1 || x == 50 + q;
                const bool middleY = y == 40 - q - 1 || y == 40 - q || y == 40 + q - 1 || y == 40 + q;
                if (c.scale != 1.0f && !(middleX && middleY)) return std::optional<Color4B>();
                const bool left = x < 50, top = y < 40;
                return std::optional<Color4B>(top ? (left ? c.tl : c.tr) : (left ? c.bl : c.br));
            },
            2);
    }
}

TEST_F(RendererTest, OpacityPassesDownOnlyWhereTheParentCascadesAndBlendsOverWhatIsBelow) {
    struct Case {
        const char* name;
        bool cascade;
        uint8_t parentOpacity;
        uint8_t ownOpacity;
        Color4B expected;  // red over white
    };
    const Case cases[] = {
        {"opaque", true, 255, 255, {255, 0, 0, 255}},
        {"half from the parent", true, 128, 255, {255, 127, 127, 255}},
        {"half its own", false, 255, 128, {255, 127, 127, 255}},
        {"a parent that does not cascade", false, 128, 255, {255, 0, 0, 255}},
        {"both halves", true, 128, 128, {255, 191, 191, 255}},
        {"transparent", true, 0, 255, {255, 255, 255, 255}},
    };
    const std::string path = quarters("quarters.png");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene_->removeAllChildren();
        scene_->addChild(engine::LayerColor::create(Color4B::WHITE, kWidth, kHeight));
        engine::Node* parent = engine::Node::create();
        parent->setCascadeOpacityEnabled(c.cascade);
        parent->setOpacity(c.parentOpacity);
        engine::Sprite* sprite = engine::Sprite::create(path);
        sprite->setPosition(50.0f, 40.0f);
        sprite->setOpacity(c.ownOpacity);
        parent->addChild(sprite);
        scene_->addChild(parent);
        const Image image = render();
        EXPECT_LE(distance(image.at(48, 38), c.expected), 2)
            << describe(image.at(48, 38));  // the red quarter
        EXPECT_EQ(image.at(10, 10), Color4B::WHITE);
    }
}

TEST_F(RendererTest, ColourPassesDownAsATintOfTheTexels) {
    engine::Node* parent = engine::Node::create();
    parent->setCascadeColorEnabled(true);
    parent->setColor({255, 128, 0});
    engine::Sprite* sprite = engine::Sprite::create(quarters("quarters.png"));
    sprite->setPosition(50.0f, 40.0f);
    parent->addChild(sprite);
    scene_->addChild(parent);
    const Image image = render();
    EXPECT_EQ(image.at(48, 38), kRed);                     // red x (1, 0.5, 0)
    EXPECT_EQ(image.at(51, 38), Color4B(0, 128, 0, 255));  // green x (1, 0.5, 0)
    EXPECT_EQ(image.at(48, 41), kBlack);                   // blue x (1, 0.5, 0)
}

TEST_F(RendererTest, RotatedAndTrimmedFramesShowAsTheirUntrimmedPicture) {
    // An atlas of 6 x 4: the quarters picture stored turned a quarter clockwise at x 2 (so its left
    // column, red over blue, is the atlas's top row, blue then red).
    Image atlas;
    atlas.width = 6;
    atlas.height = 4;
    atlas.rgba.assign(6 * 4 * 4, 0);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const Color4B c = y < 2 ? (x < 2 ? kRed : kGreen) : (x < 2 ? kBlue : kYellow);
            // Picture (x, y) lands at atlas (2 + 3 - y, x).
            const size_t at = (static_cast<size_t>(x) * 6 + static_cast<size_t>(2 + 3 - y)) * 4;
            atlas.rgba[at] = c.r, atlas.rgba[at + 1] = c.g, atlas.rgba[at + 2] = c.b,
            atlas.rgba[at + 3] = c.a;
        }
    }
    const std::string path = (folder_ / "atlas.png").string();
    ASSERT_TRUE(atlas.writePng(path));
    engine::Texture2D* texture = engine::TextureCache::getInstance()->addImage(path);
    // Trimmed from 8 x 4: the picture sits 2 points right of the untrimmed box's middle.
    engine::SpriteFrame* frame = engine::SpriteFrame::createWithTexture(texture, {2.0f, 0.0f, 4.0f, 4.0f},
                                                                        true, {2.0f, 0.0f}, {8.0f, 4.0f});
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrame(frame);
    sprite->setPosition(50.0f, 40.0f);  // the untrimmed box: x 46..54; the picture x 50..54
    scene_->addChild(sprite);
    expectPixels(render(), [](int x, int y) {
        if (x < 50 || x >= 54 || y < 38 || y >= 42) return std::optional(kBlack);
        const bool left = x < 52, top = y < 40;
        return std::optional(top ? (left ? kRed : kGreen) : (left ? kBlue : kYellow));
    });
}

TEST_F(RendererTest, AScrollViewShowsOnlyItsViewOfTheContainer) {
    auto* view = engine::ui::ScrollView::create();
    view->setContentSize({40.0f, 20.0f});
    view->setPosition({30.0f, 30.0f});  // x 30..70, world y 30..50: picture rows 30..50
    view->setInnerContainerSize({40.0f, 60.0f});
    // The container's top third red, the rest blue; a new view shows the top.
    auto* bottom = engine::LayerColor::create(Color4B::BLUE, 40.0f, 40.0f);
    auto* top = engine::LayerColor::create(Color4B::RED, 40.0f, 20.0f);
    top->setPosition(0.0f, 40.0f);
    view->addChild(bottom);
    view->addChild(top);
    scene_->addChild(view);
    auto inView = [](int x, int y) { return x >= 30 && x < 70 && y >= 30 && y < 50; };
    expectPixels(render(), [&](int x, int y) { return std::optional(inView(x, y) ? kRed : kBlack); });
    view->jumpToBottom();
    expectPixels(render(), [&](int x, int y) { return std::optional(inView(x, y) ? kBlue : kBlack); });
}

TEST_F(RendererTest, AMissingOrCorruptPictureDrawsNothingAndIsLogged) {
    const std::string corrupt = (folder_ / "corrupt.png").string();
    {
        // A PNG signature and header with nothing after it.
        std::ofstream out(corrupt, std::ios::binary);
        const unsigned char head[] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a, 0,    0,    0,
                                      13,   'I', 'H', 'D', 'R',  0,    0,    0,    4,    0,    0,
                                      0,    4,   8,   6,   0,    0,    0,    0x4d, 0xd3, 0x69, 0x4e};
        out.write(reinterpret_cast<const char*>(head), sizeof head);
    }
    for (const std::string& path : {corrupt, (folder_ / "missing.png").string()}) {
        SCOPED_TRACE(path);
        scene_->removeAllChildren();
        driver_.clearLog();
        engine::Sprite* sprite = engine::Sprite::create(path);
        sprite->setPosition(50.0f, 40.0f);
        scene_->addChild(sprite);
        expectPixels(render(), [](int, int) { return std::optional(kBlack); });
        EXPECT_FALSE(driver_.getLogLines().empty());
    }
}

TEST_F(RendererTest, ColourLayersGradientsAndTexturelessSpritesFillTheirBoxes) {
    auto* gradient = engine::LayerGradient::create(Color4B::RED, Color4B::BLUE);  // top to bottom
    gradient->setContentSize({20.0f, 80.0f});
    scene_->addChild(gradient);
    engine::Sprite* plain = engine::Sprite::create();
    plain->setTextureRect({0.0f, 0.0f, 10.0f, 10.0f});
    plain->setColor({0, 255, 0});
    plain->setPosition(60.0f, 40.0f);
    scene_->addChild(plain);
    const Image image = render();
    EXPECT_LE(distance(image.at(10, 0), kRed), 4) << describe(image.at(10, 0));
    EXPECT_LE(distance(image.at(10, 79), kBlue), 4) << describe(image.at(10, 79));
    EXPECT_LE(distance(image.at(10, 40), {128, 0, 128, 255}), 4) << describe(image.at(10, 40));
    EXPECT_EQ(image.at(21, 40), kBlack);
    EXPECT_EQ(image.at(60, 40), kGreen);
    EXPECT_EQ(image.at(55, 40), kGreen);
    EXPECT_EQ(image.at(54, 40), kBlack);
    EXPECT_EQ(image.at(65, 40), kBlack);
}

// Text needs the installed face; without one the label is measured by estimate and not drawn.
TEST_F(RendererTest, ALabelsGlyphsLieInsideItsBoxAndItsMeasuredSizeIsTheDrawnOne) {
    if (!engine::TextMetrics::hasFont()) GTEST_SKIP() << "no CJK font installed";
    for (const char* text : {"Hg", "日本語", "Ag\n漢字"}) {
        SCOPED_TRACE(text);
        scene_->removeAllChildren();
        const std::string s = text;
        engine::Label* label = engine::Label::createWithSystemFont(s, "Arial", 16.0f);
        label->setPosition(50.0f, 40.0f);
        scene_->addChild(label);
        // A bitmap-font text without its font file, measured and drawn with the face at the bitmap size.
        auto* fallback = engine::ui::TextBMFont::create("12", "res/font/none.fnt");
        fallback->setScale(0.5f);
        fallback->setPosition(15.0f, 60.0f);
        scene_->addChild(fallback);
        std::vector<engine::render::DrawnBounds> bounds;
        engine::render::RenderOptions options;
        options.bounds = &bounds;
        const Image image = Renderer::renderScene(options);
        const engine::Size size = label->getContentSize();
        const float left = 50.0f - size.width / 2.0f, topRow = 80.0f - (40.0f + size.height / 2.0f);
        int lit = 0, minX = kWidth, maxX = -1;
        int fallbackInk = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (image.at(x, y) == kBlack) continue;
                if (x < 30 && y < 35) {  // the bitmap-font text, about 13 x 17 around (15, 20)
                    ++fallbackInk;
                    continue;
                }
                ++lit;
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                EXPECT_TRUE(x >= left - 1 && x <= left + size.width + 1 && y >= topRow - 1 &&
                            y <= topRow + size.height + 1)
                    << "ink at (" << x << ", " << y << ") outside the label's box";
            }
        }
        EXPECT_GT(lit, 20);
        EXPECT_GT(fallbackInk, 10);
        // The ink spans most of the measured width: the text is drawn at the size it was measured at.
        EXPECT_GT(maxX - minX + 1, size.width * 0.6f);
        ASSERT_EQ(bounds.size(), 2u);
        EXPECT_EQ(bounds[1].node, fallback);
        EXPECT_EQ(bounds[1].text, "12");
        EXPECT_NEAR(bounds[1].rect.size.width, fallback->getContentSize().width / 2.0f, 0.01f);
        EXPECT_EQ(bounds[0].node, label);
        EXPECT_EQ(bounds[0].text, s);
        EXPECT_NEAR(bounds[0].rect.size.width, size.width, 0.01f);
        EXPECT_NEAR(bounds[0].rect.size.height, size.height, 0.01f);
        EXPECT_NEAR(bounds[0].rect.origin.x, left, 0.01f);
        EXPECT_NEAR(bounds[0].rect.origin.y, topRow, 0.01f);
    }
}

TEST_F(RendererTest, BitmapFontLabelsDrawTheirCharactersFromTheFontsPage) {
    quarters("page.png");
    const std::string fnt = (folder_ / "tiny.fnt").string();
    {
        std::ofstream out(fnt);
        out << "info face=\"tiny\" size=4\n"
               "common lineHeight=4 base=4 pages=1\n"
               "page id=0 file=\"page.png\"\n"
               "char id=65 x=0 y=0 width=2 height=2 xoffset=0 yoffset=0 xadvance=3 page=0\n"
               "char id=66 x=2 y=2 width=2 height=2 xoffset=0 yoffset=2 xadvance=2 page=0\n";
    }
    engine::Label* label = engine::Label::createWithBMFont(fnt, "AB");
    ASSERT_EQ(label->getContentSize(), engine::Size(5.0f, 4.0f));
    label->setAnchorPoint(engine::Vec2::ZERO);
    label->setPosition(50.0f, 40.0f);  // x 50..55, world y 40..44: picture rows 36..40
    scene_->addChild(label);
    // "A" is the red quarter at the line's top-left; "B" the yellow one, 3 to the right and 2 down.
    expectPixels(render(), [](int x, int y) {
        if (x >= 50 && x < 52 && y >= 36 && y < 38) return std::optional(kRed);
        if (x >= 53 && x < 55 && y >= 38 && y < 40) return std::optional(kYellow);
        return std::optional(kBlack);
    });
}

}  // namespace

// A dungeon board as the floor builds it: chips are sprites cut from the tileset picture, each under a fog
// cell (a draw node filled black at the cell's fog level) drawn after it. A lit cell shows its chip, a
// dimmed one a quarter of it, a hidden one black; a see-through chip (the fixture's art) shows what lies
// under it.
TEST_F(RendererTest, ABoardShowsEachChipCutFromItsTilesetUnderItsFogLevel) {
    // The tileset: a red tile, then a green one, 4 x 4 pixels each.
    Image tileset;
    tileset.width = 8;
    tileset.height = 4;
    for (int i = 0; i < 32; ++i) {
        const Color4B c = i % 8 < 4 ? kRed : kGreen;
        tileset.rgba.insert(tileset.rgba.end(), {c.r, c.g, c.b, c.a});
    }
    const std::string tilesetPath = (folder_ / "tiles.png").string();
    ASSERT_TRUE(tileset.writePng(tilesetPath));
    Image clear;
    clear.width = clear.height = 4;
    clear.rgba.assign(64, 0);
    const std::string clearPath = (folder_ / "clear.png").string();
    ASSERT_TRUE(clear.writePng(clearPath));
    engine::Texture2D* tiles = engine::TextureCache::getInstance()->addImage(tilesetPath);
    engine::Texture2D* seeThrough = engine::TextureCache::getInstance()->addImage(clearPath);
    ASSERT_TRUE(tiles && seeThrough);

    struct Cell {
        engine::Texture2D* texture;
        float fog;  // the fog's fill alpha
        Color4B shown;
    };
    const Cell cells[] = {
        {tiles, 0.0f, kGreen},
        {tiles, 0.75f, Color4B{0, 64, 0, 255}},
        {tiles, 1.0f, kBlack},
        {seeThrough, 0.0f, kBlack},
    };
    engine::Node* board = engine::Node::create();
    scene_->addChild(board);
    for (int k = 0; k < 4; ++k) {
        // The green tile, 4 x 4 pixels scaled to a 16 x 16 cell at x 10 + 20k, world y 32..48.
        const float tileX = cells[k].texture == tiles ? 4.0f : 0.0f;
        engine::Sprite* chip = engine::Sprite::createWithTexture(cells[k].texture, {tileX, 0.0f, 4.0f, 4.0f});
        ASSERT_NE(chip, nullptr);
        chip->setScale(4.0f);
        chip->setPosition(18.0f + 20.0f * k, 40.0f);
        board->addChild(chip, -1800);
        chip->setGlobalZOrder(-1800.0f);
        engine::DrawNode* fog = engine::DrawNode::create();
        fog->setPosition(10.0f + 20.0f * k, 32.0f);
        const engine::Vec2 square[4] = {{0, 0}, {16, 0}, {16, 16}, {0, 16}};
        fog->drawPolygon(square, 4, engine::Color4F(0, 0, 0, cells[k].fog), 0.0f,
                         engine::Color4F(0, 0, 0, 1));
        board->addChild(fog, -1700);
        fog->setGlobalZOrder(-1700.0f);
    }
    const Image image = render();
    // Picture rows 32..48 hold the cells; the middle of each cell, away from its filtered edge.
    expectPixels(
        image,
        [&](int x, int y) -> std::optional<Color4B> {
            if (y < 32 || y >= 48 || x < 10 || x >= 86 || (x - 10) % 20 >= 16) return kBlack;
            const int k = (x - 10) / 20, u = (x - 10) % 20, v = y - 32;
            if (u < 2 || u >= 14 || v < 2 || v >= 14) return std::nullopt;
            return cells[k].shown;
        },
        2);
}

// The draw phase orders by global z before the tree: a node raised above a later sibling's subtree (a
// guide layer) covers it, and one lowered (the floor's chips) lies under what the tree draws after it.
TEST_F(RendererTest, GlobalZOrdersTheDrawingBeforeTheTreeDoes) {
    struct Case {
        float firstZ, secondZ;
        Color4B shown;
    };
    const Case cases[] = {
        {0.0f, 0.0f, kGreen}, {1.0f, 0.0f, kRed}, {0.0f, -1.0f, kRed}, {-1.0f, 0.0f, kGreen}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.firstZ) + " " + std::to_string(c.secondZ));
        scene_->removeAllChildren();
        auto* first = engine::LayerColor::create(kRed, 10.0f, 10.0f);
        auto* holder = engine::Node::create();
        auto* second = engine::LayerColor::create(kGreen, 10.0f, 10.0f);
        first->setGlobalZOrder(c.firstZ);
        second->setGlobalZOrder(c.secondZ);
        scene_->addChild(first);
        scene_->addChild(holder);
        holder->addChild(second);
        const Image image = render();
        expectPixels(image, [&](int x, int y) {
            return std::optional(x < 10 && y >= kHeight - 10 ? c.shown : kBlack);
        });
    }
}

// Additive adds, multiply takes the product (the dungeon's shadow: white leaves the floor as it is), the
// default lays the picture over.
TEST_F(RendererTest, BlendFunctionsCombineThePictureWithWhatLiesBeneath) {
    const Color4B below{200, 100, 50, 255};
    struct Case {
        const char* name;
        engine::BlendFunc blend;
        Color4B red, yellow;  // shown over `below` by the red and the yellow quarter
    };
    const Case cases[] = {
        {"over", engine::BlendFunc::ALPHA_PREMULTIPLIED, kRed, kYellow},
        {"additive", engine::BlendFunc::ADDITIVE, {255, 100, 50, 255}, {255, 255, 50, 255}},
        {"multiply",
         {engine::BlendFactor::ZERO, engine::BlendFactor::SRC_COLOR},
         {200, 0, 0, 255},
         {200, 100, 0, 255}},
    };
    const std::string path = quarters("quarters.png");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene_->removeAllChildren();
        scene_->addChild(engine::LayerColor::create(below, kWidth, kHeight));
        engine::Sprite* sprite = engine::Sprite::create(path);
        sprite->setScale(4.0f);  // x 42..58, picture rows 32..48
        sprite->setPosition(50.0f, 40.0f);
        sprite->setBlendFunc(c.blend);
        scene_->addChild(sprite);
        const Image image = render();
        EXPECT_LE(distance(image.at(44, 34), c.red), 1) << describe(image.at(44, 34));
        EXPECT_LE(distance(image.at(56, 46), c.yellow), 1) << describe(image.at(56, 46));
        EXPECT_EQ(image.at(10, 10), below);
    }
}

// The parts of an animation show their cells' frames from the project's cell sheet, where the part stands.
TEST_F(RendererTest, AnAnimationPartShowsItsCellsFrameFromTheProjectsCellSheet) {
    const std::string picture = quarters("cells.png");
    std::ofstream(folder_ / "cells.plist") << testsupport::oneFrameSheet("m/c", 4, "cells.png");
    std::ofstream(folder_ / "dressed.ssbp")
        << R"({"version":1,"cellSheet":")" << (folder_ / "cells.plist").string()
        << R"(","cellMaps":{"m":["c"]},"parts":[{"name":"bare","parent":-1},)"
           R"({"name":"p","parent":-1,"cell":{"map":"m","cell":"c"}}],"animations":[{"name":"a/b",)"
           R"("frameCount":2,"fps":30,"keys":{"p":{"position":[{"frame":0,"x":10,"y":-6}]}}}]})";
    ss::ResourceManager resources;
    ASSERT_EQ(resources.addData((folder_ / "dressed.ssbp").string()), "dressed");
    ss::Player* player = ss::Player::create(&resources);
    player->setData("dressed");
    player->play("a/b");
    player->setPosition(30.0f, 40.0f);  // the part at (40, 34): x 38..42, world y 32..36
    scene_->addChild(player);
    driver_.step();
    const Image image = render();
    expectPixels(image, [](int x, int y) {
        if (x < 38 || x >= 42 || y < 44 || y >= 48) return std::optional(kBlack);
        const bool left = x < 40, top = y < 46;
        return std::optional(top ? (left ? kRed : kGreen) : (left ? kBlue : kYellow));
    });
    engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
}

// A scale-nine picture keeps its corners, stretches its edges along their side and its centre both ways;
// stretched whole, the corner colour would spread over a third of the box.
TEST_F(RendererTest, AScaleNinePictureStretchesItsEdgesAndCentreButNotItsCorners) {
    // 6 x 6 pixels in nine 2 x 2 pieces of their own colours, top row first.
    const Color4B pieces[3][3] = {{kRed, kGreen, kBlue},
                                  {kYellow, Color4B{255, 0, 255, 255}, Color4B{0, 255, 255, 255}},
                                  {Color4B{255, 128, 0, 255}, Color4B::WHITE, Color4B{128, 128, 128, 255}}};
    Image nine;
    nine.width = nine.height = 6;
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            const Color4B c = pieces[y / 2][x / 2];
            nine.rgba.insert(nine.rgba.end(), {c.r, c.g, c.b, c.a});
        }
    }
    const std::string path = (folder_ / "nine.png").string();
    ASSERT_TRUE(nine.writePng(path));

    struct Case {
        const char* name;
        engine::Rect insets;
        float width, height;
    };
    // The given insets and the default middle third are the same pieces here.
    const Case cases[] = {{"given insets", {2.0f, 2.0f, 2.0f, 2.0f}, 40.0f, 30.0f},
                          {"default insets", engine::Rect::ZERO, 24.0f, 10.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene_->removeAllChildren();
        engine::ui::ImageView* view = engine::ui::ImageView::create(path);
        view->setScale9Enabled(true);
        view->setCapInsets(c.insets);
        view->ignoreContentAdaptWithSize(false);
        view->setContentSize({c.width, c.height});
        view->setAnchorPoint({0.0f, 1.0f});
        view->setPosition(10.0f, static_cast<float>(kHeight - 10));  // its top-left at picture (10, 10)
        scene_->addChild(view);
        const Image image = render();
        const int w = static_cast<int>(c.width), h = static_cast<int>(c.height);
        expectPixels(image, [&](int x, int y) -> std::optional<Color4B> {
            const int u = x - 10, v = y - 10;
            if (u < 0 || v < 0 || u >= w || v >= h) return kBlack;
            const int column = u < 2 ? 0 : u >= w - 2 ? 2 : 1;
            const int row = v < 2 ? 0 : v >= h - 2 ? 2 : 1;
            return pieces[row][column];
        });
    }
}
