/*
 * Plays simulated touches through the engine's driver and checks which gesture callbacks follow,
 * and in what order. The fixture registers one listener with the global event dispatcher; its
 * callbacks append words to a shared journal, and the two that mark a beginning also note the
 * driver's time. Each test presses, moves, releases or cancels, then compares the whole journal,
 * so an extra callback fails it as surely as a missing one. The last test reads the settings
 * instead and calls a clone's callback directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dungeon/run/EventListenerGesture.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/Touch.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Driver.h"

namespace {

using engine::Vec2;

// The dungeon's listener (0.5 s long tap, 150-point swipe) at its fixed priority, every gesture journaled.
class GestureListenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        driver.runScene(engine::Scene::create());
        driver.step();
        // Both thresholds differ from the defaults of 0.1 s and 10 points that the last test reads
        // from a fresh listener, so a setter that did nothing would show up.
        listener = EventListenerGesture::create();
        listener->setLongTapThreshouldSeconds(0.5f);
        listener->setSwipeThreshouldDistance(150.0f);
        listener->onTapBegan = [this](engine::Touch*) {
            journal.push_back("began");
            beganAt = driver.getTime();
        };
        listener->onTap = [this](engine::Touch*) { journal.push_back("tap"); };
        listener->onLongTapBegan = [this](engine::Touch*) {
            journal.push_back("long began");
            longAt = driver.getTime();
        };
        listener->onLongTapEnded = [this](engine::Touch*) { journal.push_back("long ended"); };
        listener->onSwipe = [this](EventListenerGesture::SwipeDirection d) {
            journal.push_back("swipe " + std::to_string(static_cast<int>(d)));
        };
        engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 2);
    }
    // The dispatcher is reached through a singleton and the callbacks capture this fixture, so a
    // listener left registered could call into a destroyed test.
    void TearDown() override {
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
    }

    engine::testing::Driver driver;
    EventListenerGesture* listener = nullptr;
    std::vector<std::string> journal;
    // -1 means not seen yet; the long-tap test waits for longAt to reach 0 or more.
    double beganAt = -1, longAt = -1;
};

TEST_F(GestureListenerTest, MovesBecomeSwipesPastTheThresholdAfterTruncation) {
    struct Case {
        const char* what;
        Vec2 delta;
        std::vector<std::string> expected;
    };
    const Vec2 start(375, 600);
    const Case cases[] = {
        {"right 151", {151, 0}, {"began", "swipe 4"}},
        {"left 151", {-151, 0}, {"began", "swipe 3"}},
        {"up 151", {0, 151}, {"began", "swipe 1"}},
        {"down 151", {0, -151}, {"began", "swipe 2"}},
        {"a tie of 160 each way is horizontal", {160, 160}, {"began", "swipe 4"}},
        {"150.9 down truncates to 150: a tap", {0, -150.9f}, {"began", "tap"}},
        {"exactly 150 right: a tap", {150, 0}, {"began", "tap"}},
        {"a little wobble: a tap", {12, -9}, {"began", "tap"}},
    };
    // Distance counts from the press, not from the last move: in the "exactly 150 right" case the
    // second move lies 300 points from the first but only 150 from the start, and the touch stays
    // a tap.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One listener and one journal serve all the cases, so each must start from an empty
        // journal.
        journal.clear();
        driver.press(start);
        driver.move(start + c.delta);
        // Later moves of a decided touch change nothing.
        driver.move(start - c.delta);
        driver.release(start - c.delta);
        EXPECT_EQ(journal, c.expected);
        EXPECT_FALSE(listener->getIsInTouch());
    }
}

TEST_F(GestureListenerTest, ALongTapBeginsAtTheFirstTimerStepAfterItsThreshold) {
    driver.press(Vec2(200, 300));
    // An assertion that stops the test, because with longAt still at -1 the difference below would
    // mean nothing.
    ASSERT_TRUE(driver.runUntil([this] { return longAt >= 0; }, 120));
    const double held = longAt - beganAt;
    // Strictly more than 0.5 s, and no later than one timer interval (plus the frame it lands in).
    EXPECT_GT(held, 0.5);
    EXPECT_LE(held, 0.5 + EventListenerGesture::kTimerInterval + 1.0 / 60 + 1e-6);
    // A move after the long tap is no swipe; the release ends the long tap, not a tap.
    driver.move(Vec2(200 + 400, 300));
    driver.release(Vec2(600, 300));
    EXPECT_EQ(journal, (std::vector<std::string>{"began", "long began", "long ended"}));
}

TEST_F(GestureListenerTest, AQuickReleaseIsATapAndASwipeEndsWithoutOne) {
    driver.press(Vec2(100, 100));
    driver.step(20);  // a third of a second: still undecided
    driver.release(Vec2(100, 100));
    // 300 points up in several moves, twice the threshold, must still give a single swipe.
    driver.drag(Vec2(100, 100), Vec2(100, 400), 4);
    // A full second of steps, twice the long-tap time, lets a timer left running by either touch
    // betray itself in the journal.
    driver.step(60);
    EXPECT_EQ(journal, (std::vector<std::string>{"began", "tap", "began", "swipe 1"}));
}

TEST_F(GestureListenerTest, ASecondFingerIsIgnoredAndLeavesTheFirstAlone) {
    driver.press(Vec2(100, 100), 0);
    driver.press(Vec2(500, 900), 1);
    // This move of 500 points down would be a swipe if the second finger counted.
    driver.move(Vec2(500, 400), 1);
    driver.release(Vec2(500, 400), 1);
    EXPECT_TRUE(listener->getIsInTouch());
    driver.release(Vec2(100, 100), 0);
    EXPECT_EQ(journal, (std::vector<std::string>{"began", "tap"}));
}

TEST_F(GestureListenerTest, ACancelledTouchGivesNothingAndTheNextStartsUndecided) {
    driver.press(Vec2(100, 100));
    driver.step(40);  // past the long-tap threshold: the long tap began
    driver.cancel();
    driver.step(10);
    driver.press(Vec2(300, 300));
    driver.release(Vec2(300, 300));
    // No "long ended" follows the cancel, and the second touch ends in "tap", so the long-tap
    // state did not carry over.
    EXPECT_EQ(journal, (std::vector<std::string>{"began", "long began", "began", "tap"}));
}

TEST_F(GestureListenerTest, ThresholdsOfZeroOrLessAreIgnoredAndCopiesKeepThem) {
    for (float bad : {0.0f, -1.0f}) {
        listener->setLongTapThreshouldSeconds(bad);
        listener->setSwipeThreshouldDistance(bad);
    }
    EXPECT_FLOAT_EQ(listener->getLongTapThreshouldSeconds(), 0.5f);
    EXPECT_FLOAT_EQ(listener->getSwipeThreshouldDistance(), 150.0f);
    // The clone carries the same callbacks, still bound to this fixture, so calling its onSwipe
    // writes to the journal here.
    engine::RefPtr<EventListenerGesture> copy(listener->clone());
    EXPECT_FLOAT_EQ(copy->getLongTapThreshouldSeconds(), 0.5f);
    EXPECT_FLOAT_EQ(copy->getSwipeThreshouldDistance(), 150.0f);
    ASSERT_TRUE(copy->onSwipe);
    copy->onSwipe(EventListenerGesture::SwipeDown);
    EXPECT_EQ(journal, (std::vector<std::string>{"swipe 2"}));
    // A fresh listener has the defaults.
    EventListenerGesture* fresh = EventListenerGesture::create();
    EXPECT_FLOAT_EQ(fresh->getLongTapThreshouldSeconds(), 0.1f);
    EXPECT_FLOAT_EQ(fresh->getSwipeThreshouldDistance(), 10.0f);
}

}  // namespace
