/*
 * Builds a small test scene on the engine's director: a box that slides and takes taps, a turning
 * square and a fading one. Launch prepares the view first, since the scene's positions come from
 * the visible area. From then on timers on the background node log the state each second and, if
 * the constructor's flags ask for it, make one tap and end the run. The touch listener raises the
 * counter that report() prints.
 */
#include "DemoApplication.h"

#include <cstdio>

#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/director/Scheduler.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"

using namespace engine;

bool DemoApplication::applicationDidFinishLaunching() {
    Director* director = Director::getInstance();
    // A view that is already set is kept. One must exist before the design size is set on it
    // below, and that must happen before buildScene() reads the visible area.
    if (!director->getOpenGLView()) director->setOpenGLView(GLView::create("tarvessa"));
    director->setProjection(Director::Projection::_2D);
    director->setDepthTest(false);
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0f / 60.0f);
    director->getOpenGLView()->setDesignResolutionSize(750, 1334, ResolutionPolicy::NO_BORDER);
    buildScene();
    return true;
}

void DemoApplication::applicationDidEnterBackground() {
    Director::getInstance()->stopAnimation();
}

void DemoApplication::applicationWillEnterForeground() {
    Director::getInstance()->startAnimation();
}

void DemoApplication::buildScene() {
    Director* director = Director::getInstance();
    Size visible = director->getVisibleSize();
    Vec2 origin = director->getVisibleOrigin();
    Scene* scene = Scene::create();
    scene->setName("demo");
    LayerColor* background = LayerColor::create(Color4B(20, 30, 60, 255));
    background->setName("background");
    scene->addChild(background);

    // The box slides left and right and changes colour when tapped.
    LayerColor* box = LayerColor::create(Color4B(200, 60, 60, 255), 120, 120);
    box->setName("box");
    // This places the box's lower left corner. With a visible area 750 wide starting at 0, x runs
    // from 215 to 415, so the middle of the 120 wide box swings from 275 to 475, evenly about the
    // centre at 375. The two moves cancel out, so the box does not drift from round to round.
    box->setPosition(origin.x + visible.width / 2 - 160, origin.y + visible.height / 2 - 60);
    box->runAction(RepeatForever::create(
        Sequence::create(EaseSineInOut::create(MoveBy::create(1.0f, Vec2(200, 0))),
                         EaseSineInOut::create(MoveBy::create(1.0f, Vec2(-200, 0))), nullptr)));
    background->addChild(box);
    box_ = box;

    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // The touch is converted to the box's own coordinates, so the test follows the box as it
    // slides.
    listener->onTouchBegan = [box](Touch* touch, Event*) {
        Vec2 p = box->convertTouchToNodeSpace(touch);
        return Rect(0, 0, box->getContentSize().width, box->getContentSize().height).containsPoint(p);
    };
    // The tap counts on release, and where the finger lifts is not tested again. The tint ends on
    // the box's starting colour.
    listener->onTouchEnded = [this, box](Touch* touch, Event*) {
        ++taps_;
        box->runAction(
            Sequence::create(TintTo::create(0.2f, 60, 200, 60), TintTo::create(0.2f, 200, 60, 60), nullptr));
        log("demo: box tapped at (%.0f, %.0f), %d so far", touch->getLocation().x, touch->getLocation().y,
            taps_);
    };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, box);

    // A spinner and a blinking marker.
    Node* spinner = LayerColor::create(Color4B(240, 200, 40, 255), 60, 60);
    spinner->setName("spinner");
    // Unlike the box, the spinner is placed by its middle, so it turns in place.
    spinner->setIgnoreAnchorPointForPosition(false);
    spinner->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    spinner->setPosition(origin.x + visible.width / 2, origin.y + visible.height * 0.75f);
    spinner->runAction(RepeatForever::create(RotateBy::create(2.0f, 360)));
    background->addChild(spinner);
    spinner_ = spinner;

    Node* marker = LayerColor::create(Color4B(255, 255, 255, 255), 40, 40);
    marker->setName("marker");
    marker->setPosition(origin.x + 40, origin.y + 40);
    // One fade cycle lasts a second, so this count lasts about 136 years.
    marker->runAction(
        Repeat::create(Sequence::create(FadeOut::create(0.5f), FadeIn::create(0.5f), nullptr), 4294967295u));
    background->addChild(marker);

    // The callback uses this, box_ and spinner_, so the application object and both nodes must
    // outlive the timer.
    background->schedule(
        [this](float) {
            ++ticks_;
            log("demo: %d s, box at (%.0f, %.0f), spinner at %.0f degrees", ticks_, box_->getPositionX(),
                box_->getPositionY(), spinner_->getRotation());
        },
        1.0f, "report");
    if (tapsItself_) {
        // One tap on the middle of the box, a second and a half in.
        background->scheduleOnce(
            [box](float) {
                // Worked out when the timer fires, because the box has moved by then; 60, 60 is
                // the middle of its 120 by 120 area. Both events carry touch id 0, so they form
                // one tap.
                Vec2 centre = box->convertToWorldSpace(Vec2(60, 60));
                TouchQueue& touches = Director::getInstance()->getTouchQueue();
                touches.queue(EventTouch::EventCode::BEGAN, TouchPoint{0, centre});
                touches.queue(EventTouch::EventCode::ENDED, TouchPoint{0, centre});
            },
            1.5f, "tap");
    }
    if (endsItself_) background->scheduleOnce([](float) { Director::getInstance()->end(); }, 5.0f, "end");
    director->runWithScene(scene);
    log("demo: scene with a sliding box, a spinner and a blinking marker");
}

void DemoApplication::report() const {
    Director* director = Director::getInstance();
    std::printf("demo: ran %llu frames (%.2f s of frame time); the box was tapped %d time%s\n",
                static_cast<unsigned long long>(director->getTotalFrames()), director->getTotalTime(), taps_,
                taps_ == 1 ? "" : "s");
}
