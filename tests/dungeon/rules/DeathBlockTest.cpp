// The frame update: hits land when their time comes, blocks survive with cracks or break, rewards are
// paid once with their sounds and flying icons, secret blocks release monsters, falling chips move on.
#include "RulesFixture.h"
#include "data/Player.h"
#include "engine/scene/SpriteFrame.h"

namespace {

using namespace rulestest;

// Schedules hits on small floors and steps the frame update to see them land. A hit waits in
// destroyedChipIds until its time is up, then it takes life from the chip or breaks it. A break
// turns the cell into a road, opens it in the path map and pays its reward, or releases a monster.
// Cells are numbered by row, seven to a row, so row 1 is 7 to 13. Outcomes are read from the
// chips, the path map, the player, the sound journal and the log.
class DeathBlockTest : public RulesTest {
protected:
    // Row 0 road, then the given gids in row 1, blocks below.
    MapMaker* rowFloor(const std::vector<int>& row1, bool animations = false, bool physics = false) {
        std::vector<int> gids = filled(1, 1);
        gids.insert(gids.end(), row1.begin(), row1.end());
        for (int i = 0; i < 4 * 7; ++i) gids.push_back(2);
        // floor() takes physics before animations, the reverse of this helper's own parameters.
        floor(gids, physics, animations);
        placeAvatar(0, 0);
        return maker;
    }
    // With delay 0 and order 0 the hit is due on the very next frame(). Until then the chip is
    // untouched.
    void dig(int n, int damage = 1) { maker->destroyBlock(n, 0.0f, 0, damage, 0, 0); }
};

TEST_F(DeathBlockTest, ADigLandsOnTheNextUpdate) {
    rowFloor({2, 2, 2, 2, 2, 2, 2});
    // getMap takes the column before the row, so cell 10 is (3, 1). The value is 1 for a blocked
    // cell and 0 for one that can be walked.
    ASSERT_EQ(maker->getAstar()->getMap(3, 1), 1);
    // A fever block: its break starts the avatar's fever for its whole seconds.
    chip(10)->feverType = 2;
    chip(10)->sendTime = 3.7f;
    dig(10);
    EXPECT_EQ(chip(10)->tileType, 2) << "nothing breaks before the update";
    frame();
    EXPECT_EQ(chip(10)->tileType, 0);
    EXPECT_TRUE(chip(10)->isPass);
    EXPECT_TRUE(maker->mapFilters[10]->isPass);
    EXPECT_EQ(maker->getAstar()->getMap(3, 1), 0);
    // This is the broken chip's id and not its cell, which was 10.
    EXPECT_EQ(maker->lastDestroyedChipId, 1);
    EXPECT_TRUE(maker->destroyedChipIds.empty());
    const Character* avatar = CharacterManager::getInstance()->avatar;
    EXPECT_TRUE(avatar->isFever);
    EXPECT_EQ(avatar->feverType, 2);
    // The fever time of 3.7 s is cut to whole seconds, not rounded, so it starts at 3.
    EXPECT_EQ(avatar->feverTime, 3.0f);
    EXPECT_EQ(log.count("-- updateMapChipHide --"), 1) << "the fog follows a break";
}

TEST_F(DeathBlockTest, ABlockOfLifeThreeBreaksOnTheThirdHitShowingItsCracks) {
    VariantList detail(101, Variant(VariantMap{}));
    // Row 2 of the table names the crack pictures for the block of gid 3. The other rows are empty
    // maps.
    detail[2] = Variant(
        VariantMap{{"crack1_file_name", Variant("crack_a")}, {"crack2_file_name", Variant("crack_b")}});
    FloorPackage::setMaster(9, detail);
    // The pictures are registered as sprite frames before the floor is used, so the crack sprite
    // can show them by name.
    for (const char* name : {"crack_a.png", "crack_b.png"}) addFrame(name);
    rowFloor({3, 2, 2, 2, 2, 2, 2});
    const auto crack = [&] {
        return chip(7)->crackSprite->isVisible() ? chip(7)->crackSprite->getResourceName() : "";
    };
    // Life goes 3, 2, 1, 0: the first survived hit shows crack_a, the second crack_b, and the
    // third breaks the block and hides the crack.
    dig(7);
    frame();
    EXPECT_EQ(chip(7)->tileType, 2);
    EXPECT_EQ(crack(), "crack_a.png");
    EXPECT_EQ(log.count("crackKeyName:crack1_file_name"), 1);
    EXPECT_EQ(log.count("-- updateMapChipHide --"), 0) << "nothing broke";
    dig(7);
    frame();
    EXPECT_EQ(crack(), "crack_b.png");
    dig(7);
    frame();
    EXPECT_EQ(chip(7)->tileType, 0);
    EXPECT_FALSE(chip(7)->crackSprite->isVisible());
}

TEST_F(DeathBlockTest, HitsLandInTheirOrderAndASecondEntryWaitsForTheNextHit) {
    rowFloor({3, 2, 2, 2, 2, 2, 2});
    // A hit falls due after its delay times its order: 0.1 x 1 = 0.1 s for cell 8 and 0.1 x 3 =
    // 0.3 s for cell 9. At 60 frames a second the checks stand at 5, 7 and 19 frames, or 0.08,
    // 0.12 and 0.32 s.
    maker->destroyBlock(8, 0.1f, 1, 1, 0, 0);
    maker->destroyBlock(9, 0.1f, 3, 1, 0, 0);
    frame(5);
    EXPECT_EQ(chip(8)->tileType, 2);
    frame(2);
    EXPECT_EQ(chip(8)->tileType, 0) << "0.1 s";
    EXPECT_EQ(chip(9)->tileType, 2);
    frame(12);
    EXPECT_EQ(chip(9)->tileType, 0) << "0.3 s";
    // Digging twice before an update puts cell 7 in the list twice, but a chip carries a single
    // pending hit. One entry is used up, and the other stays until a new dig dooms the chip again.
    dig(7);
    dig(7);
    frame();
    EXPECT_EQ(chip(7)->life, 2) << "one hit landed";
    EXPECT_EQ(maker->destroyedChipIds, (std::vector<int>{7})) << "the second entry waits";
    dig(7);
    frame();
    EXPECT_EQ(chip(7)->life, 1);
    EXPECT_EQ(maker->destroyedChipIds, (std::vector<int>{7})) << "the waiting entry still waits";
}

TEST_F(DeathBlockTest, RewardsArePaidOnceWithTheirSoundsAndIcons) {
    // Row 1 of each table sets the worth of a block: 30 mana from table 22 and 10 gold from table
    // 23.
    FloorPackage::setMaster(22,
                            rowsOf({VariantMap{{"value", Variant(0)}}, VariantMap{{"value", Variant(30)}}}));
    FloorPackage::setMaster(23,
                            rowsOf({VariantMap{{"value", Variant(0)}}, VariantMap{{"value", Variant(10)}}}));
    PlayerManager::getInstance()->init();
    Player* player = PlayerManager::getInstance()->player;
    // A treasure box, a plant and an animal capsule, a gold and a mana block.
    rowFloor({5, 6, 7, 24, 25, 2, 2}, true);
    Guardian* guardian = GuardianManager::getInstance()->init();
    // Starting from 0 with room for 100 lets the 30 mana arrive in full.
    guardian->mana = 0;
    guardian->maxMana = 100;
    CharacterManager::getInstance()->avatar->goldRate = 1.5f;
    chip(7)->rarity = 1;
    // Sounds are compared in the order they were played, and icons are the effects found on the UI
    // layer while one is flying.
    struct Case {
        int cell;
        std::vector<int> sounds;
        std::vector<int> icons;
    };
    // Boxes and capsules break with the block sound of their animation (68), then the pick-up jingle.
    const Case cases[] = {
        {7, {68, 21}, {3}}, {8, {68, 21}, {12}}, {9, {68, 21}, {7}}, {10, {17, 59}, {1}}, {11, {26}, {}}};
    for (const Case& c : cases) {
        // The journal is cleared for every case because its whole content is compared.
        engine::AudioEngine::getInstance()->clearJournal();
        dig(c.cell);
        frame();
        EXPECT_EQ(chip(c.cell)->tileType, 0) << c.cell;
        EXPECT_EQ(FloorPackage::sounds(), c.sounds) << c.cell;
        frame(16);
        EXPECT_EQ(effectsOn(uiLayer), c.icons) << c.cell << ": the icon is on its way";
        // The icon gets time to arrive and disappear, so it cannot be counted in the next case.
        frame(70);
    }
    // The box stores the rarity 1 set above, while the capsule's untouched rarity is stored as 0.
    EXPECT_EQ(player->treasureBoxRares, (std::vector<int32_t>{1}));
    EXPECT_EQ(player->animalCapsuleRares, (std::vector<int32_t>{0}));
    EXPECT_EQ(player->gameGold, 10) << "10 x the rate truncated to 1";
    EXPECT_EQ(guardian->mana, 30);
    // Two more seconds give a late icon the chance to pay again, which must not happen.
    frame(120);
    EXPECT_EQ(player->gameGold, 10) << "paid once";
}

// The floor is built without animations, so there is no icon to wait for and the gold is there in
// the frame of the break. The rate 2.9 is truncated to 2, giving 20 and not 29.
TEST_F(DeathBlockTest, GoldIsPaidAtOnceWhenNoIconCanFly) {
    FloorPackage::setMaster(23,
                            rowsOf({VariantMap{{"value", Variant(0)}}, VariantMap{{"value", Variant(10)}}}));
    PlayerManager::getInstance()->init();
    rowFloor({24, 2, 2, 2, 2, 2, 2});
    CharacterManager::getInstance()->avatar->goldRate = 2.9f;
    dig(7);
    frame();
    EXPECT_EQ(PlayerManager::getInstance()->player->gameGold, 20);
}

TEST_F(DeathBlockTest, ASecretBlockWithAMonsterBecomesTheMonster) {
    rowFloor({8, 8, 2, 2, 2, 2, 2});
    // The tile id is looked up like a gid: tile 9 turns the chip into the monster with chip id 61.
    // Cell 8 has monster type 0 and simply becomes a road.
    chip(7)->monsterType = 1;
    chip(7)->monsterTileId = 9;
    chip(8)->monsterType = 0;
    dig(7);
    dig(8);
    frame();
    EXPECT_EQ(chip(7)->id, 61);
    EXPECT_EQ(chip(7)->tileType, 3);
    EXPECT_EQ(maker->monsterChipIds, (std::vector<int>{7}));
    EXPECT_EQ(maker->getAstar()->getMap(0, 1), 1) << "the monster blocks its cell";
    EXPECT_EQ(chip(8)->tileType, 0) << "no monster: a road";
    EXPECT_EQ(log.count("secretBlockDestroy mana:1 gold:0 monster:1"), 1);
}

TEST_F(DeathBlockTest, AFallingChipFreesItsOldCellAndBlocksTheNewOne) {
    // Column 3: the falling chip in row 1 over road in row 2, a block in row 3.
    std::vector<int> gids = filled(1, 1);
    // The falling chip, gid 10, lies in cell 10, and the single road of row 2 is cell 17 right
    // below it.
    std::vector<int> rows = {2, 2, 2, 10, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2};
    gids.insert(gids.end(), rows.begin(), rows.end());
    for (int i = 0; i < 3 * 7; ++i) gids.push_back(2);
    // Physics must be on for this floor, or the chip would not fall.
    floor(gids, true);
    placeAvatar(0, 0);
    ASSERT_EQ(maker->dynamicChipIds, (std::vector<int>{10}));
    ASSERT_EQ(maker->getAstar()->getMap(3, 1), 1);
    int frames = 0;
    while (chip(10)->row == 1 && frames < 60) {
        frame();
        ++frames;
    }
    EXPECT_EQ(chip(10)->row, 2) << "it fell into the road below";
    EXPECT_EQ(chip(10)->column, 3);
    // The chip moves in row and column but stays at index 10 of the chip list. After a fall the
    // index no longer equals row x 7 + column, which would be 17 here.
    EXPECT_EQ(chip(10)->cellIndex, 10) << "a falling chip keeps its slot";
    EXPECT_FLOAT_EQ(chip(10)->getPositionX(), centre(3, 1).x);
    // Both cells have to change together: the one left behind opens for the path search and the
    // one entered closes.
    EXPECT_EQ(maker->getAstar()->getMap(3, 1), 0);
    EXPECT_EQ(maker->getAstar()->getMap(3, 2), 1);
    EXPECT_EQ(log.count("num:10 nowX:3 nowY:1 X:3 Y:2"), 1);
    EXPECT_EQ(log.count("-- updateMapChipHide --"), 1);
    frame(30);
    EXPECT_EQ(chip(10)->row, 2) << "it rests on the block";
    // Breaking what it lies on drops it again; breaking the chip itself takes it off the list.
    dig(24);
    frame(30);
    EXPECT_EQ(chip(10)->row, 3);
    dig(10);
    frame();
    EXPECT_TRUE(maker->dynamicChipIds.empty());
}

}  // namespace
