#include <gtest/gtest.h>

#include <vector>

#include "dungeon/run/GameTimer.h"
#include "dungeon/run/ProgressBar.h"

namespace {

TEST(ProgressBarTest, CountsOnlyNewDepthAndStopsAtAHundred) {
    ProgressBar bar;
    bar.initProgressBar(nullptr);
    // 384 points above the first chip to 384 below the last: 1000 points, 10 per percent.
    bar.setProgressBarUpdateData(engine::Vec2(56, 1384), engine::Vec2(56, -384));
    EXPECT_FLOAT_EQ(bar.stepDistance, 10.0f);
    struct Step {
        float avatarY;
        int progress;
    };
    const std::vector<Step> steps = {
        {1200, 0},  // above the start line: nothing
        {995, 0},   // 5 down
        {985, 1},   // 15 down: one percent, 5 carried
        {1100, 1},  // climbing never lowers it
        {985, 1},   // back down to the lowest point so far: nothing new
        {975, 2},   // 10 new points
        {974, 2},  {-5000, 100}, {-9000, 100},
    };
    for (const Step& s : steps) {
        bar.updateProgressBar(s.avatarY);
        EXPECT_EQ(bar.getProgress(), s.progress) << s.avatarY;
    }
    // Once full, the bar no longer follows the avatar.
    bar.updateProgressBar(-100);
    EXPECT_FLOAT_EQ(bar.currentY, -5000.0f);
}

TEST(GameTimerTest, OnlyRunsWhenStartedAndReportsHundredths) {
    GameTimer* timer = GameTimer::getInstance();
    timer->init();
    timer->updateTimer(1.0f);
    EXPECT_FLOAT_EQ(timer->getTotalTime(), 0.0f);
    timer->setEndTime(90.0f);
    timer->start();
    timer->updateTimer(0.5f);
    timer->updateTimer(0.25f);
    EXPECT_FLOAT_EQ(timer->getTotalTime(), 0.75f);
    EXPECT_FALSE(timer->checkGameTimer());
    EXPECT_EQ(timer->getTimeLimitMilliSeconds(), 8925);
    EXPECT_EQ(timer->getTimeLimitSecond(), 89);
    EXPECT_EQ(timer->getTimeLimitMinutes(), 0);
    timer->stop();
    timer->updateTimer(100.0f);
    EXPECT_FLOAT_EQ(timer->getTotalTime(), 0.75f);
    timer->setTotalTime(90.0f);
    EXPECT_TRUE(timer->checkGameTimer());
    timer->reset();
    EXPECT_FLOAT_EQ(timer->getTotalTime(), 0.0f);
    timer->init();
    EXPECT_FALSE(timer->getIsRunning());
}

}  // namespace
