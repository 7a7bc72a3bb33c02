#pragma once
// The dungeon's camera: a follow action run by the game layer. Without a world rectangle (the dungeon's
// form) it only ever moves the layer up, keeping the followed node offsetY below the screen's centre and
// never scrolling back; with one it is the engine's clamped follow on the axes of its scroll type.
// Ownership: an autoreleased action owned by the action manager while it runs; retains the followed node
// (the engine's follow does). Main thread only.
#include "engine/actions/Follow.h"

class CustomFollow : public engine::Follow {
public:
    enum ScrollType { ScrollHorizontal = 0, ScrollVertical = 1, ScrollBoth = 2 };
    static constexpr float kOffsetY = 206.0f;

    static CustomFollow* create(engine::Node* followed);
    static CustomFollow* create(engine::Node* followed, ScrollType type);
    static CustomFollow* create(engine::Node* followed, ScrollType type, const engine::Rect& rect);

    bool initWithTarget(engine::Node* followed, const engine::Rect& world = engine::Rect::ZERO) override;
    CustomFollow* clone() const override;
    void step(float dt) override;

    float getLastPosY() const { return lastPosY; }
    float getAdjustY() const { return adjustY; }

    ScrollType scrollType = ScrollBoth;
    engine::Rect scrollRect;
    float lastPosY = 0.0f;
    float nowPosY = 0.0f;
    float offsetY = kOffsetY;
    float scale = 1.0f;
    float adjustY = 0.0f;

private:
    CustomFollow() = default;
    static CustomFollow* make(engine::Node* followed, ScrollType type, const engine::Rect& rect,
                              const engine::Rect& world);
};
