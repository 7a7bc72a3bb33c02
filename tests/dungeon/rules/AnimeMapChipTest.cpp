// The animated chip on the fixture's animation catalogue: body animations by chip id and hit, the
// attribute overlay, break effects and sounds, monsters' animations, and sprites only while active.
#include "RulesFixture.h"
#include "anime/AnimeSprite.h"

namespace {

using namespace rulestest;

// Builds small animated floors, seven cells wide, and checks which animation, effect and sound a
// chip picks. The tests put gids into row 1, whose cells are 7 to 13, then change a chip directly
// or schedule a hit with dig and let frame() land it. Results are read from the chip's own
// sprites, from the effects on the map layer and from the audio journal. A chip chooses its
// sprites when it becomes active and gives them back when it stops being active.
class AnimeMapChipTest : public RulesTest {
protected:
    // The map key is the gid a floor is written with, and "id" is the chip id. Gids 28 to 30 share
    // chip id 40 and differ in attribute and mana type, so differences between their breaks come
    // from those fields. Gid 27 has life 9 to outlast the three hits it takes.
    static std::map<int, Record> tiles() {
        std::map<int, Record> t = standardTiles();
        t[27] = {{"id", "36"}, {"tileType", "2"}, {"isDestroy", "1"}, {"life", "9"}, {"fileName", "multi"}};
        t[28] = {{"id", "40"},  {"tileType", "2"},  {"isDestroy", "1"},
                 {"life", "1"}, {"attribute", "1"}, {"fileName", "fire"}};
        t[29] = {{"id", "40"}, {"tileType", "2"}, {"isDestroy", "1"}, {"life", "1"}, {"fileName", "plain"}};
        t[30] = {{"id", "40"},  {"tileType", "2"}, {"isDestroy", "1"},
                 {"life", "1"}, {"manaType", "1"}, {"fileName", "m"}};
        return t;
    }
    // Row 0 road, row 1 the given gids, blocks below; animations on.
    MapMaker* animated(const std::vector<int>& row1) {
        // Animations are switched on and the effect manager is given its layers before the floor
        // is built, as the chips get their sprites during the build.
        FloorPackage::useAnimations();
        EffectManager::getInstance()->init(mapLayer, uiLayer, 0.0f);
        std::vector<int> gids = filled(1, 1);
        gids.insert(gids.end(), row1.begin(), row1.end());
        // The floor is written with five rows: 7 road cells, 7 given gids and these 21 blocks make
        // 35, so row1 must hold exactly seven gids.
        for (int i = 0; i < 3 * 7; ++i) gids.push_back(2);
        package.writeFloor("anim", floorTmx(5, gids, {}, tiles()));
        maker = FloorPackage::build("anim");
        maker->parentAdd(mapLayer);
        placeAvatar(0, 0);
        // Whatever the build logged or played is dropped, so a test sees just what it causes
        // itself.
        log.clear();
        engine::AudioEngine::getInstance()->clearJournal();
        return maker;
    }
    // This schedules a hit of damage 1 with no delay. Nothing changes on the chip until the next
    // frame().
    void dig(int n) { maker->destroyBlock(n, 0.0f, 0, 1, 0, 0); }
};

// The index walks through the chip's animation list and wraps round: the third survived hit leads
// from 22 back to 20.
TEST_F(AnimeMapChipTest, ABodyAnimationAdvancesWithEachSurvivedHit) {
    animated({27, 5, 11, 2, 2, 2, 2});
    AnimeMapChip* multi = animeChip(7);
    ASSERT_NE(multi->chipAnime, nullptr);
    EXPECT_EQ(multi->animeIds, (std::vector<int>{20, 21, 22}));
    EXPECT_EQ(multi->getOpacity(), 0) << "the animation takes the picture's place";
    std::vector<int> shown = {multi->chipAnime->getAnimeIndex()};
    for (int hit = 0; hit < 3; ++hit) {
        dig(7);
        frame();
        shown.push_back(multi->chipAnime->getAnimeIndex());
    }
    EXPECT_EQ(shown, (std::vector<int>{20, 21, 22, 20}));

    AnimeMapChip* box = animeChip(8);
    box->setActive(false);
    EXPECT_EQ(box->chipAnime, nullptr) << "an inactive chip holds no animation";
    // The rarity is set while the chip is inactive because the index is worked out on activation:
    // 40 + 2 = 42.
    box->rarity = 2;
    box->setActive(true);
    ASSERT_NE(box->chipAnime, nullptr);
    EXPECT_EQ(box->chipAnime->getAnimeIndex(), 42) << "the box's list {40} plus its rarity";

    AnimeMapChip* goal = animeChip(9);
    EXPECT_FALSE(goal->hasAnime);
    EXPECT_EQ(goal->chipAnime, nullptr);
    EXPECT_EQ(goal->getOpacity(), 255) << "the goal keeps its picture";
}

TEST_F(AnimeMapChipTest, BreaksPlayTheirAttributesEffectAndSound) {
    animated({28, 29, 30, 24, 12, 26, 2});
    struct Case {
        const char* name;
        int cell;
        std::vector<int> sounds;
        std::vector<int> effects;
    };
    // The plain and the mana block share chip id 40 and so the break sound 68. The mana block adds
    // 26 and shows no effect.
    const Case cases[] = {
        {"fire block", 7, {61}, {12}},
        {"plain block", 8, {68}, {6}},
        {"mana block: effect a - 11 would be negative", 9, {68, 26}, {}},
        {"gold block", 10, {17, 59}, {}},
        {"item", 11, {21}, {}},
    };
    for (const Case& c : cases) {
        engine::AudioEngine::getInstance()->clearJournal();
        dig(c.cell);
        frame();
        ASSERT_EQ(chip(c.cell)->tileType, 0) << c.name;
        EXPECT_EQ(FloorPackage::sounds(), c.sounds) << c.name;
        EXPECT_EQ(effectsOn(mapLayer), c.effects) << c.name;
        // Forty frames let this break's effect run out, so the next case finds only its own effect
        // on the map layer.
        frame(40);
    }
}

// The overlay sprite exists even without an attribute and is merely hidden. Its index is 17 plus
// the attribute: 1 gives 18 and 3 gives 20.
TEST_F(AnimeMapChipTest, ActivationBuildsAndDeactivationHandsBackTheSprites) {
    animated({2, 2, 2, 2, 2, 2, 2});
    AnimeMapChip* fire = animeChip(14);
    const int before = AnimeManager::getInstance()->getSpriteCount();
    ASSERT_NE(fire->attributeAnime, nullptr);
    fire->setAttribute(1);
    EXPECT_TRUE(fire->attributeAnime->isVisible());
    EXPECT_EQ(fire->attributeAnime->getAnimeIndex(), 18);
    fire->setAttribute(3);
    EXPECT_EQ(fire->attributeAnime->getAnimeIndex(), 20);
    fire->setAttribute(0);
    EXPECT_FALSE(fire->attributeAnime->isVisible());
    fire->setActive(false);
    EXPECT_EQ(fire->attributeAnime, nullptr);
    // The block holds just the overlay sprite, so the count falls by one. A second deactivation
    // must not hand the same sprite back again.
    EXPECT_EQ(AnimeManager::getInstance()->getSpriteCount(), before - 1);
    fire->setActive(false);
    EXPECT_EQ(AnimeManager::getInstance()->getSpriteCount(), before - 1) << "no change, nothing done";
}

// The avatar stands in cell 7, right beside the monster in cell 8, so the attack begins on the
// first frame and the animation changes from 16 to 15.
TEST_F(AnimeMapChipTest, ABlowMonstersAttackEndsItAndItsHitLandsNextFrame) {
    animated({1, 9, 2, 2, 2, 2, 2});
    placeAvatar(0, 1);
    AnimeMapChip* monster = animeChip(8);
    ASSERT_TRUE(monster->isMonster);
    ASSERT_NE(monster->chipAnime, nullptr);
    EXPECT_EQ(monster->chipAnime->getAnimeIndex(), 16);
    frame();
    ASSERT_TRUE(monster->isAttack);
    EXPECT_EQ(monster->chipAnime->getAnimeIndex(), 15);
    int frames = 0;
    // The limit of 120 frames, two seconds, ends the loop if the monster never goes, and the
    // checks below then fail instead of hanging.
    while (monster->tileType != 0 && frames < 120) {
        frame();
        ++frames;
    }
    EXPECT_EQ(monster->tileType, 0);
    EXPECT_GE(frames, 60) << "its attack strikes at 1 s before the monster goes";
    EXPECT_LT(frames, 90) << "well before its three seconds";
    EXPECT_FALSE(monster->isMonster);
}

// The trigger sounds come from the running animation with no hit involved. They are looked up
// anywhere in the journal, so other sounds and their order do not matter.
TEST_F(AnimeMapChipTest, AMonstersAnimationPlaysItsTriggerSounds) {
    animated({2, 2, 2, 17, 2, 2, 2});
    AnimeMapChip* detonate = animeChip(10);
    ASSERT_NE(detonate->chipAnime, nullptr);
    EXPECT_EQ(detonate->chipAnime->getAnimeIndex(), 17);
    frame(25);
    const std::vector<int> played = FloorPackage::sounds();
    EXPECT_NE(std::find(played.begin(), played.end(), 34), played.end());
    EXPECT_NE(std::find(played.begin(), played.end(), 36), played.end());
}

}  // namespace
