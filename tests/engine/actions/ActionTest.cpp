/*
 * Runs actions on nodes of a live scene and checks on which frame each effect shows and what value
 * it leaves behind. The fixture puts one running scene and one node in place, and each test then
 * starts actions and moves time on only through driver.step, so results are exact frame numbers at
 * 60 frames a second. An action's first step spends no time: it starts the action, and the elapsed
 * time counts from the frame after it. That is why one second takes 61 steps throughout. The later
 * tests cover which actions a node or the manager still holds after stops, removals and pauses,
 * and two small Action subclasses show what a derived action has to supply.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/ActionManager.h"
#include "engine/actions/Follow.h"
#include "engine/director/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Driver.h"

using namespace engine;

namespace {

// The scene and node pointers are plain and own nothing. The node lives through its place in the
// scene, so a test that takes it out of the tree must not use it afterwards.
class ActionTest : public ::testing::Test {
protected:
    // The scene has to be running before a test starts an action, since actions on a node outside
    // a running scene wait. The one step taken here gets the scene change over with, so the frames
    // a test counts begin at its own first step.
    void SetUp() override {
        scene = Scene::create();
        driver.runScene(scene);
        driver.step();
        node = Node::create();
        scene->addChild(node);
    }
    // Frames (1-based, counted from the call) in which `count` grew.
    std::vector<int> framesOfCalls(const int& count, int frames) {
        // The count is taken by reference, so each pass sees what the callbacks did during that
        // step. A frame in which the counter grew by two is listed twice, which makes a doubled
        // call show up in the comparison rather than vanish.
        std::vector<int> at;
        for (int frame = 1; frame <= frames; ++frame) {
            int before = count;
            driver.step();
            for (int i = before; i < count; ++i) at.push_back(frame);
        }
        return at;
    }

    engine::testing::Driver driver;
    Scene* scene = nullptr;
    Node* node = nullptr;
};

}  // namespace

TEST_F(ActionTest, ActionOnANodeNotYetRunningWaitsUntilItEntersTheScene) {
    Layer* layer = Layer::create();
    // The layer has no parent for the next 120 frames, and an autoreleased object without an owner
    // would be destroyed at the first of them. This reference keeps it alive until addChild makes
    // the scene its owner, after which it is given back.
    layer->retain();
    int calls = 0;
    layer->runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create([&] { ++calls; }), nullptr));
    driver.step(120);  // two seconds off the tree: nothing moves
    EXPECT_EQ(calls, 0);
    scene->addChild(layer);
    layer->release();
    // Entered between frames: first step in the next frame, one second (60 frames) after it.
    EXPECT_EQ(framesOfCalls(calls, 90), (std::vector<int>{61}));
}

TEST_F(ActionTest, ADelayEndsNoSoonerThanTheNextFrame) {
    int calls = 0;
    node->runAction(Sequence::create(DelayTime::create(0.0f), CallFunc::create([&] { ++calls; }), nullptr));
    // Frame 1 only starts the delay, so even a length of zero lets the callback through in frame 2
    // at the earliest.
    EXPECT_EQ(framesOfCalls(calls, 3), (std::vector<int>{2}));

    // A chain that re-arms itself with a delay advances at most once per frame.
    int steps = 0;
    // The lambda calls itself through this variable, so it must be a named std::function captured
    // by reference, and it has to stay in scope for as long as frames are being driven.
    std::function<void()> arm = [&] {
        node->runAction(Sequence::create(DelayTime::create(0.0f), CallFunc::create([&] {
                                             ++steps;
                                             arm();
                                         }),
                                         nullptr));
    };
    arm();
    driver.step(10);
    // The bounds leave open whether a newly armed sequence gets its first step in the same frame
    // or the next. One callback every second frame gives 5 in 10 frames, one in every frame gives
    // 10, and a chain that ran on within a single step would break the upper bound.
    EXPECT_GE(steps, 4);
    EXPECT_LE(steps, 10);
    int before = steps;
    driver.step();
    EXPECT_LE(steps - before, 1);
}

TEST_F(ActionTest, InstantActionsInARowRunInOneStepAndAVectorSequenceKeepsOrder) {
    std::vector<std::string> order;
    auto note = [&](const std::string& what) {
        return CallFunc::create([&order, what] { order.push_back(what); });
    };
    // The braces choose the form that takes a list of actions, which needs no closing nullptr. The
    // variadic form used further down reads its arguments until it meets one, so there the nullptr
    // may not be dropped.
    node->runAction(Sequence::create({note("a"), note("b"), Hide::create(), note("c")}));
    driver.step();
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_FALSE(node->isVisible());
    // A finished action is gone from the node within the same step that completed it, not one
    // frame later.
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

    order.clear();
    node->runAction(Sequence::create(note("start"), DelayTime::create(0.1f), note("after delay"),
                                     Show::create(), MoveBy::create(0.1f, Vec2(10, 0)), note("moved"),
                                     nullptr));
    driver.step();
    EXPECT_EQ(order, (std::vector<std::string>{"start"}));
    // Six frames of 1/60 s use up the delay. The callback and Show take no time, so they run in
    // that same step and the move begins there too, which lets it end exactly six frames later.
    driver.step(6);  // 0.1 s
    EXPECT_EQ(order, (std::vector<std::string>{"start", "after delay"}));
    EXPECT_TRUE(node->isVisible());
    driver.step(6);
    EXPECT_EQ(order, (std::vector<std::string>{"start", "after delay", "moved"}));
    EXPECT_FLOAT_EQ(node->getPositionX(), 10.0f);
}

TEST_F(ActionTest, EveryTimedActionReachesItsEndValue) {
    struct Case {
        const char* what;
        std::function<FiniteTimeAction*()> make;
        std::function<void(Node*)> setUp;
        std::function<void(Node*)> checkHalf;
        std::function<void(Node*)> checkEnd;
    };
    // Each row gives the state before the start, the value at half time and the value at the end.
    // Half-way checks allow a margin for rounding, while the end must be hit exactly. RotateTo
    // from 10 to 350 degrees turns by -20 instead of +340, so it passes 0 at half time and stops
    // at -10, not at 350.
    const Case cases[] = {
        {"MoveTo", [] { return MoveTo::create(1, Vec2(100, 50)); }, [](Node* n) { n->setPosition(0, 0); },
         [](Node* n) { EXPECT_NEAR(n->getPositionX(), 50, 1); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(100, 50)); }},
        {"MoveBy", [] { return MoveBy::create(1, Vec2(-30, 60)); }, [](Node* n) { n->setPosition(10, 10); },
         [](Node* n) { EXPECT_NEAR(n->getPositionY(), 40, 1); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(-20, 70)); }},
        {"BezierBy",
         [] {
             // The first point is the end and the other two are the controls, all relative to the
             // start. At half time the controls weigh 3/8 each, so y has risen by 3/8 * 100 + 3/8
             // * 100 = 75, and at the end it is back at its start height.
             return BezierBy::create(1, BezierConfig{{100, 0}, {0, 100}, {100, 100}});
         },
         [](Node* n) { n->setPosition(5, 5); }, [](Node* n) { EXPECT_NEAR(n->getPositionY(), 5 + 75, 2); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(105, 5)); }},
        {"ScaleTo", [] { return ScaleTo::create(1, 3.0f); }, [](Node* n) { n->setScale(1); },
         [](Node* n) { EXPECT_NEAR(n->getScale(), 2, 0.05); },
         [](Node* n) { EXPECT_EQ(n->getScale(), 3.0f); }},
        {"ScaleBy", [] { return ScaleBy::create(1, 2.0f, 0.5f); }, [](Node* n) { n->setScale(2); },
         [](Node* n) { EXPECT_NEAR(n->getScaleX(), 3, 0.05); },
         [](Node* n) {
             // The factors multiply the scale found at the start, which is 2 on both axes: 2 * 2 =
             // 4 and 2 * 0.5 = 1.
             EXPECT_EQ(n->getScaleX(), 4.0f);
             EXPECT_EQ(n->getScaleY(), 1.0f);
         }},
        {"RotateTo the short way", [] { return RotateTo::create(1, 350); },
         [](Node* n) { n->setRotation(10); }, [](Node* n) { EXPECT_NEAR(n->getRotation(), 0, 0.5); },
         [](Node* n) { EXPECT_EQ(n->getRotation(), -10); }},
        {"RotateBy", [] { return RotateBy::create(1, 720); }, [](Node* n) { n->setRotation(0); },
         [](Node* n) { EXPECT_NEAR(n->getRotation(), 360, 10); },
         [](Node* n) { EXPECT_EQ(n->getRotation(), 720); }},
        {"FadeTo", [] { return FadeTo::create(1, 55); }, [](Node* n) { n->setOpacity(255); },
         [](Node* n) { EXPECT_NEAR(n->getOpacity(), 155, 3); },
         [](Node* n) { EXPECT_EQ(n->getOpacity(), 55); }},
        {"FadeIn", [] { return FadeIn::create(1); }, [](Node* n) { n->setOpacity(0); },
         [](Node* n) { EXPECT_NEAR(n->getOpacity(), 127, 3); },
         [](Node* n) { EXPECT_EQ(n->getOpacity(), 255); }},
        {"FadeOut", [] { return FadeOut::create(1); }, [](Node* n) { n->setOpacity(255); },
         [](Node* n) { EXPECT_NEAR(n->getOpacity(), 127, 3); },
         [](Node* n) { EXPECT_EQ(n->getOpacity(), 0); }},
        {"TintTo", [] { return TintTo::create(1, 0, 128, 255); },
         [](Node* n) { n->setColor(Color3B(255, 0, 255)); },
         [](Node* n) { EXPECT_NEAR(n->getColor().r, 127, 3); },
         [](Node* n) { EXPECT_EQ(n->getColor(), Color3B(0, 128, 255)); }},
        {"Spawn",
         [] { return Spawn::create(MoveBy::create(1, Vec2(10, 0)), FadeOut::create(0.5f), nullptr); },
         [](Node* n) {
             n->setPosition(0, 0);
             n->setOpacity(255);
         },
         [](Node* n) { EXPECT_LE(n->getOpacity(), 5); },
         [](Node* n) {
             // The fade is half as long as the move. It has to keep its end value while the spawn
             // goes on until its longest member is done.
             EXPECT_EQ(n->getPositionX(), 10);
             EXPECT_EQ(n->getOpacity(), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* target = Node::create();
        scene->addChild(target);
        // The start state must be set before the action's first step, because relative moves and
        // changes from the current value begin from what the node holds then.
        c.setUp(target);
        target->runAction(c.make());
        driver.step(31);  // first step plus 30 frames: half a second
        c.checkHalf(target);
        driver.step(30);
        c.checkEnd(target);
        EXPECT_EQ(target->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(ActionTest, MovesOfTheSameNodeAddUp) {
    node->setPosition(0, 0);
    node->runAction(MoveBy::create(1, Vec2(100, 0)));
    node->runAction(MoveBy::create(1, Vec2(0, 100)));
    // Both moves run over the same frames, so each must add its own share to wherever the other
    // has put the node. If each wrote a position worked out from its own start, the later one
    // would wipe out the other's part and one coordinate would stay at 0.
    driver.step(61);
    EXPECT_EQ(node->getPosition(), Vec2(100, 100));
}

TEST_F(ActionTest, EasesKeepTheirEndsAndShapeTheMiddle) {
    struct Case {
        const char* what;
        std::function<ActionEase*(ActionInterval*)> make;
        float atHalf;
    };
    // The expected middles follow from the curves: rate 2 gives 0.5 * 0.5 = 0.25 going in and the
    // square root of 0.5 going out, and the sine form gives 1 - cos(45 degrees) = 0.2929. Values
    // below 0 or above 1 are intended for the back and elastic curves, which swing past their
    // ends, so an ease must not clamp its result.
    const Case cases[] = {
        {"EaseIn rate 2", [](ActionInterval* a) { return EaseIn::create(a, 2.0f); }, 0.25f},
        {"EaseOut rate 2", [](ActionInterval* a) { return EaseOut::create(a, 2.0f); }, 0.70710677f},
        {"EaseInOut rate 2", [](ActionInterval* a) { return EaseInOut::create(a, 2.0f); }, 0.5f},
        {"EaseSineIn", [](ActionInterval* a) { return EaseSineIn::create(a); }, 0.29289323f},
        {"EaseSineOut", [](ActionInterval* a) { return EaseSineOut::create(a); }, 0.70710677f},
        {"EaseSineInOut", [](ActionInterval* a) { return EaseSineInOut::create(a); }, 0.5f},
        {"EaseExponentialIn", [](ActionInterval* a) { return EaseExponentialIn::create(a); }, 0.03025f},
        {"EaseExponentialOut", [](ActionInterval* a) { return EaseExponentialOut::create(a); }, 0.96875f},
        {"EaseExponentialInOut", [](ActionInterval* a) { return EaseExponentialInOut::create(a); }, 0.5f},
        {"EaseBackIn", [](ActionInterval* a) { return EaseBackIn::create(a); }, -0.0876975f},
        {"EaseBackOut", [](ActionInterval* a) { return EaseBackOut::create(a); }, 1.0876975f},
        {"EaseBackInOut", [](ActionInterval* a) { return EaseBackInOut::create(a); }, 0.5f},
        {"EaseBounceOut", [](ActionInterval* a) { return EaseBounceOut::create(a); }, 0.765625f},
        {"EaseElasticOut", [](ActionInterval* a) { return EaseElasticOut::create(a); }, 1.015625f},
        {"EaseElasticIn", [](ActionInterval* a) { return EaseElasticIn::create(a); }, -0.015625f},
    };
    for (const Case& c : cases) {
        ActionEase* ease = c.make(MoveBy::create(1, Vec2(1000, 0)));
        ASSERT_NE(ease, nullptr) << c.what;
        EXPECT_NEAR(ease->ease(0.0f), 0.0f, 1e-3) << c.what;
        EXPECT_NEAR(ease->ease(1.0f), 1.0f, 1e-3) << c.what;
        EXPECT_NEAR(ease->ease(0.5f), c.atHalf, 1e-3) << c.what;
        // Driven on a node, the eased move ends exactly where the plain one would.
        Node* target = Node::create();
        scene->addChild(target);
        // A clone is run, so this also checks that cloning keeps both the curve and the wrapped
        // move. The move would be complete after 61 steps, and the 62nd shows that it stays put.
        target->runAction(ease->clone());
        driver.step(62);
        EXPECT_NEAR(target->getPositionX(), 1000, 1e-2) << c.what;
    }
}

TEST_F(ActionTest, RepeatCountsEveryRunAndAHugeCountNeitherOverflowsNorEnds) {
    int calls = 0;
    node->runAction(Repeat::create(
        Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { ++calls; }), nullptr), 3));
    // Each run takes six frames and the first step takes no time, so the calls fall on 1 + 6 = 7,
    // then 13 and 19. A run starts with the step that ends the one before it, without an idle
    // frame in between.
    EXPECT_EQ(framesOfCalls(calls, 30), (std::vector<int>{7, 13, 19}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

    // The text blink of the screens: repeated 4294967295 times, in effect for ever.
    Node* text = Node::create();
    scene->addChild(text);
    // The count is the largest 32-bit unsigned value. Held in a signed int it would read as -1,
    // and adding one to it would wrap to 0, and either would make the repeat look finished at
    // once.
    auto* blink = Repeat::create(
        Sequence::create(DelayTime::create(0.1f), FadeOut::create(0.1f), FadeIn::create(0.1f), nullptr),
        4294967295u);
    text->runAction(blink);
    EXPECT_EQ(blink->getTimes(), 4294967295u);
    // One run lasts 0.1 + 0.1 + 0.1 s, or 18 frames, and 600 / 18 is 33.3. The margin of one run
    // on each side absorbs rounding in the summed frame times.
    driver.step(600);  // ten seconds: about 33 runs
    EXPECT_GE(blink->getCompletedRuns(), 32u);
    EXPECT_LE(blink->getCompletedRuns(), 34u);
    EXPECT_EQ(text->getNumberOfRunningActions(), 1u);
    EXPECT_FALSE(blink->isDone());

    // A zero-length action repeated runs once per frame.
    int instant = 0;
    node->runAction(Repeat::create(CallFunc::create([&] { ++instant; }), 3));
    // Unlike a zero-length delay, an instant action does its work in the very first step, hence
    // frame 1. The repeat then allows one run per step instead of using up all three at once.
    EXPECT_EQ(framesOfCalls(instant, 5), (std::vector<int>{1, 2, 3}));
}

TEST_F(ActionTest, RepeatForeverRestartsWithoutLosingTime) {
    int calls = 0;
    node->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] { ++calls; }), nullptr)));
    // Time left over at the end of a run must be carried into the next. If every restart spent a
    // step without elapsed time, as the first start does, the calls would drift to 31, 62 and 93.
    EXPECT_EQ(framesOfCalls(calls, 100), (std::vector<int>{31, 61, 91}));
}

TEST_F(ActionTest, ANodeMayRemoveItselfOrAnAncestorFromItsOwnAction) {
    Node* holder = Node::create();
    Node* child = Node::create();
    holder->addChild(child);
    scene->addChild(holder);
    driver.step();  // only the tree holds them now
    int after = 0;
    child->runAction(Sequence::create(CallFunc::create([child] {
                                          // Removing the holder drops the last reference to the
                                          // whole branch, while the child's own action is still
                                          // being stepped. The node must therefore be kept alive
                                          // until that step is over, which the write on the next
                                          // line depends on.
                                          child->getParent()->removeFromParent();
                                          child->setPosition(3, 3);  // alive until the step returns
                                      }),
                                      CallFunc::create([&] { ++after; }), nullptr));
    driver.step(3);
    EXPECT_EQ(after, 0);                       // removal with clean-up stopped the rest of the sequence
    EXPECT_EQ(scene->getChildrenCount(), 2u);  // the camera and the test's node

    Node* self = Node::create();
    scene->addChild(self);
    // Here the node removes itself through an action in the middle of its own sequence. The
    // counter is shared with the first half and has to stay at 0, so the callback after RemoveSelf
    // must not run either.
    self->runAction(Sequence::create(DelayTime::create(0.1f), RemoveSelf::create(),
                                     CallFunc::create([&] { ++after; }), nullptr));
    driver.step(10);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(scene->getChildrenCount(), 2u);
}

TEST_F(ActionTest, TagsFindAndStopActions) {
    auto tagged = [](int tag) {
        Action* action = MoveBy::create(10, Vec2(1, 0));
        action->setTag(tag);
        return action;
    };
    // The moves last ten seconds and no frame is driven in this test, so the count changes only
    // through the stop calls.
    node->runAction(tagged(1));
    node->runAction(tagged(2));
    node->runAction(tagged(2));
    node->runAction(tagged(3));
    EXPECT_EQ(node->getNumberOfRunningActions(), 4u);
    ASSERT_NE(node->getActionByTag(2), nullptr);
    EXPECT_EQ(node->getActionByTag(2)->getTag(), 2);
    // Two actions carry tag 2, and this form stops just one of them, taking the count from 4 to 3.
    // The form for all of them below takes the other.
    node->stopActionByTag(2);
    EXPECT_EQ(node->getNumberOfRunningActions(), 3u);
    node->stopAllActionsByTag(2);
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
    EXPECT_EQ(node->getActionByTag(2), nullptr);
    // The pointer is good only until the stop, which may drop the last reference to the action.
    Action* three = node->getActionByTag(3);
    node->stopAction(three);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    node->stopAllActions();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, PausedNodeActionsHoldAndResumeWherTheyWere) {
    node->setPosition(0, 0);
    node->runAction(MoveBy::create(1, Vec2(60, 0)));
    driver.step(31);
    // About 30 of the 60 units are done by now. The pause lasts 30 frames, just enough to finish
    // the move if time were still counted, and the 30 frames after resume have to supply exactly
    // the missing half.
    float x = node->getPositionX();
    node->pause();
    driver.step(30);
    EXPECT_EQ(node->getPositionX(), x);
    node->resume();
    driver.step(30);
    EXPECT_EQ(node->getPositionX(), 60);
}

namespace {

// A follow that only ever moves up, the way game code extends the engine's follow.
class UpOnlyFollow : public Follow {
public:
    static UpOnlyFollow* create(Node* followed) {
        auto* follow = new UpOnlyFollow();
        // Initialisation is a separate virtual step that may fail. Only a successful object is
        // handed to the autorelease pool. One that failed is still owned here alone, so it is
        // deleted and the caller gets nullptr.
        if (follow->initWithTarget(followed, Rect::ZERO)) {
            follow->autorelease();
            return follow;
        }
        delete follow;
        return nullptr;
    }
    bool initWithTarget(Node* followed, const Rect& rect) override {
        // The base must be initialised first: step reads followedNode_ and halfScreenSize_, which
        // nothing in this class sets. The rectangle has no effect here, as the overridden step
        // never looks at it.
        if (!Follow::initWithTarget(followed, rect)) return false;
        offsetY = 206.0f;
        return true;
    }
    void step(float) override {
        // The layer has to rise as the followed node sinks, so the node's height is subtracted.
        // With a half height of 667, a node at 400 gives 667 - 206 - 400 = 61. As highest starts
        // at 0, a node at 500 would give -39 and leave the layer where it is.
        float y = halfScreenSize_.y - offsetY - followedNode_->getPositionY();
        if (y > highest) {
            highest = y;
            target_->setPositionY(y);
        }
    }
    float offsetY = 0.0f;
    float highest = 0.0f;
};

}  // namespace

TEST_F(ActionTest, FollowIsSubclassableAndTheClampedFormStaysInsideTheWorld) {
    Node* layer = Node::create();
    Node* avatar = Node::create();
    layer->addChild(avatar);
    scene->addChild(layer);
    avatar->setPosition(100, 400);
    layer->runAction(UpOnlyFollow::create(avatar));
    driver.step();
    EXPECT_EQ(layer->getPositionY(), 61);  // 667 - 206 - 400
    avatar->setPositionY(-100);
    driver.step();
    // 667 - 206 + 100 = 561. Back at 300 the formula gives only 161, which is below the highest
    // value reached and so is ignored.
    EXPECT_EQ(layer->getPositionY(), 561);
    avatar->setPositionY(300);  // climbing back does not scroll down
    driver.step();
    EXPECT_EQ(layer->getPositionY(), 561);

    // Engine form with a world rectangle: the view never leaves it.
    Node* world = Node::create();
    Node* hero = Node::create();
    world->addChild(hero);
    scene->addChild(world);
    hero->setPosition(5000, 5000);
    world->runAction(Follow::create(hero, Rect(0, 0, 1500, 2000)));
    driver.step(2);
    // The position is the negative of how far the view may travel: 1500 - 750 across and 2000 -
    // 1334 up. With the hero at the origin, centring would push the world to positive coordinates
    // and show what lies outside the rectangle, so it is held at 0.
    EXPECT_EQ(world->getPosition(), Vec2(-750, -666));
    hero->setPosition(0, 0);
    driver.step();
    EXPECT_EQ(world->getPosition(), Vec2(0, 0));
    // It ends when the followed node leaves the scene.
    hero->removeFromParent();
    driver.step();
    EXPECT_EQ(world->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, StoppingManyTargetsKeepsTheOthersInTheirFirstActionOrder) {
    std::vector<std::string> journal;
    std::vector<Node*> nodes;
    for (int i = 0; i < 8; ++i) {
        Node* n = Node::create();
        scene->addChild(n);
        nodes.push_back(n);
        // The callback comes before the long delay, so each node writes its number once, in its
        // first step, and the journal directly shows the order in which the targets are stepped.
        n->runAction(RepeatForever::create(
            Sequence::create(CallFunc::create([&journal, i] { journal.push_back(std::to_string(i)); }),
                             DelayTime::create(10.0f), nullptr)));
    }
    ActionManager* manager = Director::getInstance()->getActionManager();
    EXPECT_EQ(manager->getNumberOfRunningActions(), 8u);
    for (int i : {0, 2, 3, 5}) nodes[i]->stopAllActions();
    nodes[6]->removeFromParent();  // destroyed: its actions go with it
    EXPECT_EQ(manager->getNumberOfRunningActions(), 3u);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(nodes[0]), 0u);
    // Node 0 lost its place when its actions were stopped, so it now queues behind 1, 4 and 7,
    // although it was the first to run an action at the beginning.
    nodes[0]->runAction(CallFunc::create([&journal] { journal.push_back("0 again"); }));
    driver.step();
    EXPECT_EQ(journal, (std::vector<std::string>{"1", "4", "7", "0 again"}));
}

TEST_F(ActionTest, StoppingAnActionThatRunsNoMoreIsHarmlessAfterItsNodeIsGone) {
    Action* move = MoveBy::create(10, Vec2(1, 0));
    // The test goes on using the action after its node and the manager have let go of it, so it
    // needs a reference of its own, given back on the last line.
    move->retain();
    Node* gone = Node::create();
    scene->addChild(gone);
    gone->runAction(move);
    node->runAction(MoveBy::create(10, Vec2(0, 1)));
    driver.step();
    gone->removeFromParent();  // destroyed, and its action stopped with it
    // The action is stopped through a node it never ran on, after its real target has gone. The
    // manager must neither touch the old target nor stop this node's own move by mistake.
    node->stopAction(move);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    // The same action runs again on another node, and stops there.
    node->runAction(move);
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
    EXPECT_EQ(move->getTarget(), node);
    node->stopAction(move);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(move->getTarget(), nullptr);
    node->stopAction(move);  // a second stop does nothing
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    move->release();
}

namespace {

// Writes its name into a journal at every step, never done.
class Journaling : public Action {
public:
    // The journal is borrowed, not owned, so it has to outlive every frame in which the action is
    // stepped. A clone writes into the same journal.
    static Journaling* create(const std::string& name, std::vector<std::string>* journal) {
        auto* action = new Journaling();
        action->name_ = name;
        action->journal_ = journal;
        action->autorelease();
        return action;
    }
    Journaling* clone() const override { return create(name_, journal_); }
    // As it never reports being done, only a stop or the removal of its node ends it, and a name
    // missing from the journal therefore means a stopped action.
    bool isDone() const override { return false; }
    void step(float) override { journal_->push_back(name_); }

private:
    std::string name_;
    std::vector<std::string>* journal_ = nullptr;
};

}  // namespace

TEST_F(ActionTest, ANodesActionsStepInTheOrderTheyWereAddedWhicheverAreStopped) {
    std::vector<std::string> journal;
    // Clears the journal before stepping and returns a copy, so every comparison sees the calls of
    // exactly one frame.
    auto frame = [&] {
        journal.clear();
        driver.step();
        return journal;
    };
    using Names = std::vector<std::string>;
    Action* first = node->runAction(Journaling::create("a", &journal));
    node->runAction(Journaling::create("b", &journal));
    Action* third = node->runAction(Journaling::create("c", &journal));
    EXPECT_EQ(frame(), (Names{"a", "b", "c"}));
    // Taking out the first and later a middle entry must close the gap without reordering the
    // rest. Filling the gap with the last action would be cheaper but would give c, b here.
    node->stopAction(first);
    EXPECT_EQ(frame(), (Names{"b", "c"}));
    node->runAction(Journaling::create("d", &journal));
    EXPECT_EQ(frame(), (Names{"b", "c", "d"}));
    node->stopAction(third);
    EXPECT_EQ(frame(), (Names{"b", "d"}));
    node->stopAllActions();
    EXPECT_TRUE(frame().empty());
    node->runAction(Journaling::create("e", &journal));
    node->runAction(Journaling::create("f", &journal));
    EXPECT_EQ(frame(), (Names{"e", "f"}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
}
