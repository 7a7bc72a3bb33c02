/*
 * Forwards the frame step to GameManager's uiUpdate and holds a touch listener that accepts
 * touches without acting on them. init registers the listener and schedules the step; the
 * destructor unregisters it.
 */
#include "dungeon/run/UiLayer.h"

#include "dungeon/GameManager.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"

UiLayer::~UiLayer() {
    engine::log("UiLayer destructor");
    removeAllChildren();
    if (listener) {
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
        listener->release();
        listener = nullptr;
    }
}

bool UiLayer::init() {
    if (!engine::Layer::init()) return false;
    listener = engine::EventListenerTouchOneByOne::create();
    // The layer's own reference, paired with the release in the destructor, keeps the pointer
    // valid for unregistering.
    listener->retain();
    // Returning true claims the touch, so its later move and end events come to this listener too.
    listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    listener->onTouchMoved = [](engine::Touch*, engine::Event*) {};
    listener->onTouchEnded = [](engine::Touch*, engine::Event*) {};
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener,
                                                                                             kTouchPriority);
    scheduleUpdate();
    return true;
}

void UiLayer::update(float dt) {
    GameManager::getInstance()->uiUpdate(dt);
}
