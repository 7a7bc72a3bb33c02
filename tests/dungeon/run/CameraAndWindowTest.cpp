/*
 * Checks two parts of the dungeon's view by stepping them through known positions and times: the
 * camera that scrolls a layer after a node, and the clipped window that opens and closes. Two
 * small rigs each start a scene on a screen of a chosen height, so the same expectations can be
 * tried on the full 1334 points and on a shorter 1000. The camera runs as an action stepped by the
 * driver, while the window is advanced by direct update() calls with a chosen time step.
 */
#include <gtest/gtest.h>

#include <vector>

#include "dungeon/run/ClippingSprite.h"
#include "dungeon/run/CustomFollow.h"
#include "engine/scene/ClippingRectangleNode.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Driver.h"

namespace {

using engine::Vec2;

// The width stays at 750, so only the height differs between the runs.
engine::testing::Driver::Options screenOf(float height) {
    engine::testing::Driver::Options options;
    options.frameSize = {750.0f, height};
    return options;
}

// A layer following a node on it with the dungeon's camera.
struct FollowRig {
    // The driver is the first member, so it is built before any node is created and destroyed
    // last. The other members are plain pointers that own nothing.
    explicit FollowRig(float screenHeight) : driver(screenOf(screenHeight)) {
        engine::Scene* scene = engine::Scene::create();
        layer = engine::Layer::create();
        followed = engine::Node::create();
        layer->addChild(followed);
        scene->addChild(layer);
        driver.runScene(scene);
        driver.step();
        follow = CustomFollow::create(followed);
        layer->runAction(follow);
    }
    // Moves the node, lets one frame run so the action can react, and returns the layer's height.
    // The layer keeps its position between calls, so each result depends on the earlier ones.
    float after(float followedY) {
        followed->setPositionY(followedY);
        driver.step();
        return layer->getPositionY();
    }
    engine::testing::Driver driver;
    engine::Layer* layer = nullptr;
    engine::Node* followed = nullptr;
    CustomFollow* follow = nullptr;
};

TEST(DungeonCameraTest, TheLayerOnlyEverMovesUpKeepingTheAvatar206BelowTheCentre) {
    for (float height : {1334.0f, 1000.0f}) {
        SCOPED_TRACE(height);
        FollowRig rig(height);
        // Half of the missing height: 0 on the full screen and (1334 - 1000) / 2 = 167 on the
        // shorter one.
        EXPECT_FLOAT_EQ(rig.follow->getAdjustY(), (1334.0f - height) / 2);
        struct Step {
            float avatarY;
            // 461 is the middle of the full height less the offset, 667 - 206. At y = -500 the
            // layer needs 461 + 500 = 961; going back to 200 would ask for 261, which is lower and
            // so ignored.
            float layerY;
        };
        // 461 - y whatever the screen's height; never back down.
        const std::vector<Step> steps = {
            {900, 0},                  // at the floor's top the layer stays at 0
            {461, 0},                  // exactly level: still 0
            {300, 161},                // digging down lifts the layer
            {-500, 961},  {200, 961},  // the avatar carried up: the layer stays
            {-600, 1061},
        };
        // The steps must run in this order on one rig, since the highest position reached so far
        // is what a later step is held to.
        for (const Step& s : steps) EXPECT_FLOAT_EQ(rig.after(s.avatarY), s.layerY) << s.avatarY;
        EXPECT_FLOAT_EQ(rig.layer->getPositionX(), 0.0f);
    }
}

TEST(DungeonCameraTest, TheClampedFormKeepsTheViewInsideItsWorldOnItsAxes) {
    engine::testing::Driver driver;
    engine::Scene* scene = engine::Scene::create();
    engine::Layer* layer = engine::Layer::create();
    engine::Node* followed = engine::Node::create();
    layer->addChild(followed);
    scene->addChild(layer);
    driver.runScene(scene);
    driver.step();
    // A world smaller than the screen on both axes: fully covered, nothing moves.
    layer->setPosition(Vec2(5, 7));
    auto* small = CustomFollow::create(followed);
    // create() gives the free-moving form; initialising again with a rectangle switches on the
    // clamping. Here 300 by 400 is smaller than the 750 by 1334 view.
    ASSERT_TRUE(small->initWithTarget(followed, engine::Rect(0, 0, 300, 400)));
    layer->runAction(small);
    followed->setPosition(Vec2(1000, -2000));
    driver.step(2);
    EXPECT_EQ(layer->getPosition(), Vec2(5, 7));
    // Removes the first follow so that it does not act on the layer alongside the next one.
    layer->stopAllActions();
    // A tall world followed only vertically: x stays, y is clamped into [-(3000 - 1334), 0].
    auto* tall = CustomFollow::create(followed, CustomFollow::ScrollVertical);
    ASSERT_TRUE(tall->initWithTarget(followed, engine::Rect(0, 0, 750, 3000)));
    layer->runAction(tall);
    followed->setPosition(Vec2(100, 200));
    // Following y = 200 would push the layer above 0, so it stops at 0, and x keeps the 5 set
    // earlier. At y = 2900 it would sink past the world's top and stops at 1334 - 3000 = -1666.
    driver.step();
    EXPECT_EQ(layer->getPosition(), Vec2(5, 0));
    followed->setPosition(Vec2(100, 2900));
    driver.step();
    EXPECT_EQ(layer->getPosition(), Vec2(5, -(3000.0f - 1334.0f)));
}

// Puts a header under the window as its bottom node, so the tests can see it move along with the
// clipping edge.
struct WindowRig {
    explicit WindowRig(float screenHeight) : driver(screenOf(screenHeight)) {
        engine::Scene* scene = engine::Scene::create();
        window = ClippingSprite::create();
        header = engine::Node::create();
        window->setBottomNode(header);
        scene->addChild(window);
        driver.runScene(scene);
        driver.step();
    }
    engine::Rect clip() const { return window->getClippingNode()->getClippingRegion(); }
    engine::testing::Driver driver;
    ClippingSprite* window = nullptr;
    engine::Node* header = nullptr;
};

TEST(GuardianWindowTest, OpensFastThenSlowAndClosesSteadily) {
    WindowRig rig(1334);
    // The inset starts at 200, closed. The visible strip is 500 less the inset, measured from the
    // screen's top: 300 high from 1034 when closed, 500 high from 834 when open.
    EXPECT_EQ(rig.clip(), engine::Rect(0, 1034, 750, 300));
    EXPECT_FLOAT_EQ(rig.header->getPositionY(), 0.0f);
    rig.window->setClipState(ClippingSprite::ClipOpening);
    // 900 points a second down to 100, then 200; each step truncated.
    const std::vector<int> opening = {185, 170, 155, 140, 125, 110, 95, 91, 87};
    for (int inset : opening) {
        rig.window->update(1.0f / 60);
        EXPECT_EQ(rig.window->getInset(), inset);
    }
    // The header stands at the inset less 200, so it goes down from 0 to -200 as the window opens.
    EXPECT_FLOAT_EQ(rig.header->getPositionY(), 87.0f - 200.0f);
    // A step far longer than the remaining way must stop at 0 and end the movement instead of
    // overshooting.
    rig.window->update(10.0f);
    EXPECT_EQ(rig.window->getInset(), 0);
    EXPECT_EQ(rig.window->getClipState(), ClippingSprite::ClipStill);
    EXPECT_EQ(rig.clip(), engine::Rect(0, 834, 750, 500));
    EXPECT_FLOAT_EQ(rig.header->getPositionY(), -200.0f);

    rig.window->setClipState(ClippingSprite::ClipClosing);
    rig.window->update(0.1f);
    // Closing runs at an even 300 points a second, so 0.1 s gives 30.
    EXPECT_EQ(rig.window->getInset(), 30);
    rig.window->update(10.0f);
    EXPECT_EQ(rig.window->getInset(), 200);
    EXPECT_EQ(rig.window->getClipState(), ClippingSprite::ClipStill);
    // Closing an already closed window ends at once, unchanged.
    rig.window->setClipState(ClippingSprite::ClipClosing);
    rig.window->update(1.0f / 60);
    EXPECT_EQ(rig.window->getInset(), 200);
    EXPECT_EQ(rig.window->getClipState(), ClippingSprite::ClipStill);
}

TEST(GuardianWindowTest, OnAShorterScreenTheWindowRisesByHalfTheMissingHeight) {
    WindowRig rig(1000);
    EXPECT_FLOAT_EQ(rig.window->getAdjustY(), 167.0f);
    EXPECT_FLOAT_EQ(rig.window->getPositionY(), 167.0f);
    // The top 300 points of what the screen shows: y from 700 to 1000 in the window, 867..1167 on the
    // design canvas, whose visible band is 167..1167.
    EXPECT_EQ(rig.clip(), engine::Rect(0, 700, 750, 300));
    // The header drops by the same 167 that the window rises, which cancels the shift while the
    // window is closed.
    EXPECT_FLOAT_EQ(rig.header->getPositionY(), -167.0f);
    rig.window->setClipState(ClippingSprite::ClipOpening);
    rig.window->update(5.0f);
    // Open, the strip is again the top 500 points, now 500 to 1000 in the window's own
    // coordinates.
    EXPECT_EQ(rig.clip(), engine::Rect(0, 500, 750, 500));
}

}  // namespace
