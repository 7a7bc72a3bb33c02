/*
 * Gives popups two separate ways to come and go, along with touch blocking, a background and
 * sounds. setIsActive fades the layer and removes it by an action, without running closeCallback.
 * A windowed popup calls playWindowOpen, which wires the frame's callbacks, and later
 * playWindowClose; the end of the animation then reaches finishWindow, which runs closeCallback
 * and removes the popup.
 */
#include "ui/ModalLayer.h"

#include "Util/Kob_SoundManager.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "ui/BaseUI.h"

namespace {
constexpr int kBackGroundCount = 3;
constexpr int kDefaultBackGround = 1;
}  // namespace

ModalLayer::~ModalLayer() {
    removeAllChildren();
    if (modalListener) {
        // A fixed-priority listener is registered without a node, so it has to be taken off by
        // hand or it would go on claiming touches after the popup has gone.
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(modalListener.get());
        modalListener.reset();
    }
}

bool ModalLayer::init() {
    return engine::Layer::init();
}

void ModalLayer::modalProcess() {
    if (modalListener) return;  // one listener per popup: the destructor removes only the one it holds
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    modalListener = listener;
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(
        listener, kListenerPriority);
}

void ModalLayer::setIsActive(bool active) {
    if (active && !isActive) {
        isActive = true;
        runAction(engine::FadeTo::create(kFadeSeconds, 255));
    } else if (isActive) {
        // Drops when the fade starts, not when it ends, so a second close request during the fade
        // does not queue another removal.
        isActive = false;
        runAction(engine::Sequence::create(engine::FadeTo::create(kFadeSeconds, 0),
                                           engine::RemoveSelf::create(true), nullptr));
    }
}

void ModalLayer::menuCloseCallback(engine::Ref*) {
    setIsActive(false);
}

void ModalLayer::setBackGround(int zOrder) {
    BaseUI* screen = BaseUI::create();
    screen->setData(kBackGroundScreen, 0);
    std::vector<bool> visible(kBackGroundCount, false);
    visible[kDefaultBackGround] = true;
    screen->setIsNodeVisible(visible);
    backGroundUi = screen;
    addChild(screen, zOrder);
}

void ModalLayer::setBackGroundColor(int color) {
    if (!backGroundUi || color < 0 || color >= kBackGroundCount) return;
    std::vector<bool> visible(kBackGroundCount, false);
    visible[color] = true;
    backGroundUi->setIsNodeVisible(visible);
}

void ModalLayer::setVisibleBackGround(bool visible) {
    if (backGroundUi) backGroundUi->setVisible(visible);
}

void ModalLayer::openSound() {
    Kob_SoundManager::PlaySound(kOpenSound);
}

void ModalLayer::closeSound() {
    Kob_SoundManager::PlaySound(kCloseSound);
}

void ModalLayer::playWindowOpen(BaseUI* frame, int windowRow) {
    frame->setAnime(windowRow, 1, 1);
    frame->setTriggerCallback(windowRow, 0, [this, frame, windowRow](engine::Ref*) {
        // Step 0 would hold the window at its open pose; after a close has begun, that would keep
        // it from reaching the end that calls finishWindow.
        if (isClosing) return;
        frame->setAnimeStep(windowRow, 0);
        openSound();
    });
    frame->setPlayEndCallback(windowRow, [this](engine::Ref*) { finishWindow(); });
}

void ModalLayer::finishWindow() {
    if (isFinished) return;
    isFinished = true;
    // closeCallback may let go of the popup, yet the removal below still needs it. The callback is
    // copied for a like reason: it may assign a new closeCallback while it runs.
    engine::RefPtr<ModalLayer> keep(this);
    if (closeCallback) {
        Callback callback = closeCallback;
        callback(this);
    }
    removeFromParentAndCleanup(true);
}

void ModalLayer::playWindowClose(BaseUI* frame, int windowRow, float retrySeconds) {
    if (frame) {
        frame->setAnimeStep(windowRow, 1);
        // The retry runs on the frame and gets the frame back as its node, so it needs no pointer
        // to the popup.
        frame->runAction(engine::Sequence::create(engine::DelayTime::create(retrySeconds),
                                                  engine::CallFuncN::create([windowRow](engine::Node* node) {
                                                      static_cast<BaseUI*>(node)->setAnimeStep(windowRow, 1);
                                                  }),
                                                  nullptr));
    }
    closeSound();
}
