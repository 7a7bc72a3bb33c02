#pragma once
// A dungeon ghost: a sprite (the frame "chip_30_block.png", which gives it its size and bounding box)
// with the state cycle that chases the avatar, latches on and explodes, and the timed actions of each
// state. The base versions of the actions are plain; AnimeGhost adds the figure and its animations.
// States: 0 just placed, 1 waiting, 2 homing, 3 attaching, 4 attached, 5 gone, 7 bind requested, 8 bound.
// Ownership: made by GhostManager, which keeps a reference for the run; shown as a child of the run's map
// layer. Main thread only; its timing runs as actions on the node, so a paused map layer holds it.
#include <cstdint>

#include "engine/actions/Action.h"
#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Sprite.h"

class Ghost : public engine::Sprite {
public:
    enum State {
        StatePlaced = 0,
        StateWaiting = 1,
        StateHoming = 2,
        StateAttaching = 3,
        StateAttached = 4,
        StateGone = 5,
        StateBindRequested = 7,
        StateBound = 8,
    };
    enum HomingMode { HomingWalk = 0, HomingDash = 1 };
    // One homing leg is this long (three cells of 128 map pixels).
    static constexpr float kLeg = 384.0f;
    static constexpr float kBindLead = 1.0f;
    static constexpr float kGoneHide = 2.0f;

    // A plain ghost from a sprite frame; null when the frame is not loaded.
    static Ghost* create(const std::string& frameName);

    virtual void initialize(int kind);
    // One step of the state cycle.
    using engine::Sprite::update;
    virtual void update();
    virtual void setBodyColor(int r, int g, int b);
    virtual void setLampColor(int r, int g, int b);
    virtual void homing();
    virtual void sleep();
    virtual void wait();
    virtual void equip();
    virtual void bomb();
    virtual void reject();
    virtual void bindAction();

    std::string getDescription() const override { return "Ghost"; }

    bool isMoving = false;
    bool isActive = false;
    bool isSleeping = false;
    engine::Vec2 target;
    float homingTime = 0.0f;
    float sleepTime = 0.0f;
    float waitTime = 0.0f;
    float bombDelay = 0.0f;
    float equipTime = 0.0f;
    float dashDelay = 0.0f;
    float bindTime = 0.0f;
    int32_t state = StatePlaced;
    int32_t damage = 0;
    int32_t homingMode = HomingWalk;
    engine::RefPtr<engine::Action> currentAction;

protected:
    Ghost() = default;
    // Runs `action` on the node and keeps it as the current one.
    void start(engine::Action* action);
};
