/*
 * Checks one map chip at a time, from the record it is read from to the road it ends as. The
 * fixture puts each chip into a running scene and a Box2D world, so its node, its physics body and
 * its timers are real. A chip is positioned first and initialized second; after that the tests
 * schedule hits with doom, vanish or mine, and destroy applies them. Rebirth, changeItem and dry
 * then replace what the chip is while its cell stays. The world is passed in wherever a body may
 * be made or removed.
 */
#include "dungeon/map/MapChip.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>

#include "dungeon/support/FloorPackage.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/testing/Driver.h"
#include "support/LogCapture.h"

namespace {

using engine::Variant;
using engine::VariantMap;

// Every key of a chip record, as a tile map gives them (text).
VariantMap fullRecord() {
    // Numbers are all non-zero, so a key that is not read shows up as 0. The flags mix "1",
    // "true", "0" and "false" to cover both spellings of a truth value.
    return VariantMap{
        {"id", Variant("44")},          {"isDestroy", Variant("1")},  {"isMagicDestroy", Variant("true")},
        {"tileType", Variant("2")},     {"isPass", Variant("0")},     {"life", Variant("3")},
        {"attribute", Variant("1")},    {"condition", Variant("2")},  {"sendtime", Variant("2.5")},
        {"anti", Variant("4")},         {"mytime", Variant("1.25")},  {"state", Variant("6")},
        {"tranceId", Variant("7")},     {"feverType", Variant("3")},  {"manaType", Variant("1")},
        {"goldType", Variant("2")},     {"secretType", Variant("1")}, {"fileName", Variant("electro")},
        {"isAttack", Variant("false")}, {"power", Variant("9")},      {"physicsBody", Variant("1")},
        {"isDynamic", Variant("0")}};
}

// Members are destroyed in reverse order, so the world still exists while the driver, which runs
// the scene with the chips, is taken down.
class MapChipTest : public ::testing::Test {
protected:
    void SetUp() override {
        world = std::make_unique<b2World>(b2Vec2(0, -9.8f));
        scene = engine::Scene::create();
        driver.runScene(scene);
    }
    // Adds a chip to the scene and initializes it. The position is set beforehand because
    // initialize takes the chip's origin and its body's place from it. The default cell 8 is
    // column 8 % 7 = 1 and row 8 / 7 = 1, and (165, 870) is the centre of that cell on a built
    // floor: 106 * 1 + 59 and 976 - 106 * 1.
    MapChip* chip(const VariantMap& record, float x = 165.0f, float y = 870.0f, int cell = 8) {
        MapChip* c = MapChip::createWithTexture(nullptr, engine::Rect(0, 0, 128, 128), false);
        c->setPosition(x, y);
        scene->addChild(c);
        c->initialize(record, cell, cell % 7, cell / 7, world.get());
        return c;
    }

    floortest::FloorPackage package;
    std::unique_ptr<b2World> world;
    engine::testing::Driver driver;
    engine::Scene* scene = nullptr;
    // After the driver, which sets the log up for its run.
    LogCapture log;
};

TEST_F(MapChipTest, InitializeReadsEveryKeyOfTheRecord) {
    MapChip* c = chip(fullRecord());
    EXPECT_EQ(c->id, 44);
    EXPECT_TRUE(c->isDestroy);
    EXPECT_TRUE(c->isMagicDestroy);
    EXPECT_EQ(c->tileType, 2);
    EXPECT_FALSE(c->isPass);
    EXPECT_EQ(c->life, 3);
    EXPECT_EQ(c->attribute, 1);
    EXPECT_EQ(c->condition, 2);
    EXPECT_FLOAT_EQ(c->sendTime, 2.5f);
    EXPECT_EQ(c->anti, 4);
    EXPECT_FLOAT_EQ(c->myTime, 1.25f);
    EXPECT_EQ(c->state, 6);
    EXPECT_EQ(c->tranceId, 7);
    EXPECT_EQ(c->feverType, 3);
    EXPECT_EQ(c->manaType, 1);
    EXPECT_EQ(c->goldType, 2);
    EXPECT_EQ(c->secretType, 1);
    EXPECT_EQ(c->fileName, "electro");
    EXPECT_FALSE(c->isAttack);
    EXPECT_EQ(c->power, 9);
    EXPECT_TRUE(c->physicsBody);
    EXPECT_FALSE(c->isDynamic);
    // No record key feeds these three; they start at zero and the floor build fills in the mana
    // and gold values from the master tables.
    EXPECT_EQ(c->manaValue, 0);
    EXPECT_EQ(c->goldValue, 0);
    EXPECT_EQ(c->monsterTileId, 0);
    EXPECT_EQ(c->cellIndex, 8);
    EXPECT_EQ(c->column, 1);
    EXPECT_EQ(c->row, 1);
    EXPECT_FLOAT_EQ(c->originX, 165.0f);
    EXPECT_FLOAT_EQ(c->originY, 870.0f);
    EXPECT_EQ(c->getTag(), 1);
    // A new chip is in range but not yet active; a floor build sets both by cell number
    // afterwards.
    EXPECT_TRUE(c->inTouchRange);
    EXPECT_FALSE(c->active);
    EXPECT_TRUE(c->isVisible());
    ASSERT_NE(c->crackSprite, nullptr);
    EXPECT_FALSE(c->crackSprite->isVisible());
    // Between the chips at -1800 and the filters at -1700, so a crack draws over its block and
    // under the filter.
    EXPECT_EQ(c->crackSprite->getLocalZOrder(), -1750);
}

// The chip is hidden because its tile type is 0, not because it can be walked: isPass is missing
// here and reads false.
TEST_F(MapChipTest, AMissingKeyReadsAsZeroAndARoadIsInvisible) {
    MapChip* c = chip(VariantMap{{"tileType", Variant("0")}});
    EXPECT_EQ(c->id, 0);
    EXPECT_EQ(c->life, 0);
    EXPECT_FALSE(c->isPass);
    EXPECT_EQ(c->fileName, "");
    EXPECT_FLOAT_EQ(c->myTime, 0.0f);
    EXPECT_FALSE(c->isVisible());
}

TEST_F(MapChipTest, OnlyFountainsAndMinesStartArmed) {
    // The ids next to 63 are in the list so that a range test in place of an exact one would fail.
    for (int id : {0, 1, 3, 11, 61, 62, 63, 64}) {
        MapChip* c = chip(VariantMap{{"id", Variant(id)}});
        EXPECT_EQ(c->isArmed, id == 3 || id == 63) << id;
    }
}

// The body's size and settings depend on the dynamic flag, its enabled state on the physics flag.
// A body exists in all three cases, so code that switches a chip off still has one to switch on
// again.
TEST_F(MapChipTest, TheBodyIsMadeAtThirtyTwoPointsPerMetre) {
    struct Case {
        const char* name;
        bool dynamic;
        bool physics;
        // Half the box in metres: 1.625 * 2 * 32 = 104 points for a standing chip, 1.25 * 2 * 32 =
        // 80 for a falling one. Columns are 106 points apart, so a standing neighbour's edge is
        // 106 - 52 = 54 points from a falling chip's centre. Its own half of 40 leaves 14 points
        // on either side, where a full-width box would leave 2.
        float halfWidth;
    };
    const Case cases[] = {{"static", false, true, 1.625f},
                          {"falling", true, true, 1.25f},
                          {"switched off", false, false, 1.625f}};
    for (const Case& k : cases) {
        VariantMap record{{"physicsBody", Variant(k.physics)}, {"isDynamic", Variant(k.dynamic)}};
        MapChip* c = chip(record, 377.0f, 658.0f);
        b2Body* body = c->getPhysicsBody();
        ASSERT_NE(body, nullptr) << k.name;
        EXPECT_FLOAT_EQ(body->GetPosition().x, 377.0f / 32) << k.name;
        EXPECT_FLOAT_EQ(body->GetPosition().y, 658.0f / 32) << k.name;
        EXPECT_EQ(body->GetType(), k.dynamic ? b2_dynamicBody : b2_staticBody) << k.name;
        EXPECT_EQ(body->IsEnabled(), k.physics) << k.name;
        EXPECT_EQ(body->IsFixedRotation(), k.dynamic) << k.name;
        EXPECT_EQ(body->IsBullet(), k.dynamic) << k.name;
        EXPECT_FLOAT_EQ(body->GetGravityScale(), k.dynamic ? 3.0f : 1.0f) << k.name;
        // The body's user data leads from a body back to its chip, so it has to hold this very
        // address.
        EXPECT_EQ(reinterpret_cast<MapChip*>(body->GetUserData().pointer), c) << k.name;
        const b2Fixture* fixture = body->GetFixtureList();
        ASSERT_NE(fixture, nullptr);
        EXPECT_FLOAT_EQ(fixture->GetFriction(), 1.0f);
        EXPECT_FLOAT_EQ(fixture->GetRestitution(), 0.0f);
        EXPECT_FLOAT_EQ(fixture->GetDensity(), 10.0f);
        EXPECT_FALSE(fixture->IsSensor());
        // Category 1 and a full mask are Box2D's defaults: the chip collides with whatever accepts
        // category 1.
        EXPECT_EQ(fixture->GetFilterData().categoryBits, 1);
        EXPECT_EQ(fixture->GetFilterData().maskBits, 0xFFFF);
        const auto* box = static_cast<const b2PolygonShape*>(fixture->GetShape());
        // The box is centred on the body, so its largest vertex coordinates are the half width and
        // half height.
        float maxX = 0, maxY = 0;
        for (int i = 0; i < box->m_count; ++i) {
            maxX = std::max(maxX, box->m_vertices[i].x);
            maxY = std::max(maxY, box->m_vertices[i].y);
        }
        EXPECT_FLOAT_EQ(maxX, k.halfWidth) << k.name;
        EXPECT_FLOAT_EQ(maxY, 1.625f) << k.name;
    }
}

TEST_F(MapChipTest, AFallingChipFollowsItsBody) {
    MapChip* c =
        chip(VariantMap{{"physicsBody", Variant(true)}, {"isDynamic", Variant(true)}}, 271.0f, 552.0f);
    // Stepping the world moves the body; the node follows when update copies the place back times
    // 32. At a gravity scale of 3, ten steps without damping drop the body 55 * 29.4 / 3600 = 0.45
    // m, about 14 points.
    for (int i = 0; i < 10; ++i) world->Step(1.0f / 60, 8, 1);
    c->update();
    EXPECT_FLOAT_EQ(c->getPositionX(), c->getPhysicsBody()->GetPosition().x * 32);
    EXPECT_LT(c->getPositionY(), 552.0f);
}

// A hit has two halves: doom records it and marks the chip, destroy takes it off the life, clears
// the mark and tells whether the chip breaks. A chip with attribute 2 breaks whatever life it has
// left. In the last case the first hit leaves life 3 and sets attribute 2, so the second one
// breaks it.
TEST_F(MapChipTest, HitsLowerLifeAndAttributesDecideTheBreak) {
    struct Case {
        const char* name;
        int life;
        int attribute;
        int damage;
        int nextAttribute;
        std::vector<bool> breaks;  // per hit
    };
    const Case cases[] = {
        {"life 3, damage 1", 3, 0, 1, 0, {false, false, true}},
        {"frozen breaks at the first hit", 5, 2, 1, 0, {true}},
        {"damage above life", 2, 0, 5, 0, {true}},
        {"a hit that freezes breaks the next one", 4, 0, 1, 2, {false, true}},
    };
    for (const Case& k : cases) {
        MapChip* c = chip(VariantMap{{"life", Variant(k.life)}, {"attribute", Variant(k.attribute)}});
        for (size_t h = 0; h < k.breaks.size(); ++h) {
            c->doom(0.0f, 0, k.damage, 0, k.nextAttribute);
            EXPECT_TRUE(c->isDoomed);
            EXPECT_EQ(c->destroy(), k.breaks[h]) << k.name << ", hit " << h + 1;
            EXPECT_FALSE(c->isDoomed);
            // The total counts the full damage of a hit, also where it exceeds the life: 5 for the
            // chip with life 2.
            EXPECT_EQ(c->totalDamage, k.damage * static_cast<int>(h + 1)) << k.name;
        }
    }
    MapChip* fire = chip(VariantMap{{"life", Variant(3)}});
    fire->doom(0.15f, 2, 1, 4, 1);
    // The delay is multiplied by the place in the order: 0.15 s * 2 = 0.3 s. Chips doomed together
    // can thus break one after another.
    EXPECT_FLOAT_EQ(fire->doomTimer, 0.3f);
    EXPECT_EQ(fire->doomOrder, 2);
    EXPECT_EQ(fire->hitFeverType, 4);
    EXPECT_FALSE(fire->destroy());
    EXPECT_EQ(fire->attribute, 1) << "the surviving chip caught fire";
}

// Neither call is given a delay or a damage. The delay comes from mytime, and for vanish the
// damage comes from power.
TEST_F(MapChipTest, VanishAndMineScheduleTheirOwnHit) {
    MapChip* c =
        chip(VariantMap{{"mytime", Variant("2.5")}, {"power", Variant("10")}, {"life", Variant(10)}});
    c->vanish();
    EXPECT_TRUE(c->isVanishing);
    EXPECT_TRUE(c->isDoomed);
    EXPECT_FLOAT_EQ(c->doomTimer, 2.5f);
    EXPECT_EQ(c->damage, 10);
    MapChip* mine =
        chip(VariantMap{{"id", Variant(63)}, {"mytime", Variant("1.5")}, {"power", Variant("1")}});
    ASSERT_TRUE(mine->isArmed);
    mine->mine();
    // The mine is spent as soon as it is set off, before its 1.5 s have passed.
    EXPECT_FALSE(mine->isArmed);
    EXPECT_FLOAT_EQ(mine->doomTimer, 1.5f);
}

TEST_F(MapChipTest, RebirthLeavesAnInvisiblePassableRoadAndKeepsTheCell) {
    VariantMap record = fullRecord();
    // Set to true so that the check at the end can tell a flag that was kept from one that was
    // reset.
    record["isDynamic"] = Variant("1");
    MapChip* c = chip(record);
    // The piece and the crack are made first, so that rebirth has something to take away.
    c->createFin(MapChip::SideTop, 8, 64, 133, "fin_01_top.png");
    c->updateCrack("crack_1");
    c->rebirth(world.get());
    EXPECT_EQ(c->fileName, "chip_00_path");
    EXPECT_EQ(c->tileType, 0);
    EXPECT_FALSE(c->isVisible());
    EXPECT_TRUE(c->isPass);
    EXPECT_FALSE(c->isDestroy);
    EXPECT_FALSE(c->physicsBody);
    EXPECT_EQ(c->getPhysicsBody(), nullptr);
    // Counts in the world itself: clearing the chip's pointer alone would leave a body behind for
    // others to hit.
    EXPECT_EQ(world->GetBodyCount(), 0);
    EXPECT_EQ(c->attribute, 0);
    EXPECT_EQ(c->life, 0);
    // One sum stands for six fields, none of which is expected to be negative.
    EXPECT_EQ(c->manaType + c->goldType + c->manaValue + c->goldValue + c->monsterType + c->monsterTileId, 0);
    EXPECT_EQ(c->getChildByTag(MapChip::finTag(8, MapChip::SideTop)), nullptr);
    EXPECT_FALSE(c->crackSprite->isVisible());
    EXPECT_EQ(c->id, 44) << "id, secret type, dynamic flag and position stay";
    EXPECT_EQ(c->secretType, 1);
    EXPECT_TRUE(c->isDynamic);
    EXPECT_FLOAT_EQ(c->getPositionX(), 165.0f);
}

// Kind 0 returns false and ignores the record. Any other kind used here reads the record anew, as
// initialize does, but keeps the cell.
TEST_F(MapChipTest, ChangeItemOfKindZeroChangesNothing) {
    MapChip* c = chip(VariantMap{{"id", Variant(1)}, {"tileType", Variant(2)}});
    EXPECT_FALSE(c->changeItem(0, VariantMap{{"id", Variant(11)}}, world.get()));
    EXPECT_EQ(c->id, 1);
    EXPECT_TRUE(c->changeItem(2, VariantMap{{"id", Variant(11)}, {"tileType", Variant(1)}}, world.get()));
    EXPECT_EQ(c->id, 11);
    EXPECT_EQ(c->cellIndex, 8);
    EXPECT_EQ(world->GetBodyCount(), 1) << "the old body went, the item made its own";
}

TEST_F(MapChipTest, BorderPiecesAreMadeOncePerSideAndRemovedByTag) {
    MapChip* c = chip(VariantMap{{"tileType", Variant(2)}}, 165, 870, 3);
    c->createFin(MapChip::SideLeft, 3, -5, 64, "fin_01_left.png");
    c->createFin(MapChip::SideLeft, 3, -5, 64, "fin_01_left.png");
    // Each cell owns four tags, one per side: cell 3 has (3 + 25) * 4 = 112 to 115, with left as
    // the last, and cell 4 starts at 116. Pieces of different cells therefore cannot share a tag.
    engine::Node* fin = c->getChildByTag((3 + 25) * 4 + 3);
    ASSERT_NE(fin, nullptr);
    EXPECT_EQ(fin->getLocalZOrder(), -1800);
    EXPECT_FLOAT_EQ(fin->getGlobalZOrder(), -1800.0f);
    EXPECT_EQ(fin->getPosition(), engine::Vec2(-5, 64));
    EXPECT_EQ(c->getChildrenCount(), 2u) << "the crack and one piece";
    c->destroyWing(3);
    EXPECT_EQ(c->getChildByTag((3 + 25) * 4 + 3), nullptr);
    EXPECT_FALSE(c->finShown[3]);
}

// Drying is a timer, not an immediate change: the fountain stays armed until mytime has run out.
// The world is needed because the road it turns into has no body.
TEST_F(MapChipTest, ADryingFountainBecomesARoadAfterItsTime) {
    MapChip* c = chip(VariantMap{{"id", Variant(3)}, {"tileType", Variant(1)}, {"mytime", Variant("0.5")}});
    c->dry(world.get());
    EXPECT_TRUE(c->isDrying);
    EXPECT_TRUE(c->isArmed);
    driver.step(20);
    EXPECT_TRUE(c->isArmed) << "not yet: 0.5 s are 30 frames";
    // 32 frames in all, a little past the 30 that are due. The single log line shows that the end
    // is not run again in the frames left over.
    driver.step(12);
    EXPECT_FALSE(c->isArmed);
    EXPECT_EQ(c->tileType, 0);
    EXPECT_EQ(log.count("-- Dry Fountain Finish --"), 1);
}

}  // namespace
