// One engine frame over a busy screen: 2,000 nodes, 500 running actions, 100 per-frame updates,
// 50 timers and 200 touch listeners, with a tap on empty ground every frame (so every listener's
// began handler runs and the scene-graph order is worked out twice per frame).
#include <benchmark/benchmark.h>

#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

constexpr int kGroups = 20;
constexpr int kNodesPerGroup = 99;  // with the group nodes: 20 + 20 * 99 = 2,000
// The index steps used in buildScreen (3, 7 and 9) keep each kind of load on distinct leaves at
// these counts. The timers index the leaves without a remainder, so kTimers cannot grow past 283.
constexpr int kActions = 500;
constexpr int kUpdates = 100;
constexpr int kTimers = 50;
constexpr int kListeners = 200;

// Does a small real change per frame, so the update calls are not empty.
class Ticker : public Node {
public:
    void update(float dt) override { setRotation(getRotation() + dt); }
};

// The four kinds share the 500 actions evenly, 125 each, and none finishes during a run. The move
// pair returns to its starting point every two seconds, so nodes do not drift.
FiniteTimeAction* actionFor(int i) {
    switch (i % 4) {
        case 0:
            return RepeatForever::create(Sequence::create(MoveBy::create(1.0f, Vec2(10, 0)),
                                                          MoveBy::create(1.0f, Vec2(-10, 0)), nullptr));
        case 1:
            return RepeatForever::create(RotateBy::create(2.0f, 360));
        case 2:
            // A finite Repeat with the largest 32-bit count: at one second a round it outlasts the
            // benchmark, while still going through the counting action.
            return Repeat::create(Sequence::create(FadeOut::create(0.5f), FadeIn::create(0.5f), nullptr),
                                  4294967295u);
        default:
            return RepeatForever::create(EaseSineInOut::create(ScaleTo::create(0.5f, 1.2f)));
    }
}

void buildScreen() {
    Director* director = Director::getInstance();
    director->reset();
    director->setOpenGLView(GLView::create("bench"));
    Scene* scene = Scene::create();
    std::vector<Node*> leaves;
    for (int g = 0; g < kGroups; ++g) {
        Layer* group = Layer::create();
        scene->addChild(group, g % 3);
        for (int n = 0; n < kNodesPerGroup; ++n) {
            // The first five leaves of each group are Tickers, 100 in all. The division is exact
            // only while kUpdates is a multiple of kGroups.
            Node* node = n < kUpdates / kGroups ? createAutoreleased<Ticker>() : Node::create();
            node->setContentSize(Size(40, 40));
            node->setPosition(static_cast<float>((n * 37) % 700),
                              static_cast<float>((g * 61 + n * 13) % 1300));
            // Local orders run from -2 to 2, so drawing order differs from the order of insertion.
            group->addChild(node, n % 5 - 2);
            leaves.push_back(node);
        }
    }
    for (int i = 0; i < kActions; ++i)
        leaves[static_cast<size_t>(i * 3) % leaves.size()]->runAction(actionFor(i));
    for (size_t i = 0; i < leaves.size(); ++i) {
        if (dynamic_cast<Ticker*>(leaves[i])) leaves[i]->scheduleUpdate();
    }
    for (int i = 0; i < kTimers; ++i) {
        // Intervals run from 0.1 to 0.5 seconds, ten timers on each; the callback is empty,
        // leaving only the scheduler's cost.
        leaves[static_cast<size_t>(i * 7 + 1)]->schedule([](float) {}, 0.1f * static_cast<float>(i % 5 + 1),
                                                         "timer");
    }
    for (int i = 0; i < kListeners; ++i) {
        Node* node = leaves[static_cast<size_t>(i * 9 + 2) % leaves.size()];
        auto* listener = EventListenerTouchOneByOne::create();
        // A listener that claims a touch hides it from those after it, so the full count of
        // handler calls depends on the tap missing every node.
        listener->setSwallowTouches(true);
        listener->onTouchBegan = [node](Touch* touch, Event*) {
            Vec2 p = node->convertTouchToNodeSpace(touch);
            return Rect(0, 0, 40, 40).containsPoint(p);
        };
        director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
    }
    director->runWithScene(scene);
    // One frame runs here so that the work of starting the scene stays out of the timed loops.
    director->mainLoop(1.0f / 60.0f);
}

void BM_Frame(benchmark::State& state) {
    buildScreen();
    Director* director = Director::getInstance();
    // Leaves start at x 699 at most and are 40 wide, so their resting boxes end by 739, left of
    // this point.
    const TouchPoint emptyGround{0, Vec2(745, 1330)};
    for (auto _ : state) {
        // Both events are queued before the frame, so the touch begins and ends within it and none
        // stays open into the next iteration.
        director->getTouchQueue().queue(EventTouch::EventCode::BEGAN, emptyGround);
        director->getTouchQueue().queue(EventTouch::EventCode::ENDED, emptyGround);
        director->mainLoop(1.0f / 60.0f);
    }
    director->reset();
}

// The same frame without touches: scheduler, actions and the visit only.
void BM_FrameWithoutTouches(benchmark::State& state) {
    // Builds the same screen from a reset director, so the difference from BM_Frame is the cost of
    // touch handling.
    buildScreen();
    Director* director = Director::getInstance();
    for (auto _ : state) director->mainLoop(1.0f / 60.0f);
    director->reset();
}

}  // namespace

BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWithoutTouches)->Unit(benchmark::kMicrosecond);
