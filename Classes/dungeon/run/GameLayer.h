#pragma once
// The dungeon's play layer: owns the run's Box2D world and the gesture listener, and holds the map layer
// into which the floor's chips, the avatar, the ghosts, the backgrounds and the in-map effects go. Its own
// position is the camera. Each frame it steps the world and then the run controller. A magic's cast pauses
// it through GamePauseTarget.
// Ownership: a node owned by the dungeon scene; it owns the world, and the event dispatcher keeps the
// gesture listener while it is registered (this layer unregisters it when it goes). Main thread only.
#include <box2d/box2d.h>

#include <memory>
#include <string>

#include "dungeon/guardian/GamePauseTarget.h"
#include "engine/scene/Layer.h"

class EventListenerGesture;

class GameLayer : public engine::Layer, public GamePauseTarget {
public:
    static constexpr float kDesignHeight = 1334.0f;
    static constexpr float kGravity = -9.8f;
    static constexpr int kVelocityIterations = 8;
    static constexpr int kPositionIterations = 1;
    static constexpr float kLongTapSeconds = 0.5f;
    static constexpr float kSwipeDistance = 150.0f;
    static constexpr int kGesturePriority = 2;

    ~GameLayer() override;
    bool init() override;
    std::string getDescription() const override { return "GameLayer"; }

    // The reset: position y 0, children removed, actions stopped, resumed, a fresh world and map layer,
    // the frame step scheduled. Run by init and again by each run's set-up.
    void gameInit();
    void initPhysicsWorld();
    b2World* getPhysicsWorld() const { return world.get(); }
    engine::Layer* getMapLayer() const { return mapLayer; }
    // (1334 - visible height) / 2: the map layer sits this far below the layer's origin.
    float getMapLayerOffset() const { return mapLayerOffset; }
    EventListenerGesture* getGestureListener() const { return gesture; }

    void update(float dt) override;
    // Pauses (true) or resumes the map layer, this layer and every child of the map layer.
    void setPause(bool pause) override;

    void initEventListener();
    void setOnTap();
    void setOnTapBegan();
    void setOnLongTapBegan();
    void setOnLongTapEnded();
    void setOnSwipe();

private:
    std::unique_ptr<b2World> world;
    EventListenerGesture* gesture = nullptr;
    engine::Layer* mapLayer = nullptr;
    float mapLayerOffset = 0.0f;
};
