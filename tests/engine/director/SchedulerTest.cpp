#include "engine/director/Scheduler.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/actions/ActionInstant.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/director/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Driver.h"

using namespace engine;

namespace {

// A node whose update writes its name into a journal.
class Stepper : public Node {
public:
    static Stepper* create(const std::string& name, std::vector<std::string>* journal) {
        auto* node = createAutoreleased<Stepper>();
        node->setName(name);
        node->journal = journal;
        return node;
    }
    void update(float) override {
        journal->push_back(getName());
        if (onUpdate) onUpdate();
    }
    std::vector<std::string>* journal = nullptr;
    std::function<void()> onUpdate;
};

class SchedulerTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = Scene::create();
        driver.runScene(scene);
        driver.step();
    }
    // Frames (1-based, counted from the call) at which `fires` grew.
    std::vector<int> framesOfCalls(int& fires, int frames) {
        std::vector<int> at;
        for (int frame = 1; frame <= frames; ++frame) {
            int before = fires;
            driver.step();
            for (int i = before; i < fires; ++i) at.push_back(frame);
        }
        return at;
    }

    engine::testing::Driver driver;
    Scene* scene = nullptr;
    std::vector<std::string> journal;
};

}  // namespace

TEST_F(SchedulerTest, UpdatesRunByPriorityThenRegistrationAndSkipPausedNodes) {
    // The dungeon's order: game layer, UI layer, scene, all at priority 0, registered in that order.
    Stepper* game = Stepper::create("game", &journal);
    Stepper* ui = Stepper::create("ui", &journal);
    Stepper* host = Stepper::create("scene", &journal);
    Stepper* early = Stepper::create("early", &journal);
    Stepper* late = Stepper::create("late", &journal);
    host->addChild(game);
    host->addChild(ui);
    scene->addChild(host);
    scene->addChild(early);
    scene->addChild(late);
    game->scheduleUpdate();
    late->scheduleUpdateWithPriority(5);
    ui->scheduleUpdate();
    early->scheduleUpdateWithPriority(-3);
    host->scheduleUpdate();
    driver.step();
    EXPECT_EQ(journal, (std::vector<std::string>{"early", "game", "ui", "scene", "late"}));

    // Pausing the parent does not pause its children.
    journal.clear();
    host->pause();
    game->pause();
    driver.step();
    EXPECT_EQ(journal, (std::vector<std::string>{"early", "ui", "late"}));
    journal.clear();
    game->resume();
    host->resume();
    driver.step();
    EXPECT_EQ(journal, (std::vector<std::string>{"early", "game", "ui", "scene", "late"}));
}

TEST_F(SchedulerTest, KeyedTimersHonourIntervalRepeatAndDelay) {
    Node* node = Node::create();
    scene->addChild(node);
    int every = 0;
    int limited = 0;
    int once = 0;
    int perFrame = 0;
    node->schedule([&](float) { ++every; }, 0.05f, "every");              // every third frame
    node->schedule([&](float) { ++limited; }, 0.1f, 2, 0.5f, "limited");  // at 0.5 s, then 2 more
    node->scheduleOnce([&](float) { ++once; }, 0.25f, "once");
    node->schedule([&](float) { ++perFrame; }, "frame");
    EXPECT_EQ(framesOfCalls(every, 9), (std::vector<int>{3, 6, 9}));
    EXPECT_EQ(perFrame, 9);
    EXPECT_EQ(once, 0);
    // 0.5 s is the 30th frame; from there every 0.1 s (6 frames). The once timer went at 0.25 s.
    EXPECT_EQ(framesOfCalls(limited, 51), (std::vector<int>{21, 27, 33}));
    EXPECT_EQ(once, 1);
    EXPECT_FALSE(node->isScheduled("once"));
    EXPECT_FALSE(node->isScheduled("limited"));
    EXPECT_TRUE(node->isScheduled("every"));
}

TEST_F(SchedulerTest, DelayedTimerFiresWhenTheDelayHasPassed) {
    Node* node = Node::create();
    scene->addChild(node);
    int fires = 0;
    node->schedule([&](float) { ++fires; }, 0.1f, 1, 0.5f, "t");
    // 0.5 s is reached on the 30th frame, then 0.1 s (6 frames) later the last run.
    EXPECT_EQ(framesOfCalls(fires, 40), (std::vector<int>{30, 36}));
}

TEST_F(SchedulerTest, ReschedulingAPendingKeyCoalescesIntoTheFirstTimer) {
    // A waiting step that asks every frame to run once more a second later runs a second after the
    // first ask, once, instead of being pushed back or piling up.
    Node* node = Node::create();
    scene->addChild(node);
    int fires = 0;
    int asks = 0;
    node->scheduleUpdate();
    node->schedule(
        [&](float) {
            ++asks;
            node->scheduleOnce([&](float) { ++fires; }, 1.0f, "nextScene");
        },
        "every frame");
    std::vector<int> at = framesOfCalls(fires, 120);
    ASSERT_EQ(at.size(), 1u);
    // Asked in frame 1 (inside the tick, so counted from frame 2): 60 frames make the second.
    EXPECT_EQ(at[0], 61);
    EXPECT_EQ(asks, 120);

    int intervalFires = 0;
    node->schedule([&](float) { ++intervalFires; }, 1.0f, "poll");
    node->schedule([&](float) { intervalFires += 100; }, 0.05f, "poll");  // interval changes, callback stays
    EXPECT_EQ(framesOfCalls(intervalFires, 6), (std::vector<int>{3, 6}));
}

TEST_F(SchedulerTest, UnscheduleFromInsideACallbackStopsItAndLaterOnesStillRun) {
    Node* node = Node::create();
    scene->addChild(node);
    std::vector<std::string> order;
    node->schedule(
        [&](float) {
            order.push_back("a");
            node->unschedule("a");
            node->unschedule("b");  // b is later in this tick: it must not run
        },
        "a");
    node->schedule([&](float) { order.push_back("b"); }, "b");
    node->schedule(
        [&](float) {
            order.push_back("c");
            node->schedule([&](float) { order.push_back("d"); }, "d");  // added in the tick: runs next tick
        },
        0.0f, 0, 0.0f, "c");
    driver.step();
    EXPECT_EQ(order, (std::vector<std::string>{"a", "c"}));
    driver.step();
    EXPECT_EQ(order, (std::vector<std::string>{"a", "c", "d"}));
}

TEST_F(SchedulerTest, ANodeMayRemoveItsAncestorFromItsOwnUpdate) {
    Stepper* host = Stepper::create("host", &journal);
    Stepper* child = Stepper::create("child", &journal);
    Stepper* other = Stepper::create("other", &journal);
    host->addChild(child);
    scene->addChild(host);
    scene->addChild(other);
    child->scheduleUpdate();
    host->scheduleUpdate();
    other->scheduleUpdate();
    driver.step();  // the pool lets go of the creators' references
    journal.clear();
    child->onUpdate = [child] {
        child->getParent()->removeFromParent();  // releases host and child: both only live in the tree
        child->setPositionX(10);                 // the node is still alive until its callback returns
    };
    driver.step();
    EXPECT_EQ(journal, (std::vector<std::string>{"child", "other"}));
    journal.clear();
    driver.step();
    EXPECT_EQ(journal, (std::vector<std::string>{"other"}));
}

TEST_F(SchedulerTest, TimersOfAnyTargetAndTheirPause) {
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    int fires = 0;
    int owner = 0;  // not a node: any address can own timers
    scheduler->schedule([&](float) { ++fires; }, &owner, 0.0f, false, "t");
    driver.step(2);
    EXPECT_EQ(fires, 2);
    scheduler->pauseTarget(&owner);
    driver.step(2);
    EXPECT_EQ(fires, 2);
    scheduler->resumeTarget(&owner);
    driver.step();
    EXPECT_EQ(fires, 3);
    scheduler->unscheduleAllForTarget(&owner);
    driver.step();
    EXPECT_EQ(fires, 3);
}

TEST_F(SchedulerTest, MainThreadQueueRunsFirstInTheFrameForWorkPostedFromOtherThreads) {
    Stepper* node = Stepper::create("update", &journal);
    scene->addChild(node);
    node->scheduleUpdate();
    driver.step();
    journal.clear();
    std::thread worker(
        [this] { MainThreadQueue::getInstance().post([this] { journal.push_back("posted"); }); });
    worker.join();
    EXPECT_TRUE(journal.empty());
    driver.step();
    EXPECT_EQ(journal, (std::vector<std::string>{"posted", "update"}));
}

TEST_F(SchedulerTest, UnschedulingManyTargetsKeepsTheOthersInOrderAndLetsGoAtOnce) {
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    int owners[8] = {};
    auto held = std::make_shared<int>(0);  // captured by every timer and update
    for (int i = 0; i < 8; ++i) {
        scheduler->schedule([this, i, held](float) { journal.push_back("t" + std::to_string(i)); },
                            &owners[i], 0.0f, false, "t");
        scheduler->scheduleUpdateFunc([this, i, held](float) { journal.push_back("u" + std::to_string(i)); },
                                      &owners[i], nullptr, 0, false);
    }
    // Past half of them gone, so the lists are compacted as well.
    for (int i : {0, 2, 3, 5, 6}) scheduler->unscheduleAllForTarget(&owners[i]);
    EXPECT_EQ(held.use_count(), 1 + 2 * 3);  // the callbacks of removed targets are let go of right away
    EXPECT_FALSE(scheduler->isScheduled("t", &owners[0]));
    EXPECT_FALSE(scheduler->isUpdateScheduled(&owners[0]));
    EXPECT_TRUE(scheduler->isUpdateScheduled(&owners[1]));
    // A removed target scheduled again comes after the ones that stayed.
    scheduler->schedule([this](float) { journal.push_back("t0 again"); }, &owners[0], 0.0f, false, "t");
    scheduler->unschedule("t", &owners[4]);
    driver.step();
    EXPECT_EQ(journal, (std::vector<std::string>{"u1", "u4", "u7", "t1", "t7", "t0 again"}));
    for (int i : {1, 4, 7, 0}) scheduler->unscheduleAllForTarget(&owners[i]);
    EXPECT_EQ(held.use_count(), 1);
    journal.clear();
    driver.step();
    EXPECT_TRUE(journal.empty());
}

TEST_F(SchedulerTest, APausedStateGoesWithWhatTheTargetHasScheduled) {
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    int owner = 0;
    scheduler->scheduleUpdateFunc([this](float) { journal.push_back("update"); }, &owner, nullptr, 0, true);
    // A timer added to a paused target waits with its update, whatever it asked for.
    scheduler->schedule([this](float) { journal.push_back("timer"); }, &owner, 0.0f, false, "t");
    driver.step(2);
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(scheduler->isTargetPaused(&owner));
    scheduler->resumeTarget(&owner);
    driver.step();
    EXPECT_EQ(journal, (std::vector<std::string>{"update", "timer"}));

    // Unscheduling everything forgets the pause, also from inside a frame, where the target's timers
    // are still being let go of: what it schedules next runs as asked.
    scheduler->pauseTarget(&owner);
    int other = 0;
    scheduler->schedule(
        [&](float) {
            scheduler->unscheduleAllForTarget(&owner);
            scheduler->schedule([this](float) { journal.push_back("again"); }, &owner, 0.0f, false, "t2");
        },
        &other, 0.0f, 0, 0.0f, false, "once");
    journal.clear();
    driver.step(3);
    EXPECT_EQ(journal, (std::vector<std::string>{"again", "again"}));
    EXPECT_FALSE(scheduler->isTargetPaused(&owner));
    scheduler->unscheduleAllForTarget(&owner);
}
