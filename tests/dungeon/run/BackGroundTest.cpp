/*
 * Checks the scenery behind a dungeon floor: two background tiles, a shadow over them and two
 * objects taken from the floor's object group. The fixture writes the pictures and master rows,
 * and each test on it then adds objects, calls init and attaches the parts with parentAdd before
 * moving the game layer. From there update() turns the layer's height into tile and shadow
 * positions. The manager is a singleton, so its state is reset after each test.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "anime/AnimeSprite.h"
#include "dungeon/run/AnimeBackGround.h"
#include "dungeon/run/BackGroundManager.h"
#include "dungeon/support/FloorPackage.h"
#include "engine/scene/BlendFunc.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Driver.h"
#include "engine/tilemap/TMXObjectGroup.h"

namespace {

using namespace floortest;

// Source factor zero and destination factor source colour give picture times background: white
// leaves the background as it is, and darker pixels darken it.
constexpr engine::BlendFunc kMultiply{engine::BlendFactor::ZERO, engine::BlendFactor::SRC_COLOR};

// Objects have to be added before init, which reads the group. The tests move the layer and call
// update() directly instead of stepping the driver, so every update is one known frame.
class BackGroundTest : public ::testing::Test {
protected:
    void SetUp() override {
        driver.runScene(engine::Scene::create());
        driver.step();
        // A 1024-point-high picture for the background and the shadow.
        std::ifstream in(std::string(TARVESSA_ASSETS_DIR) + "/mapData/chip_00.png", std::ios::binary);
        // The same bytes serve as tile and shadow, so both have the known height of 1024 that the
        // positions below are worked out from.
        const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        package.write("texture/dungeonScene/background/tile.png", png);
        package.write("texture/dungeonScene/background/back_shadow.png", png);
        // Row 0 names a picture that does not exist and row 1 the one just written, so the last
        // argument of init chooses between a failing and a working background.
        FloorPackage::setMaster(
            BackGroundManager::kBackGroundTable,
            rowsOf({{{"file_name", Variant("missing.png")}}, {{"file_name", Variant("tile.png")}}}));
        group = new engine::TMXObjectGroup();
        group->autorelease();
        gameLayer = engine::Layer::create();
        mapLayer = engine::Layer::create();
        gameLayer->addChild(mapLayer);
        driver.getScene()->addChild(gameLayer);
    }
    void TearDown() override { BackGroundManager::getInstance()->resetForTesting(); }
    // Call order matters: the first object becomes animeBackGrounds[0] and the second
    // animeBackGrounds[1], which carries the goal animation.
    void addObject(int y, const std::string& file) {
        group->getObjects().emplace_back(
            VariantMap{{"name", Variant("back")}, {"y", Variant(y)}, {"fileName", Variant(file)}});
    }
    static BackGroundManager* manager() { return BackGroundManager::getInstance(); }

    engine::testing::Driver driver;
    FloorPackage package;
    engine::TMXObjectGroup* group = nullptr;
    engine::Layer* gameLayer = nullptr;
    engine::Layer* mapLayer = nullptr;
};

TEST(AnimeBackGroundTest, TheGoalAnimationOfAFloorDependsOnStageFloorAndClear) {
    struct Case {
        bool cleared;
        int stage, floor, anime;
    };
    // The values fit 20 + 20 * stage + floor, plus 10 once cleared: stage 2, floor 3 gives 63, or
    // 73 when cleared, and stage 14, floor 2, cleared gives 20 + 280 + 2 + 10 = 312.
    const Case cases[] = {{false, 2, 3, 63}, {true, 2, 3, 73}, {false, 0, 0, 20}, {true, 14, 2, 312}};
    for (const Case& c : cases)
        EXPECT_EQ(AnimeBackGround::floorAnimation(c.cleared, c.stage, c.floor), c.anime)
            << c.stage << "/" << c.floor;
}

TEST_F(BackGroundTest, BuildsTheTilesShadowAndObjectsWhereTheFloorPutsThem) {
    addObject(128 * 10 + 50, "a.png");
    addObject(0, "b.png");
    ASSERT_TRUE(manager()->init(group, 30, 1));
    manager()->parentAdd(gameLayer, mapLayer);
    EXPECT_FLOAT_EQ(manager()->upperTile->getPositionY(), 1034.0f);
    // The lower tile hangs exactly one picture height under the upper, at 10, so the two meet
    // without a gap.
    EXPECT_FLOAT_EQ(manager()->lowerTile->getPositionY(), 1034.0f - 1024.0f);
    EXPECT_EQ(manager()->shadow->getBlendFunc(), kMultiply);
    ASSERT_TRUE(manager()->animeBackGrounds[0] && manager()->animeBackGrounds[1]);
    // Row 10 of 30 counted from the bottom (the 50 extra pixels truncate away), 106 points a row.
    EXPECT_FLOAT_EQ(manager()->animeBackGrounds[0]->getPositionY(), 10 * 106.0f - 30 * 106.0f + 1140.0f);
    // Height 0 is row 0, which gives -3180 + 1140 = -2040; the object above, ten rows higher,
    // stands at -980.
    EXPECT_FLOAT_EQ(manager()->animeBackGrounds[1]->getPositionY(), -30 * 106.0f + 1140.0f);
    EXPECT_EQ(manager()->animeBackGrounds[0]->getBlendFunc(), kMultiply);
    EXPECT_EQ(manager()->animeBackGrounds[1]->getOpacity(), 0);
    EXPECT_EQ(manager()->animeBackGrounds[0]->getOpacity(), 255);
    // The goal animation waits on its first frame until the victory.
    AnimeSprite* goal = manager()->animeBackGrounds[1]->floorAnime;
    ASSERT_NE(goal, nullptr);
    EXPECT_FLOAT_EQ(goal->getAnimeStep(), 0.0f);
    manager()->playVictoryAnime();
    EXPECT_FLOAT_EQ(goal->getAnimeStep(), 1.0f);
    // Draw order on the map layer.
    EXPECT_EQ(manager()->upperTile->getLocalZOrder(), -1900);
    EXPECT_FLOAT_EQ(manager()->shadow->getGlobalZOrder(), -1820.0f);
    // The object's -1890 is above the tiles' -1900, so it is drawn over them.
    EXPECT_EQ(manager()->animeBackGrounds[1]->getLocalZOrder(), -1890);
}

TEST_F(BackGroundTest, TheTilesLeapfrogOncePerFrameAndTheShadowStaysOnScreen) {
    addObject(0, "a.png");
    addObject(0, "b.png");
    manager()->init(group, 30, 1);
    manager()->parentAdd(gameLayer, mapLayer);
    // The upper and lower roles swap as the tiles leapfrog, so the objects themselves are
    // remembered here to tell which one moved.
    BackGround* first = manager()->upperTile.get();
    BackGround* second = manager()->lowerTile.get();
    // One point short of the picture height: no tile moves yet, but the shadow already sinks by
    // the full 1023 to cancel the layer's rise.
    gameLayer->setPositionY(1023);
    manager()->update(gameLayer);
    EXPECT_EQ(manager()->upperTile.get(), first);
    EXPECT_FLOAT_EQ(manager()->shadow->getPositionY(), 1034.0f - 1023.0f);
    gameLayer->setPositionY(1024);
    manager()->update(gameLayer);
    EXPECT_EQ(manager()->upperTile.get(), second);
    // The old upper tile goes one height below the other, from 1034 to -1014, and the tile at 10
    // becomes the upper one.
    EXPECT_FLOAT_EQ(first->getPositionY(), 10.0f - 1024.0f);
    // Three picture heights in one frame: one leapfrog.
    gameLayer->setPositionY(1024 + 3 * 1024);
    manager()->update(gameLayer);
    EXPECT_EQ(manager()->upperTile.get(), first);
    // Although the layer is now at 4096, only one tile moves, to -2038; the shadow does not lag in
    // the same way and follows the full distance.
    EXPECT_FLOAT_EQ(second->getPositionY(), 10.0f - 2 * 1024.0f);
    const float shadowY = manager()->shadow->getPositionY();
    EXPECT_FLOAT_EQ(shadowY, 1034.0f - 4 * 1024.0f);
    // Moving back up would not lift the shadow again.
    gameLayer->setPositionY(100);
    manager()->update(gameLayer);
    EXPECT_FLOAT_EQ(manager()->shadow->getPositionY(), shadowY);
}

TEST_F(BackGroundTest, BadFloorDataBuildsWhatItCanAndStillSteps) {
    // No such background row, a missing picture, and one object instead of two.
    addObject(0, "a.png");
    // Row 7 is past the two master rows, yet init still reports success, and the single object
    // fills the first slot only.
    ASSERT_TRUE(manager()->init(group, 30, 7));
    manager()->parentAdd(gameLayer, mapLayer);
    EXPECT_NE(manager()->animeBackGrounds[0], nullptr);
    EXPECT_EQ(manager()->animeBackGrounds[1], nullptr);
    gameLayer->setPositionY(5000);
    // Neither this nor the victory call has a goal object to work on; reaching the next line is
    // the check.
    manager()->update(gameLayer);
    manager()->playVictoryAnime();
    // A second init replaces the first setup. With no group at all it still succeeds, and the
    // missing picture leaves a tile of height 0.
    ASSERT_TRUE(manager()->init(nullptr, 30, 0));
    EXPECT_FLOAT_EQ(manager()->upperTile->getContentSize().height, 0.0f);
}

}  // namespace
