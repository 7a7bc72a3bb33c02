// Work scheduled from inside a frame's own callbacks starts in the next frame, never the same one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/director/Scheduler.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Driver.h"

using namespace engine;
using Driver = engine::testing::Driver;

namespace {

// Lets each test supply the body of the update. With no function set the update does nothing,
// because calling an empty std::function would throw.
class UpdatingNode : public Node {
public:
    static UpdatingNode* create() { return createAutoreleased<UpdatingNode>(); }
    void update(float) override {
        if (onUpdate) onUpdate();
    }
    std::function<void()> onUpdate;
};

class SchedulerReentryTest : public ::testing::Test {
protected:
    // The step makes the scene the running one, so nodes added by the tests join a live scene. It
    // also moves the frame count on, which lets 0 stand for "not yet" below.
    void SetUp() override {
        scene = Scene::create();
        driver.runScene(scene);
        driver.step();
    }
    Driver driver;
    Scene* scene = nullptr;
};

TEST_F(SchedulerReentryTest, ATimerScheduledInsideAnUpdateFiresInALaterFrame) {
    struct Case {
        const char* what;
        // The timers keep references to the list and the driver, so both must outlive them.
        std::function<void(Node*, std::vector<uint64_t>&, Driver&)> schedule;
    };
    const Case cases[] = {
        {"every frame",
         [](Node* n, std::vector<uint64_t>& at, Driver& d) {
             n->schedule([&at, &d](float) { at.push_back(d.getFrames()); }, "t");
         }},
        {"once after no delay",
         [](Node* n, std::vector<uint64_t>& at, Driver& d) {
             n->scheduleOnce([&at, &d](float) { at.push_back(d.getFrames()); }, 0.0f, "t");
         }},
        {"interval of no time",
         [](Node* n, std::vector<uint64_t>& at, Driver& d) {
             n->schedule([&at, &d](float) { at.push_back(d.getFrames()); }, 0.0f, "t");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UpdatingNode* node = UpdatingNode::create();
        scene->addChild(node);
        node->scheduleUpdate();
        std::vector<uint64_t> firedAt;
        uint64_t scheduledAt = 0;
        // The update runs every frame, and the guard makes it schedule only on the first, so a
        // single frame number is there to compare with.
        node->onUpdate = [&, node] {
            if (scheduledAt != 0) return;
            scheduledAt = driver.getFrames();
            c.schedule(node, firedAt, driver);
        };
        // One frame to schedule, the next as the earliest allowed to fire, and one to spare.
        driver.step(3);
        ASSERT_NE(scheduledAt, 0u);
        ASSERT_FALSE(firedAt.empty());
        EXPECT_GT(firedAt.front(), scheduledAt) << "fired in the frame that scheduled it";
        // Stops this round's timers before the list they write to goes out of scope.
        node->removeFromParent();
    }
}

TEST_F(SchedulerReentryTest, ATimerScheduledInsideATimerFiresInALaterFrame) {
    Node* node = Node::create();
    scene->addChild(node);
    uint64_t outerAt = 0;
    uint64_t innerAt = 0;
    node->scheduleOnce(
        [&](float) {
            outerAt = driver.getFrames();
            node->scheduleOnce([&](float) { innerAt = driver.getFrames(); }, 0.0f, "inner");
        },
        0.0f, "outer");
    driver.step(3);
    ASSERT_NE(outerAt, 0u);
    ASSERT_NE(innerAt, 0u);
    // With no delay asked, an inner timer picked up by the tick already under way would give equal
    // frame numbers, hence the strict comparison.
    EXPECT_GT(innerAt, outerAt);
}

}  // namespace
