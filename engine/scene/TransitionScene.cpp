/*
 * Runs two scenes side by side for a while and then passes control to the incoming one. Entering
 * the transition turns event dispatch off, enters the incoming scene and starts the subclass's
 * actions, whose last step calls finish(). That asks the director for the replacement, and the
 * exit and cleanup that follow treat the scene that is next differently from the one left behind.
 * Both scenes are held by RefPtr for the life of the transition.
 */
#include "engine/scene/TransitionScene.h"

#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/LayerColor.h"

namespace engine {

TransitionScene::~TransitionScene() = default;

// Fails on a null incoming scene, or when that scene is the one already running. With no running
// scene an empty one stands in, so the other methods can use `outScene_` without a null test.
bool TransitionScene::initWithDuration(float duration, Scene* inScene) {
    if (!inScene || !Scene::init()) return false;
    duration_ = duration;
    inScene_ = inScene;
    outScene_ = Director::getInstance()->getRunningScene();
    if (!outScene_) outScene_ = Scene::create();
    if (outScene_ == inScene_) {
        log("TransitionScene: the incoming scene is already running");
        return false;
    }
    return true;
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    getEventDispatcher()->setEnabled(false);
    outScene_->onExitTransitionDidStart();
    inScene_->onEnter();
    // Comes last because the subclass's actions work on an incoming scene that has already been
    // entered.
    startTransition();
}

void TransitionScene::onExit() {
    Scene::onExit();
    getEventDispatcher()->setEnabled(true);
    if (outScene_->isRunning()) outScene_->onExit();
    // When the incoming scene is the one taking over, it was already entered in onEnter and must
    // not exit here. It only learns that its transition has finished.
    if (Director::getInstance()->getNextScene() == inScene_.get()) {
        inScene_->onEnterTransitionDidFinish();
    } else if (inScene_->isRunning()) {
        inScene_->onExit();  // replaced by something else before it ended
    }
}

void TransitionScene::cleanup() {
    Scene::cleanup();
    Scene* next = Director::getInstance()->getNextScene();
    // The scene about to run keeps its actions and other state; cleaning it here would strip a
    // scene that is still needed.
    if (outScene_ != next) outScene_->cleanup();
    if (inScene_ != next) inScene_->cleanup();
}

void TransitionScene::visit() {
    if (!isVisible()) return;
    // Drawing order matters: the incoming scene covers the outgoing one, and the transition's own
    // children, such as the fade layer, come on top of both.
    outScene_->visit();
    inScene_->visit();
    Scene::visit();
}

void TransitionScene::hideOutShowIn() {
    inScene_->setVisible(true);
    outScene_->setVisible(false);
}

void TransitionScene::finish() {
    // Undoes what a transition may have changed, so both scenes are left visible and the incoming
    // one sits exactly at the origin.
    inScene_->setVisible(true);
    inScene_->setPosition(Vec2::ZERO);
    outScene_->setVisible(true);
    // Asks for the replacement only while this transition is still the next scene, so another
    // scene already chosen is not overridden.
    if (Director::getInstance()->getNextScene() == this)
        Director::getInstance()->replaceScene(inScene_.get());
}

// --- Fade -----------------------------------------------------------------------------------------------

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color) {
    auto* transition = new TransitionFade();
    if (transition->initWithDuration(duration, scene, color)) {
        transition->autorelease();
        return transition;
    }
    delete transition;
    return nullptr;
}

bool TransitionFade::initWithDuration(float duration, Scene* scene, const Color3B& color) {
    if (!TransitionScene::initWithDuration(duration, scene)) return false;
    color_ = color;
    return true;
}

void TransitionFade::startTransition() {
    // The incoming scene is drawn above the outgoing one and would cover it during the first half.
    inScene_->setVisible(false);
    // Starts fully transparent, so the outgoing scene shows at first.
    auto* layer = LayerColor::create(Color4B(color_.r, color_.g, color_.b, 0));
    layer->setName("transition fade");
    addChild(layer, 2);
    fadeLayer_ = layer;
    // With a duration of 1 second the colour fades in for 0.5, the scenes are swapped while it
    // covers them, and it fades out for 0.5 before finish(). Swapping at any other moment would
    // show the change.
    layer->runAction(
        Sequence::create(FadeIn::create(duration_ / 2), CallFunc::create([this] { hideOutShowIn(); }),
                         FadeOut::create(duration_ / 2), CallFunc::create([this] { finish(); }), nullptr));
}

// --- Move in from the bottom ----------------------------------------------------------------------------

TransitionMoveInB* TransitionMoveInB::create(float duration, Scene* scene) {
    auto* transition = new TransitionMoveInB();
    if (transition->initWithDuration(duration, scene)) {
        transition->autorelease();
        return transition;
    }
    delete transition;
    return nullptr;
}

void TransitionMoveInB::startTransition() {
    Size win = Director::getInstance()->getWinSize();
    // Starts one full window height below its resting place: with a height of 640 it moves from y
    // = -640 to 0. The outgoing scene stays visible and is gradually covered.
    inScene_->setPosition(Vec2(0.0f, -win.height));
    inScene_->runAction(Sequence::create(EaseOut::create(MoveTo::create(duration_, Vec2::ZERO), 2.0f),
                                         CallFunc::create([this] { finish(); }), nullptr));
}

}  // namespace engine
