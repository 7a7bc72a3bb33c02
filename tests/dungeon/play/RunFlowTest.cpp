#include "dungeon/play/RunFixture.h"
#include "startup/FirstActionLayer.h"

namespace runtest {
namespace {

TEST_F(RunTest, FromTheFirstTouchThroughTheGoalToTheResultScene) {
    enter(goalFloor(), 3, 0, 20);
    EXPECT_EQ(game()->getGameState(), GameManager::StateWaiting);
    EXPECT_EQ(avatar()->row, 0);
    EXPECT_EQ(avatar()->column, 3);
    EXPECT_FALSE(hud()->isActive);
    const int musicBefore = musicPlays();

    // The first touch starts the count-down only; the map does not see it.
    tapChip(3, 1);
    EXPECT_EQ(game()->getGameState(), GameManager::StateWaiting);
    EXPECT_TRUE(game()->getIsGameStart());
    driver().step(60);
    EXPECT_EQ(game()->getGameState(), GameManager::StateWaiting);
    EXPECT_EQ(avatar()->getWeapon()->life, 20);
    ASSERT_TRUE(runUntilState(GameManager::StatePlaying, 80));
    EXPECT_TRUE(hud()->isActive);
    EXPECT_EQ(musicPlays(), musicBefore + 1);
    const auto& journal = engine::AudioEngine::getInstance()->getJournal();
    EXPECT_EQ(journal.back().path, Kob_SoundManager::getMusicPath(kBackGroundId + GameManager::kMusicBase));

    // The goal block below: one swing breaks the floor's goal and the closing sequence runs.
    tapChip(3, 1);
    ASSERT_TRUE(runUntilState(GameManager::StateRunOver, 300));
    EXPECT_FALSE(hud()->getControlBar()->isVisible());
    EXPECT_EQ(hud()->getHeaderMode(), GameHeaderFooter::HeaderRunOver);
    ASSERT_TRUE(runUntilState(GameManager::StateResult, 1500));
    EXPECT_EQ(record()->gameResultType, 0);
    EXPECT_EQ(record()->gameProgress, 100);
    ASSERT_TRUE(waitUntil([] { return currentId() == GameManager::kResultScene; }));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(countOf("GetQuestResult"), 1);
    EXPECT_EQ(countOf("GiveUpQuest"), 0);
}

TEST_F(RunTest, ADeathWaitsOnTheContinueOfferAndGivingUpLeavesForGameOver) {
    enter(avatartest::topRow(), 3, 0, 1);
    startPlay();
    EXPECT_EQ(avatar()->getWeapon()->life, 1);
    tapChip(3, 1);
    ASSERT_TRUE(runUntilState(GameManager::StateDead, 600));
    EXPECT_EQ(avatar()->getWeapon()->life, 0);
    EXPECT_TRUE(gameLayer()->isPaused());
    EXPECT_FALSE(hud()->isActive);
    driver().step(30);
    EXPECT_EQ(game()->getGameState(), GameManager::StateDead);
    // A pause request while dead is dropped.
    game()->setIsPause(true);
    EXPECT_EQ(game()->getGameState(), GameManager::StateDead);

    game()->giveUp();
    ASSERT_TRUE(waitUntil([] { return currentId() == GameManager::kGameOverScene; }));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(countOf("SendContinueResult"), 1);
    EXPECT_EQ(countOf("GiveUpQuest"), 1);
    EXPECT_EQ(countOf("GetQuestResult"), 0);
}

TEST_F(RunTest, AContinueRestoresTheLifeAndResumesPlayWithTheAvatarsContinueAction) {
    enter(avatartest::topRow(), 3, 0, 1);
    startPlay();
    tapChip(3, 1);
    ASSERT_TRUE(runUntilState(GameManager::StateDead, 600));
    game()->resurrect(15, 1, 0);
    EXPECT_EQ(game()->getGameState(), GameManager::StatePlaying);
    EXPECT_FALSE(gameLayer()->isPaused());
    EXPECT_TRUE(hud()->isActive);
    // Restored, held to the pickaxe's maximum.
    EXPECT_EQ(avatar()->getWeapon()->life, avatar()->getWeapon()->maxLife);
    EXPECT_GT(avatar()->getWeapon()->life, 0);
    EXPECT_FALSE(avatar()->isDead);
    // A second continue outcome is ignored: the offer has been answered.
    game()->giveUp();
    driver().step(40);
    EXPECT_EQ(currentId(), 7);
    // Play goes on: the pickaxe's one restored swing digs the next block, and the empty pickaxe opens
    // the offer again.
    driver().step(120);
    ASSERT_EQ(game()->getGameState(), GameManager::StatePlaying);
    tapChip(3, avatar()->row + 1);
    ASSERT_TRUE(runUntilState(GameManager::StateDead, 600));
    EXPECT_EQ(avatar()->getWeapon()->life, 0);
    EXPECT_TRUE(gameLayer()->isPaused());
}

// The run's frame moves the avatar before the map: the map's step sees where the avatar is in the same
// frame. With a light around the avatar the fog is redrawn each frame from the avatar's cell, so the cell
// below the avatar is lit in every frame of the way down, the frame it arrives included.
TEST_F(RunTest, EachFrameTheMapFollowsTheAvatarsMoveOfThatFrame) {
    enter(avatartest::topRow(floortest::filled(1, kRoad), 6), 3, 0, 20);
    startPlay();
    avatar()->light(0, 100.0f, 1.0f);
    driver().step();
    constexpr int kLit = 4;
    int rowsSeen = 0;
    for (int dig = 0; dig < 3; ++dig) {
        ASSERT_TRUE(driver().runUntil([] { return !avatar()->isMoving && !avatar()->isDigPending; }, 300));
        const int from = avatar()->row;
        tapChip(3, from + 1);
        for (int frame = 0; frame < 300 && avatar()->row == from; ++frame) {
            driver().step();
            const int row = avatar()->row;
            if (row + 1 >= MapMaker::getInstance()->rowCount) break;
            EXPECT_EQ(MapMaker::getInstance()->mapFilters[static_cast<size_t>(7 * (row + 1) + 3)]->hideLevel,
                      kLit)
                << "below the avatar at row " << row << ", frame " << frame;
        }
        rowsSeen += avatar()->row != from ? 1 : 0;
    }
    EXPECT_EQ(rowsSeen, 3) << "the avatar went down three rows";
}

TEST_F(RunTest, TheFirstWinOfAStageOneFloorShowsItsGuideBeforeTheResult) {
    StageManager::getInstance()->selectStage = 1;
    TutorialManager::getInstance()->setIsFirstAction(20, false);
    enter(goalFloor(), 3, 0, 20);
    startPlay();
    tapChip(3, 1);
    ASSERT_TRUE(runUntilState(GameManager::StateGuide, 1500));
    EXPECT_EQ(TutorialManager::getInstance()->getStep(), 10);
    FirstActionLayer* guide = game()->getFirstActionLayer();
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(currentId(), 7);
    driver().step(30);
    tapButton(guide->getLayout(), 0);
    EXPECT_TRUE(TutorialManager::getInstance()->getFirstAction(20));
    // Closed, the next closing-phase frame finds the guide done and asks for the result, once.
    ASSERT_TRUE(runUntilState(GameManager::StateResult, 300));
    ASSERT_TRUE(waitUntil([] { return currentId() == GameManager::kResultScene; }));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(countOf("GetQuestResult"), 1);
    EXPECT_EQ(countOf("SendTutorial"), 1);
}

TEST_F(RunTest, TheGameStartGuideTakesTwoTouchesAndLeadsStraightIntoPlayWithTheFloorsMusic) {
    TutorialManager::getInstance()->setIsFirstAction(GameManager::kGameStartGuide, false);
    TutorialManager::getInstance()->setIsFirstAction(GameManager::kGameStartSecondGuide, false);
    enter(avatartest::topRow(), 3, 0, 20);
    tapChip(3, 1);
    EXPECT_EQ(game()->getGameState(), GameManager::StateGuide);
    EXPECT_TRUE(gameLayer()->isPaused());
    FirstActionLayer* guide = game()->getFirstActionLayer();
    ASSERT_NE(guide, nullptr);
    ASSERT_NE(button(guide->getLayout(), 0), nullptr);
    driver().step(30);
    // The first touch turns the page to the second guide and marks the first done.
    tapButton(guide->getLayout(), 0);
    EXPECT_TRUE(TutorialManager::getInstance()->getFirstAction(GameManager::kGameStartGuide));
    EXPECT_FALSE(TutorialManager::getInstance()->getFirstAction(GameManager::kGameStartSecondGuide));
    EXPECT_EQ(game()->getGameState(), GameManager::StateGuide);
    driver().step(30);
    // The second closes it; play starts at once, without a count-down, and with the floor's music.
    const int musicBefore = musicPlays();
    tapButton(guide->getLayout(), 0);
    EXPECT_TRUE(TutorialManager::getInstance()->getFirstAction(GameManager::kGameStartSecondGuide));
    ASSERT_TRUE(runUntilState(GameManager::StatePlaying, 120));
    EXPECT_FALSE(gameLayer()->isPaused());
    EXPECT_TRUE(hud()->isActive);
    EXPECT_EQ(musicPlays(), musicBefore + 1);
    EXPECT_EQ(engine::AudioEngine::getInstance()->getJournal().back().path,
              Kob_SoundManager::getMusicPath(kBackGroundId + GameManager::kMusicBase));
    // Once the guide has gone, the next tap goes to the map: the avatar digs the block below.
    ASSERT_TRUE(driver().runUntil([this] { return driver().findFirst<FirstActionLayer>() == nullptr; }, 120));
    tapChip(3, 1);
    // The avatar swung at it: the pickaxe wore by one.
    ASSERT_TRUE(driver().runUntil([] { return avatar()->getWeapon()->life == 19; }, 300));
}

}  // namespace
}  // namespace runtest
