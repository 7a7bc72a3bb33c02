/*
 * Runs the game one frame at a time and keeps the scenes in a stack whose top is the one to show.
 * Pushing, popping and replacing only edit the stack and park removed scenes in dropped_; once a
 * frame, applySceneChange compares the top with runningScene_ and makes the exit, cleanup and
 * enter calls, so several changes between two frames end as one switch. Purging and resetting
 * bypass that step and tear the scenes down at once.
 */
#include "engine/director/Director.h"

#include <algorithm>

#include "engine/actions/ActionManager.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/base/Ref.h"
#include "engine/director/GLView.h"
#include "engine/director/Scheduler.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionScene.h"

namespace engine {

Director* Director::getInstance() {
    // Never destroyed: nodes alive at exit still reach the services through it.
    static Director* director = new Director();
    return director;
}

Director::Director()
    : scheduler_(new Scheduler()),
      actionManager_(new ActionManager()),
      eventDispatcher_(new EventDispatcher()) {
    // mainLoop never updates actions itself: the scheduler calls this step and supplies the dt.
    scheduler_->setPostTimersStep([this](float dt) { actionManager_->update(dt); });
}

// --- Frame ----------------------------------------------------------------------------------------------

void Director::mainLoop(float dt) {
    if (!animating_ || ended_) return;
    inFrame_ = true;
    deltaTime_ = dt;
    MainThreadQueue::getInstance().drain();
    touchQueue_.dispatch(*eventDispatcher_);
    scheduler_->update(dt);
    // Comes after queued work, touches and timers and before the visit, so a scene they push or
    // replace is entered and drawn in this same frame.
    applySceneChange();
    if (runningScene_) runningScene_->visit();
    AutoreleasePool::getInstance().clear();
    ++totalFrames_;
    totalTime_ += dt;
    inFrame_ = false;
    // An end request waits until the frame is finished, so no scene is torn down under code still
    // running in it. Once ended_ is set, mainLoop returns at once until reset() clears it.
    if (endRequested_) {
        purgeScenes();
        ended_ = true;
    }
}

// --- Scene stack ----------------------------------------------------------------------------------------

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    if (!stack_.empty()) {
        log("Director::runWithScene: a scene is already running; replacing it");
        replaceScene(scene);
        return;
    }
    stack_.emplace_back(scene);
}

void Director::pushScene(Scene* scene) {
    if (!scene) return;
    sendCleanupToScene_ = false;
    stack_.emplace_back(scene);
}

void Director::popScene() {
    if (stack_.size() <= 1) {
        log("Director::popScene: the only scene stays");
        return;
    }
    sendCleanupToScene_ = true;
    // dropped_ holds a reference, so a popped scene that is still running lives until
    // applySceneChange has exited it.
    dropped_.push_back(stack_.back());
    stack_.pop_back();
}

void Director::popToRootScene() {
    while (stack_.size() > 1) popScene();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    // The scene may already be on the stack and held by nothing else; this reference keeps it
    // alive through the clear. With A, B stacked and A given, only B is dropped.
    RefPtr<Scene> keep(scene);
    sendCleanupToScene_ = true;
    for (auto& old : stack_) {
        if (old.get() != scene) dropped_.push_back(old);
    }
    stack_.clear();
    stack_.push_back(keep);
}

Scene* Director::getNextScene() const {
    return stack_.empty() ? nullptr : stack_.back().get();
}

Scene* Director::getSceneAt(size_t index) const {
    return index < stack_.size() ? stack_[index].get() : nullptr;
}

void Director::applySceneChange() {
    Scene* next = getNextScene();
    RefPtr<Scene> old;
    if (next != runningScene_.get()) {
        old = runningScene_;
        bool oldIsTransition = dynamic_cast<TransitionScene*>(old.get()) != nullptr;
        bool nextIsTransition = dynamic_cast<TransitionScene*>(next) != nullptr;
        // A scene covered by a push is still on the stack: it exits but gets no cleanup, so it can
        // be entered again after a pop. A replaced one gets both.
        bool oldStays = std::any_of(stack_.begin(), stack_.end(), [&old](const auto& s) { return s == old; });
        // A transition takes the outgoing scene over and exits it when it ends.
        if (old && !nextIsTransition) {
            old->onExitTransitionDidStart();
            old->onExit();
            if (!oldStays) old->cleanup();
        }
        runningScene_ = next;
        // The incoming scene of a transition is already running.
        if (next && !oldIsTransition) {
            next->onEnter();
            next->onEnterTransitionDidFinish();
        }
    }
    // Scenes taken off the stack that are not running (pushed under, or never shown) end here.
    std::vector<RefPtr<Scene>> dropped;
    // Works on a local list, since a cleanup that changes scenes may add to dropped_; those wait
    // for the next frame.
    dropped.swap(dropped_);
    for (auto& scene : dropped) {
        bool stays =
            scene == runningScene_ || scene == old ||
            std::any_of(stack_.begin(), stack_.end(), [&scene](const auto& s) { return s == scene; });
        if (!stays && !scene->isRunning()) scene->cleanup();
    }
}

void Director::purgeScenes() {
    // Keeps the scene alive through its exit and cleanup calls, which run with runningScene_
    // already null.
    RefPtr<Scene> running = runningScene_;
    runningScene_.reset();
    if (running) {
        if (running->isRunning()) {
            running->onExitTransitionDidStart();
            running->onExit();
        }
        running->cleanup();
    }
    for (auto& scene : stack_) {
        if (scene != running) scene->cleanup();
    }
    for (auto& scene : dropped_) scene->cleanup();
    stack_.clear();
    dropped_.clear();
}

// --- View -----------------------------------------------------------------------------------------------

void Director::setOpenGLView(GLView* view) {
    view_ = view;
}

Size Director::getWinSize() const {
    return view_ ? view_->getDesignResolutionSize() : GLView::getDefaultFrameSize();
}

Size Director::getWinSizeInPixels() const {
    return getWinSize() * contentScaleFactor_;
}

Size Director::getVisibleSize() const {
    return view_ ? view_->getVisibleSize() : getWinSize();
}

Vec2 Director::getVisibleOrigin() const {
    return view_ ? view_->getVisibleOrigin() : Vec2::ZERO;
}

// --- Reset ----------------------------------------------------------------------------------------------

void Director::reset() {
    // Scenes go first, while the actions, timers and listeners their exit and cleanup code may
    // touch are still in place.
    purgeScenes();
    actionManager_->removeAllActions();
    scheduler_->unscheduleAll();
    scheduler_->setTimeScale(1.0f);
    eventDispatcher_->removeAllEventListeners();
    eventDispatcher_->setEnabled(true);
    touchQueue_.clear();
    MainThreadQueue::getInstance().discardAll();
    // Releasing objects can autorelease others; a few rounds empty the pool.
    for (int round = 0; round < 8 && AutoreleasePool::getInstance().size() > 0; ++round) {
        // At most 8 rounds, so objects that keep autoreleasing others cannot hold reset here
        // forever.
        AutoreleasePool::getInstance().clear();
    }
    // Let go only now, so teardown code above still gets the view's sizes and not the defaults.
    view_.reset();
    sendCleanupToScene_ = false;
    animationInterval_ = DEFAULT_ANIMATION_INTERVAL;
    contentScaleFactor_ = 1.0f;
    displayStats_ = false;
    projection_ = Projection::DEFAULT;
    depthTest_ = false;
    animating_ = true;
    inFrame_ = false;
    endRequested_ = false;
    ended_ = false;
    totalFrames_ = 0;
    deltaTime_ = 0.0f;
    totalTime_ = 0.0;
}

}  // namespace engine
