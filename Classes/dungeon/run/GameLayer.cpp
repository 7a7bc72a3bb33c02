/*
 * Runs the physics and the game step of a dungeon run and turns gestures into GameManager events.
 * init builds the world and map layer through gameInit, then creates the gesture listener, fills
 * in its callbacks and registers it last. Taps and long taps reach GameManager as points, while a
 * finished tap and a swipe are just logged.
 */
#include "dungeon/run/GameLayer.h"

#include "dungeon/GameManager.h"
#include "dungeon/run/EventListenerGesture.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/Touch.h"

GameLayer::~GameLayer() {
    engine::log("GameLayer destructor");
    removeAllChildren();
    world.reset();
    // The callbacks capture this layer, so the listener must be unregistered before the layer is
    // gone. It is null if the base init failed.
    if (gesture) {
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(gesture);
        gesture->release();
        gesture = nullptr;
    }
}

bool GameLayer::init() {
    engine::log("-- Game Layer init --");
    if (!engine::Layer::init()) return false;
    gameInit();
    initEventListener();
    setOnTap();
    setOnTapBegan();
    setOnLongTapBegan();
    setOnLongTapEnded();
    setOnSwipe();
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(
        gesture, kGesturePriority);
    return true;
}

void GameLayer::gameInit() {
    setPositionY(0.0f);
    // This also drops the previous map layer, so pointers to it or its children must not be kept
    // across a reset.
    removeAllChildren();
    stopAllActions();
    resume();
    initPhysicsWorld();
    // With a visible height of 1134 the offset is 100 and the map layer sits at y -100.
    mapLayerOffset = (kDesignHeight - engine::Director::getInstance()->getVisibleSize().height) / 2.0f;
    mapLayer = engine::Layer::create();
    mapLayer->setPositionY(-mapLayerOffset);
    addChild(mapLayer);
    scheduleUpdate();
}

void GameLayer::initPhysicsWorld() {
    // Box2D frees a world's bodies with it, so body pointers from before this call are dead.
    world.reset();
    world = std::make_unique<b2World>(b2Vec2(0.0f, kGravity));
}

void GameLayer::update(float dt) {
    // Stepping first lets gameUpdate work with this frame's body positions.
    world->Step(dt, kVelocityIterations, kPositionIterations);
    GameManager::getInstance()->gameUpdate(dt);
}

void GameLayer::setPause(bool pause) {
    auto apply = [pause](engine::Node* node) {
        if (pause)
            node->pause();
        else
            node->resume();
    };
    apply(mapLayer);
    apply(this);
    // Reaches direct children present now; deeper nodes and children added later are not visited.
    for (engine::Node* child : mapLayer->getChildren()) apply(child);
}

void GameLayer::initEventListener() {
    gesture = EventListenerGesture::create();
    gesture->retain();
    gesture->setLongTapThreshouldSeconds(kLongTapSeconds);
    gesture->setSwipeThreshouldDistance(kSwipeDistance);
}

void GameLayer::setOnTap() {
    gesture->onTap = [](engine::Touch*) { engine::log("***** TAP ENDED *****"); };
}

void GameLayer::setOnTapBegan() {
    gesture->onTapBegan = [this](engine::Touch* touch) {
        engine::log("***** TAP BEGAN *****");
        engine::Vec2 point = convertTouchToNodeSpace(touch);
        // Moves the point from this layer's space into the map layer's: with an offset of 100, y
        // 50 becomes 150.
        point.y += mapLayerOffset;
        GameManager::getInstance()->touchedEvent(point);
    };
}

void GameLayer::setOnLongTapBegan() {
    gesture->onLongTapBegan = [this](engine::Touch* touch) {
        engine::log("***** LONG TAP BEGAN *****");
        GameManager::getInstance()->longTouchBeganEvent(convertTouchToNodeSpace(touch));
    };
}

void GameLayer::setOnLongTapEnded() {
    gesture->onLongTapEnded = [this](engine::Touch* touch) {
        engine::log("***** LONG TAP ENDED *****");
        GameManager::getInstance()->longTouchedEvent(convertTouchToNodeSpace(touch));
    };
}

void GameLayer::setOnSwipe() {
    gesture->onSwipe = [](EventListenerGesture::SwipeDirection direction) {
        // Directions start at 1, so entry 0 is a filler.
        static const char* const kLines[] = {"", "Swipe UP.", "Swipe DOWN.", "Swipe LEFT.", "Swipe RIGHT."};
        if (direction >= 1 && direction <= 4) engine::log("%s", kLines[direction]);
    };
}
