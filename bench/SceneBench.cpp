// Screens of N nodes as the game builds them (a quarter with running actions, one in twenty with a
// per-frame update, one in forty with a timer, one in ten with a touch listener): the time to tear one
// down (linear in N when each node's removal touches its own entries only), and a frame with a tap
// against the same frame without, paired round by round (Paired.h).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "Paired.h"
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

class Ticker : public Node {
public:
    void update(float dt) override { setRotation(getRotation() + dt); }
};

// A layer of `count` nodes in groups of 100, added to `scene`.
Layer* buildScreen(Scene* scene, int count) {
    Director* director = Director::getInstance();
    Layer* screen = Layer::create();
    scene->addChild(screen);
    Node* group = nullptr;
    for (int i = 0; i < count; ++i) {
        if (i % 100 == 0) {
            group = Node::create();
            screen->addChild(group, i / 100 % 3);
            continue;
        }
        Node* node = i % 20 == 1 ? createAutoreleased<Ticker>() : Node::create();
        node->setContentSize(Size(40, 40));
        node->setPosition(static_cast<float>((i * 37) % 700), static_cast<float>((i * 13) % 1300));
        group->addChild(node, i % 5 - 2);
        if (i % 4 == 0) node->runAction(RepeatForever::create(RotateBy::create(2.0f, 360)));
        if (i % 20 == 1) node->scheduleUpdate();
        if (i % 40 == 3) node->schedule([](float) {}, 0.1f, "timer");
        if (i % 10 == 5) {
            auto* listener = EventListenerTouchOneByOne::create();
            listener->setSwallowTouches(true);
            listener->onTouchBegan = [node](Touch* touch, Event*) {
                return Rect(0, 0, 40, 40).containsPoint(node->convertTouchToNodeSpace(touch));
            };
            director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
        }
    }
    return screen;
}

Scene* freshDirector() {
    Director* director = Director::getInstance();
    director->reset();
    director->setOpenGLView(GLView::create("bench"));
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    director->mainLoop(1.0f / 60.0f);
    return scene;
}

// Removing a screen of N nodes from the running scene, which releases the last reference to it.
void BM_ScreenTeardown(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Scene* scene = freshDirector();
    for (auto _ : state) {
        Layer* screen = buildScreen(scene, count);
        Director::getInstance()->mainLoop(1.0f / 60.0f);
        const auto start = std::chrono::steady_clock::now();
        screen->removeFromParent();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["nodes"] = count;
    Director::getInstance()->reset();
}
BENCHMARK(BM_ScreenTeardown)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(8000)
    ->UseManualTime()
    ->MinTime(0.5)
    ->Unit(benchmark::kMillisecond);

// One frame with a tap on empty ground (every listener's began handler runs) over one without.
void BM_FrameTapOverNoTap(benchmark::State& state) {
    Scene* scene = freshDirector();
    buildScreen(scene, 2000);
    Director* director = Director::getInstance();
    director->mainLoop(1.0f / 60.0f);
    const TouchPoint emptyGround{0, Vec2(745, 1330)};
    bench::runPaired(
        state,
        [&] {
            director->getTouchQueue().queue(EventTouch::EventCode::BEGAN, emptyGround);
            director->getTouchQueue().queue(EventTouch::EventCode::ENDED, emptyGround);
            director->mainLoop(1.0f / 60.0f);
        },
        [&] { director->mainLoop(1.0f / 60.0f); });
    director->reset();
}
BENCHMARK(BM_FrameTapOverNoTap)->UseManualTime()->MinTime(1.0)->Unit(benchmark::kMicrosecond);

}  // namespace
