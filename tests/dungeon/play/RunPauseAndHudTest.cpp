#include "dungeon/play/RunFixture.h"

namespace runtest {
namespace {

TEST_F(RunTest, BackgroundingPausesAPlayingRunOnlyAndTheHudWaitsWhilePaused) {
    enter(avatartest::topRow(), 3, 0, 20);
    // Before the first touch the run is not paused by going to the background.
    background();
    EXPECT_EQ(game()->getGameState(), GameManager::StateWaiting);
    startPlay();
    background();
    EXPECT_EQ(game()->getGameState(), GameManager::StatePaused);
    EXPECT_TRUE(gameLayer()->isPaused());
    EXPECT_FALSE(hud()->isActive);
    // The pause menu over the run takes the finger meant for the pause button; the HUD's frame step
    // still runs.
    tapCoveredButton(hud()->getControlBar(), 0);
    EXPECT_EQ(game()->getGameState(), GameManager::StatePaused);
    record()->gameGold = 33;
    driver().step();
    EXPECT_EQ(textOf(hud()->getHeader(), PartBMFont, 2), "33");
    // A second pause changes nothing; resuming returns to play.
    game()->setIsPause(true);
    EXPECT_EQ(game()->getGameState(), GameManager::StatePaused);
    game()->setIsPause(false);
    EXPECT_EQ(game()->getGameState(), GameManager::StatePlaying);
    EXPECT_FALSE(gameLayer()->isPaused());
    EXPECT_TRUE(hud()->isActive);
    // Now the pause button pauses, as the background did, once the menu has faded out.
    ASSERT_TRUE(waitUntil([this] { return driver().findAllByType("PauseLayer").empty(); }));
    tapButton(hud()->getControlBar(), 0);
    EXPECT_EQ(game()->getGameState(), GameManager::StatePaused);
    game()->pushPause();
    EXPECT_EQ(game()->getGameState(), GameManager::StatePlaying);
}

TEST_F(RunTest, DuringTheEarlyTutorialThePauseButtonIsCoveredAndOffAndNothingPauses) {
    setInfo({{"tutorial_step", 3}});
    enter(avatartest::topRow(), 3, 0, 20);
    startPlay();
    EXPECT_TRUE(shown(hud()->getControlBar(), PartImage, 0));
    driver().clearLog();
    tapButton(hud()->getControlBar(), 0);
    EXPECT_EQ(logCount("-- header Button_2 --"), 0);
    background();
    game()->httpErrorProc();
    EXPECT_EQ(game()->getGameState(), GameManager::StatePlaying);
}

TEST_F(RunTest, ServerErrorsPauseTheRunOncePerRun) {
    enter(avatartest::topRow(), 3, 0, 20);
    startPlay();
    game()->httpErrorProc();
    EXPECT_EQ(game()->getGameState(), GameManager::StatePaused);
    game()->setIsPause(false);
    game()->httpErrorProc();
    EXPECT_EQ(game()->getGameState(), GameManager::StatePlaying);
}

TEST_F(RunTest, TheHeaderShowsTheRunsCountsLifeAndManaAndBumpsOnChanges) {
    enter(avatartest::topRow(), 3, 0, 11);
    startPlay();
    BaseUI* header = hud()->getHeader();
    BaseUI* bar = hud()->getControlBar();
    EXPECT_EQ(textOf(header, PartBMFont, 3), "11");
    EXPECT_EQ(textOf(header, PartBMFont, 4), "11");
    EXPECT_EQ(animeOf(header, GameHeaderFooter::kLifeRow), 0);
    const Guardian* guardian = GuardianManager::getInstance()->guardian;
    const std::string mana = std::to_string(guardian->mana) + "/" + std::to_string(guardian->maxMana);
    EXPECT_EQ(textOf(bar, PartBMFont, 0), mana);
    EXPECT_EQ(textOf(bar, PartBMFont, 10), "0%");

    // Two capsules in one frame bump the capsule row once and show the total.
    record()->animalCapsuleRares.push_back(1);
    record()->plantCapsuleRares.push_back(2);
    record()->treasureBoxRares.push_back(1);
    driver().step();
    EXPECT_EQ(textOf(header, PartBMFont, 0), "2");
    EXPECT_EQ(textOf(header, PartBMFont, 1), "1");
    EXPECT_EQ(textOf(header, PartBMFont, 2), "0");
    EXPECT_EQ(animeOf(header, GameHeaderFooter::kCapsuleRow), 1);
    EXPECT_EQ(animeOf(header, GameHeaderFooter::kCapsuleRow + 1), 1);
    EXPECT_EQ(animeOf(header, GameHeaderFooter::kCapsuleRow + 2), 0);

    // Ten or less is the low-life look.
    avatar()->getWeapon()->life = 10;
    driver().step();
    EXPECT_EQ(textOf(header, PartBMFont, 3), "10");
    EXPECT_EQ(animeOf(header, GameHeaderFooter::kLifeRow), 2);
    avatar()->getWeapon()->life = 11;
    driver().step();
    EXPECT_EQ(animeOf(header, GameHeaderFooter::kLifeRow), 0);
    // A hit plays the damage look once.
    avatar()->isDamaged = true;
    driver().step();
    EXPECT_EQ(animeOf(header, GameHeaderFooter::kLifeRow), 1);
    EXPECT_FALSE(avatar()->isDamaged);
    EXPECT_EQ(hud()->getLifeState(), GameHeaderFooter::LifeDamage);
}

TEST_F(RunTest, TheCameraFollowsTheAvatarDownAndStopsForTheLastFiveRows) {
    // A shaft down column 3 onto the floor's bottom row: the avatar falls from its start.
    std::vector<int> gids = floortest::filled(12, kBlock);
    for (int row = 0; row < 11; ++row) gids[static_cast<size_t>(7 * row + 3)] = kRoad;
    enter(gids, 3, 0, 20);
    ASSERT_TRUE(driver().runUntil([] { return avatar()->row >= 10; }, 600));
    driver().step(30);
    EXPECT_FALSE(game()->getIsFollow());
    const float layerY = gameLayer()->getPositionY();
    EXPECT_GT(layerY, 0.0f);
    // The follow stopped at row 7, before the avatar reached the bottom: the view stays where it was.
    EXPECT_LT(layerY, 461.0f - avatar()->getPositionY());
    driver().step(60);
    EXPECT_FLOAT_EQ(gameLayer()->getPositionY(), layerY);
}

TEST_F(RunTest, SwipesAndASecondFingerDoNotReachTheMap) {
    enter(avatartest::topRow(), 3, 0, 20);
    startPlay();
    driver().clearLog();
    const engine::Vec2 from(375, 700);
    const engine::Vec2 moves[] = {{151, 0}, {-151, 0}, {0, 151}, {0, -151}};
    for (const engine::Vec2& m : moves) driver().drag(from, from + m, 2);
    for (const char* line : {"Swipe RIGHT.", "Swipe LEFT.", "Swipe UP.", "Swipe DOWN."})
        EXPECT_EQ(logCount(line), 1) << line;
    EXPECT_EQ(logCount("***** TAP ENDED *****"), 0);
    // A second finger while the first is down gets no tap of its own.
    driver().clearLog();
    driver().press(from, 0);
    driver().press(from + engine::Vec2(0, -300), 1);
    driver().release(from + engine::Vec2(0, -300), 1);
    driver().release(from, 0);
    EXPECT_EQ(logCount("***** TAP BEGAN *****"), 1);
    EXPECT_EQ(logCount("***** TAP ENDED *****"), 1);
    // A long press becomes a long tap.
    driver().clearLog();
    driver().press(from);
    driver().step(40);
    driver().release(from);
    EXPECT_EQ(logCount("***** LONG TAP BEGAN *****"), 1);
    EXPECT_EQ(logCount("***** LONG TAP ENDED *****"), 1);
}

}  // namespace
}  // namespace runtest
