// Monsters: each schedules its own destruction once, on its first frame, and acts by its kind.
#include "RulesFixture.h"

namespace {

using namespace rulestest;

// frame() advances 1/60 s, so the frame counts below are times: a monster with a mytime of 3 needs
// about 180 frames. The tests step a few frames past a deadline, or stop a few short of it, rather
// than landing exactly on it.
class MonsterRulesTest : public RulesTest {
protected:
    // Rows 0 to 2 road, a monster (gid) at (3, 3) between road cells in row 3, blocks below.
    MapMaker* monsterFloor(int gid) {
        std::vector<int> gids = filled(4, 1);
        for (int i = 0; i < 3 * 7; ++i) gids.push_back(2);
        // Cell 24 is row 3, column 3, so its neighbours in the row are 23 and 25 and the block
        // below it is 31.
        gids[24] = gid;
        floor(gids);
        return maker;
    }
    // Counts every entry for the chip, so scheduling the same destruction twice would show as 2.
    long scheduled(int n) const {
        return std::count(maker->destroyedChipIds.begin(), maker->destroyedChipIds.end(), n);
    }
    // Pickaxe life the avatar has lost since the fixture's fresh avatar (full at 50).
    static int lifeLost() {
        const Weapon* weapon = CharacterManager::getInstance()->avatar->getWeapon();
        return weapon->maxLife - weapon->life;
    }
};

TEST_F(MonsterRulesTest, ABlowMonsterStrikesTheAvatarBesideItOnce) {
    monsterFloor(9);
    placeAvatar(1, 3);
    frame(5);
    EXPECT_FALSE(chip(24)->isAttack) << "two columns away";
    EXPECT_EQ(chip(24)->attackDirection, 0);
    EXPECT_EQ(scheduled(24), 1) << "its self-destruction, once";
    EXPECT_TRUE(chip(24)->isVanishing);
    placeAvatar(2, 3);
    // One frame is enough for the monster to notice the avatar and start its blow; the blow lands
    // within the next 62 frames, a little over a second.
    frame();
    EXPECT_TRUE(chip(24)->isAttack);
    EXPECT_EQ(chip(24)->attackDirection, 4) << "the avatar stands on its left";
    EXPECT_EQ(log.count("-- Blow Start --"), 1);
    frame(62);
    EXPECT_EQ(lifeLost(), 1);
    EXPECT_EQ(log.count("-- Monster Blow Attack Finish --"), 1);
    EXPECT_EQ(scheduled(24), 1);
}

TEST_F(MonsterRulesTest, ABlowMonsterMissesAnAvatarThatMovedAway) {
    monsterFloor(9);
    placeAvatar(4, 3);
    frame();
    EXPECT_EQ(chip(24)->attackDirection, 2);
    // The avatar steps away after the blow has started but before it lands, so the hit must depend
    // on where the avatar is at the end, not at the start.
    placeAvatar(5, 3);
    frame(62);
    EXPECT_EQ(lifeLost(), 0);
    EXPECT_FALSE(chip(24)->isAttack) << "the attack ended";
}

TEST_F(MonsterRulesTest, AMonsterBreaksItsTimeAfterItFirstCameIn) {
    monsterFloor(22);  // fall monster: mytime 3, power 1, life 1
    frame();
    EXPECT_EQ(log.count("-- Fall Start --"), 1);
    // 1 + 177 frames make about 2.97 s, just short of mytime 3; the 4 frames after that bring it
    // to about 3.03 s.
    frame(177);
    EXPECT_EQ(chip(24)->id, 62) << "not yet";
    frame(4);
    EXPECT_EQ(chip(24)->tileType, 0) << "broken after 3 s";
    EXPECT_TRUE(maker->monsterChipIds.empty());
    EXPECT_EQ(log.count("-- Fall Start --"), 1);
}

TEST_F(MonsterRulesTest, ADetonateMonsterExplodesWithTenTimesTheDamageOnTheAvatar) {
    monsterFloor(17);  // mytime 2, power 1
    placeAvatar(2, 3);
    frame();
    EXPECT_EQ(log.count("-- Explosion Start --"), 1);
    // 126 frames in all are 2.1 s, past mytime 2.
    frame(125);
    ASSERT_EQ(chip(24)->tileType, 0);
    EXPECT_EQ(log.count(" -- explosionMonster --"), 1);
    // Power 1 costs the avatar 10, while the blocks in the row below, columns 2 to 4, are each
    // marked with a damage of just 1.
    EXPECT_EQ(lifeLost(), 10);
    for (int n : {30, 31, 32}) {
        EXPECT_TRUE(chip(n)->isDoomed) << n;
        EXPECT_EQ(chip(n)->nextAttribute, 1) << n;
        EXPECT_EQ(chip(n)->damage, 1) << n;
    }
    EXPECT_FALSE(chip(17)->isDoomed) << "road is not destructible";
}

TEST_F(MonsterRulesTest, ACallTheFellowMonsterReservesAGhostWhereItStood) {
    monsterFloor(20);
    frame(3);
    // The ghost waits to join, above the cell the monster stood on, as a dashing (kind 1) ghost.
    const auto& reserved = GhostManager::getInstance()->reservedGhosts;
    ASSERT_EQ(reserved.size(), 1u);
    // The cell centre is at 976 - 3 * 106 = 658, so the ghost waits at 914.
    EXPECT_FLOAT_EQ(reserved[0]->getPositionY(), centre(3, 3).y + 256);
    EXPECT_EQ(reserved[0]->homingMode, Ghost::HomingDash);
    EXPECT_EQ(log.count("-- Call Start --"), 1);
}

TEST_F(MonsterRulesTest, ABindMonsterWatchesTheAvatarAndSurvivesItsOwnWeakHit) {
    monsterFloor(21);  // life 2, power 1, mytime 4
    placeAvatar(4, 3);
    frame();
    EXPECT_EQ(chip(24)->attackDirection, 0) << "the first frame binds before any side is known";
    EXPECT_EQ(log.count("-- Bind Start --"), 1);
    frame();
    EXPECT_EQ(chip(24)->attackDirection, 2);
    placeAvatar(2, 3);
    frame();
    EXPECT_EQ(chip(24)->attackDirection, 4);
    // Over 4 s have now passed, so the monster's own hit has fallen due. It takes life from 2 to
    // 1, and the entry is gone from the schedule without dooming the chip.
    frame(250);
    EXPECT_EQ(chip(24)->id, 66) << "power 1 below life 2: it stays";
    EXPECT_EQ(chip(24)->life, 1);
    EXPECT_FALSE(chip(24)->isDoomed);
    EXPECT_EQ(scheduled(24), 0);
}

TEST_F(MonsterRulesTest, AMineWaitsForTheAvatarThenBreaksItself) {
    monsterFloor(19);  // mytime 1.5
    frame(30);
    EXPECT_TRUE(maker->checkMineMonster(24));
    EXPECT_FALSE(chip(24)->isDoomed) << "silent until stepped on";
    // Stepping on the mine starts its clock: 92 frames are about 1.53 s against a mytime of 1.5.
    // The 30 frames before did not count towards it.
    maker->mineMonster(24);
    EXPECT_FALSE(maker->checkMineMonster(24));
    frame(92);
    EXPECT_EQ(chip(24)->tileType, 0);
}

TEST_F(MonsterRulesTest, TheAvatarsSideIsTakenInItsRowOnly) {
    monsterFloor(9);
    struct Case {
        int avatar;
        int side;
    };
    // 23 and 25 are the direct neighbours in row 3. Cell 22 is two columns away, 17 and 31 are
    // above and below, and -1 is no cell at all; these four give 0.
    for (const Case& c : {Case{23, 4}, Case{25, 2}, Case{22, 0}, Case{17, 0}, Case{31, 0}, Case{-1, 0}})
        EXPECT_EQ(maker->changeAttackDirection(24, c.avatar), c.side) << c.avatar;
}

}  // namespace
