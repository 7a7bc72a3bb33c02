// Taps carried out by the avatar on seeded floors: walking a route, the dig cycle through its swing and
// recover poses, picking an item up, and the refusals and releases of the tap lock.
#include "AvatarFixture.h"

#include <algorithm>

#include "engine/audio/AudioEngine.h"

namespace avatartest {
namespace {

// Serves the sound checks, where it matters that an id was played, not when or how often.
bool contains(const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

class AvatarActionTest : public AvatarTest {};

// The target is -1 because nothing is to be dug, and moveId is the cell index, row * 7 + column.
// The path 000 is three steps to the right, from column 1 to column 4.
TEST_F(AvatarActionTest, ATapOnARoadCellWalksTheRouteThere) {
    floor(topRow(filled(1, kRoad)), 1, 0);
    ASSERT_FALSE(avatar()->isInAir) << "landed on the ground row";
    ASSERT_TRUE(tap(4, 0));
    EXPECT_TRUE(avatar()->isMoving);
    EXPECT_TRUE(log.contains("targetId:-1 moveId:4 astarPath:000"));
    // Three steps of 0.2 s at the in-play speed (half): 0.3 s; the walk visits columns 2 and 3 on the way.
    std::vector<int> columns;
    // Notes a column when it differs from the last one noted, so a skipped or revisited cell would
    // show in the list. At 60 frames a second, 0.3 s is 18 frames.
    const int frames = frameUntil([&] {
        if (columns.empty() || columns.back() != avatar()->column) columns.push_back(avatar()->column);
        return !avatar()->isMoving;
    });
    EXPECT_NEAR(frames, 18, 2);
    EXPECT_EQ(columns, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(avatar()->column, 4);
    EXPECT_EQ(avatar()->row, 0);
    EXPECT_FLOAT_EQ(avatar()->getPositionX(), centre(4, 0).x);
    EXPECT_FALSE(maker->isTouchProcessing) << "the move finish releases the tap";
    EXPECT_EQ(log.count("-- Chara Step  --"), 3);
    // The idle pose is set some frames after the walk ends, so it gets time to settle before it is
    // checked.
    frame(10);
    EXPECT_EQ(avatar()->animState, 0) << "idle facing right";
    EXPECT_EQ(avatar()->cellIndex, 4);
    EXPECT_FALSE(avatar()->isInAir);

    // The way back checks the other side: the avatar turns left (3) and takes the left idle pose,
    // 10 instead of 0.
    ASSERT_TRUE(tap(2, 0));
    frameUntil([&] { return !avatar()->isMoving; });
    frame(5);
    EXPECT_EQ(avatar()->column, 2);
    EXPECT_EQ(avatar()->facing, 3);
    EXPECT_EQ(avatar()->animState, 10) << "idle facing left";
}

TEST_F(AvatarActionTest, TapsThatCannotBeCarriedOutReleaseTheLockOrChangeNothing) {
    // Column 5 of row 0 is walled off by a block at column 4.
    floor(topRow({kRoad, kRoad, kRoad, kRoad, kBlock, kRoad, kRoad}), 1, 0);
    EXPECT_FALSE(characters()->characterAction()) << "no tap in process";
    EXPECT_FALSE(tap(6, 0));
    EXPECT_TRUE(log.contains("--Cant through!!--"));
    EXPECT_FALSE(maker->isTouchProcessing);
    // Cell (6, 1) borders (6, 0), which lies behind the wall, and other ground blocks, so there is
    // nowhere to stand and dig from.
    EXPECT_FALSE(tap(6, 1)) << "a block with no reachable neighbour";
    EXPECT_TRUE(log.contains("--Cant Destroy!!--"));
    EXPECT_FALSE(maker->isTouchProcessing);

    ASSERT_TRUE(tap(3, 0));
    maker->isTouchProcessing = true;  // as a second tap's resolution would leave it
    // The refusal has to come before the move target is touched, or the running walk would lose
    // its end cell.
    EXPECT_FALSE(characters()->characterAction()) << "refused while walking";
    EXPECT_EQ(characters()->moveCellId, 3) << "the walk's end is kept";
    frameUntil([&] { return !busy(); });
    EXPECT_EQ(avatar()->column, 3);
}

TEST_F(AvatarActionTest, ATapOnTheAvatarsOwnCellStaysAndReleasesTheLock) {
    floor(topRow(filled(1, kRoad)), 2, 0);
    // Turned left beforehand, so that a tap which wrongly turned the avatar would show.
    avatar()->facing = 3;
    ASSERT_TRUE(tap(2, 0));
    EXPECT_TRUE(log.contains("** same position **"));
    EXPECT_FALSE(maker->isTouchProcessing);
    EXPECT_EQ(avatar()->facing, 3);
    // The avatar rests 3 units below the cell's centre, the same offset stand() uses.
    EXPECT_FLOAT_EQ(avatar()->getPositionY(), centre(2, 0).y - 3);
}

// The dig passes through a walk to the cell beside the block, a swing, the hit and a recover pose.
// The tap lock is held from the tap until the recover pose ends.
TEST_F(AvatarActionTest, DiggingSwingsThenHitsOnTheNextFrameAndRecovers) {
    floor(topRow({kRoad, kRoad, kBlock, kRoad, kRoad, kRoad, kRoad}), 0, 0, 10);
    // Empties the sound journal, so that sound 33 found later belongs to this dig.
    engine::AudioEngine::getInstance()->clearJournal();
    ASSERT_TRUE(tap(2, 0));
    EXPECT_TRUE(avatar()->isDigPending);
    // The block is cell 2, but the walk ends at cell 1 next to it, one step away.
    EXPECT_TRUE(log.contains("targetId:2 moveId:1 astarPath:0"));
    frameUntil([&] { return !avatar()->isMoving; });
    EXPECT_EQ(avatar()->column, 1);
    EXPECT_EQ(avatar()->digDirection, 1);
    EXPECT_EQ(chip(2)->tileType, 2) << "the block stands while the swing runs";
    EXPECT_EQ(weapon()->life, 10);
    EXPECT_FALSE(tap(3, 0)) << "taps are refused during the dig";

    // The weapon wears when the swing ends, and the recover pose begins with it. 0.07 s is a
    // little over 4 frames, so 6 leaves some slack.
    const int swing = frameUntil([&] { return weapon()->life == 9; });
    EXPECT_LE(swing, 6) << "0.07 s";
    EXPECT_TRUE(avatar()->isRecovering);
    EXPECT_FALSE(avatar()->isDigPending);
    EXPECT_TRUE(contains(FloorPackage::sounds(), 33));
    // The block is looked at one frame after the wear, as the hit is carried out by the map maker
    // and not by the avatar.
    frame();
    EXPECT_EQ(chip(2)->tileType, 0) << "the hit landed in the map maker's update";
    EXPECT_TRUE(maker->isTouchProcessing) << "the recover pose still runs";
    frameUntil([&] { return !maker->isTouchProcessing; });
    EXPECT_FALSE(avatar()->isRecovering);
    EXPECT_FALSE(avatar()->isDead);
    EXPECT_EQ(avatar()->appliedAnimState, 25) << "the recover pose after a sideways swing";
    EXPECT_EQ(avatar()->currentBodyAnime, 10) << "the hit's recover animation";
    // The recover pose is still the applied one when the lock is released; the idle pose takes
    // over within the next two frames.
    frame(2);
    EXPECT_EQ(avatar()->animState, 0) << "idle again";
    EXPECT_EQ(avatar()->currentBodyAnime, 0);
}

// No walk is needed here, so facing and dig direction are set by the tap itself. Directions are 1
// right, 2 down and 3 left.
TEST_F(AvatarActionTest, ABlockBesideTheAvatarIsDugWhereItStands) {
    floor(topRow({kRoad, kRoad, kBlock, kRoad, kRoad, kRoad, kRoad}), 3, 0);
    ASSERT_TRUE(tap(2, 0));
    EXPECT_EQ(avatar()->facing, 3) << "turned toward the block on its left";
    EXPECT_EQ(avatar()->digDirection, 3);
    frame();
    EXPECT_EQ(avatar()->animState, 20) << "swinging left";
    frameUntil([&] { return !maker->isTouchProcessing; });
    EXPECT_EQ(chip(2)->tileType, 0);
    EXPECT_EQ(weapon()->life, 9);
    // Below the avatar: a downward swing.
    ASSERT_TRUE(tap(3, 1));
    // Digging down leaves the facing alone, which is why the swing pose below is the left-facing
    // one.
    EXPECT_EQ(avatar()->digDirection, 2);
    frame();
    EXPECT_EQ(avatar()->animState, 24) << "swinging down, facing left";
    frameUntil([&] { return avatar()->isRecovering; });
    frame();
    EXPECT_EQ(avatar()->animState, 30) << "recovering from a downward swing";
    frameUntil([&] { return !maker->isTouchProcessing; });
}

// A miss still runs the whole swing and recover, and releases the lock at the end, but it costs no
// life and plays its own sound and animation.
TEST_F(AvatarActionTest, SwingsThatCannotDigMissWithoutWear) {
    struct Case {
        const char* name;
        int gid;
        bool doom;
    };
    for (const Case& c :
         std::vector<Case>{{"magic-only rock", kRock, false}, {"a block already doomed", kBlock, true}}) {
        SCOPED_TRACE(c.name);
        floor(topRow({kRoad, c.gid, kRoad, kRoad, kRoad, kRoad, kRoad}), 0, 0, 5);
        // Set after floor(), which builds the chips anew for each case.
        if (c.doom) chip(1)->isDoomed = true;
        engine::AudioEngine::getInstance()->clearJournal();
        ASSERT_TRUE(tap(1, 0));
        frameUntil([&] { return !maker->isTouchProcessing; });
        EXPECT_EQ(weapon()->life, 5);
        EXPECT_TRUE(contains(FloorPackage::sounds(), 64)) << "the miss sound";
        EXPECT_FALSE(avatar()->isDigHit);
        EXPECT_EQ(avatar()->currentBodyAnime, 12) << "the failing recover animation";
        // The next floor() replaces the Box2D world, so the avatar and the chips must leave the
        // old one first. TearDown does this once per test, not between cases.
        characters()->avatar->removeFromParent();
        MapMaker::getInstance()->resetForTesting();
    }
}

// With life 1 the swing brings the weapon to 0 yet still breaks the block. Death is decided when
// the recover pose ends, so the checks in between expect a living avatar.
TEST_F(AvatarActionTest, TheLastLifeStillDigsAndTheAvatarDiesWhenItsRecoverEnds) {
    floor(topRow({kRoad, kBlock, kBlock, kRoad, kRoad, kRoad, kRoad}), 0, 0, 1);
    ASSERT_TRUE(tap(1, 0));
    frameUntil([&] { return weapon()->life == 0; });
    EXPECT_FALSE(avatar()->isDead) << "not before the recover pose ends";
    EXPECT_FALSE(characters()->checkCharacterDie());
    frame();
    EXPECT_EQ(chip(1)->tileType, 0) << "the last swing hits";
    frameUntil([&] { return !maker->isTouchProcessing; });
    EXPECT_TRUE(characters()->checkCharacterDie());

    // A swing with nothing left misses.
    characters()->procReborn(0);
    engine::AudioEngine::getInstance()->clearJournal();
    // Cell 1 was dug out above, so the avatar can walk there and swing at cell 2, which stays a
    // block.
    ASSERT_TRUE(tap(2, 0));
    frameUntil([&] { return !maker->isTouchProcessing; });
    EXPECT_EQ(chip(2)->tileType, 2);
    EXPECT_TRUE(contains(FloorPackage::sounds(), 64));
}

// An item is fetched from the neighbouring cell: the avatar stops at column 2 and the item in
// column 3 is then hit like a block, but the weapon's life stays at 7.
TEST_F(AvatarActionTest, AnItemIsPickedUpOnArrivalWithoutWear) {
    floor(topRow({kRoad, kRoad, kRoad, kTreasure, kRoad, kRoad, kRoad}), 0, 0, 7);
    ASSERT_TRUE(tap(3, 0));
    EXPECT_TRUE(avatar()->isItemPending);
    EXPECT_FALSE(avatar()->isDigPending);
    frameUntil([&] { return !maker->isTouchProcessing; });
    EXPECT_EQ(avatar()->column, 2);
    EXPECT_FALSE(avatar()->isItemPending);
    EXPECT_TRUE(log.contains("-- Chara ItemGet Finish --"));
    frame();
    EXPECT_EQ(chip(3)->tileType, 0) << "the item's cell is hit";
    EXPECT_EQ(weapon()->life, 7);
    // The treasure box's guide (2) opens after 0.125 s.
    EXPECT_TRUE(GameManager::getInstance()->firstActionRequests.empty());
    // 0.125 s is 7.5 frames, so the guide request is there after nine more frames.
    frame(9);
    EXPECT_EQ(GameManager::getInstance()->firstActionRequests, (std::vector<int>{2}));
}

TEST_F(AvatarActionTest, AFallingChipInTheWayCancelsTheWalkWhereTheAvatarStands) {
    floor(topRow({kRoad, kRoad, kRoad, kRoad, kRoad, kRoad, kRoad}), 0, 0);
    ASSERT_TRUE(tap(5, 0));
    // Acting at column 2 leaves one free cell before the chip, so the walk should stop at column
    // 3, on the cell's centre and not between cells.
    frameUntil([&] { return avatar()->column == 2; });
    // A chip comes down into column 4 while the avatar walks toward it.
    maker->dynamicChipIds.push_back(4);
    frameUntil([&] { return !avatar()->isMoving; });
    EXPECT_TRUE(log.contains("--  Step Cancel --"));
    EXPECT_EQ(avatar()->column, 3) << "stopped before the chip";
    EXPECT_FALSE(maker->isTouchProcessing);
    EXPECT_FLOAT_EQ(avatar()->getPositionX(), centre(3, 0).x);
}

// The guard is timed while the walk runs. If cancelling the walk stopped everything running on the
// avatar, the timer would stop too and the guard would stay on.
TEST_F(AvatarActionTest, ACancelledWalkLeavesTheBuffTimersRunning) {
    floor(topRow(), 0, 0);
    characters()->magicDoping(5, 0, 0.5f, 0.0f);
    ASSERT_TRUE(tap(5, 0));
    frameUntil([&] { return avatar()->column == 2; });
    maker->dynamicChipIds.push_back(4);
    frameUntil([&] { return !avatar()->isMoving; });
    ASSERT_TRUE(log.contains("--  Step Cancel --"));
    // The guard must still be on at this point, or its end below would prove nothing about the
    // cancel.
    ASSERT_TRUE(weapon()->isGuarded);
    frame(30);
    EXPECT_FALSE(weapon()->isGuarded) << "the life guard still ends on time";
}

}  // namespace
}  // namespace avatartest
