/*
 * Plays the tap effect on a separate effect layer for touches that end. init creates that layer,
 * then registers a listener that forwards to onTouchesEnded, and the destructor unregisters it.
 * Only lifting a finger has an effect; the began and moved handlers are empty.
 */
#include "ui/ScreenEffectLayer.h"

#include "anime/EffectManager.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"

ScreenEffectLayer::~ScreenEffectLayer() {
    // The listener's callback captures this as a plain pointer, so it must leave the dispatcher
    // before the object dies. The pointer is null when the base init failed.
    if (touchEffectListener) {
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(touchEffectListener.get());
    }
}

bool ScreenEffectLayer::init() {
    if (!MultiResolutionLayer::init()) return false;
    effectLayer = engine::Layer::create();
    addToSceneLayer(effectLayer, effectLayer->getLocalZOrder());

    touchEffectListener = engine::EventListenerTouchAllAtOnce::create();
    touchEffectListener->onTouchesEnded = [this](const std::vector<engine::Touch*>& touches,
                                                 engine::Event* event) { onTouchesEnded(touches, event); };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        touchEffectListener.get(), this);
    return true;
}

void ScreenEffectLayer::onTouchesBegan(const std::vector<engine::Touch*>&, engine::Event*) {}

void ScreenEffectLayer::onTouchesMoved(const std::vector<engine::Touch*>&, engine::Event*) {}

void ScreenEffectLayer::onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event*) {
    for (engine::Touch* touch : touches) {
        EffectManager::getInstance()->setSystemEffect(effectLayer, kTapEffect, touch->getLocation());
    }
}
