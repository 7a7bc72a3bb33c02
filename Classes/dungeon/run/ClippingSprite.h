#pragma once
// The guardian window at the top of the dungeon screen: a 750 x 500 clipping area whose lower edge rests
// 200 points up (300 points show) and slides down to show all 500 while the guardian casts, then back.
// The HUD's header hangs from the lower edge and moves with it. The HUD creates the window and steps it
// each frame (not the engine's scheduler); the guardian fills it and sets its movement state through the
// GuardianWindow interface.
// Ownership: a node owned by its parent (the run's UI layer); it owns its clipping node and the bottom
// sprite and node it is given as children. Main thread only.
#include <functional>

#include "dungeon/guardian/GuardianWindow.h"
#include "engine/base/Geometry.h"
#include "engine/scene/Node.h"

namespace engine {
class ClippingRectangleNode;
class Sprite;
}  // namespace engine

class ClippingSprite : public engine::Node, public GuardianWindow {
public:
    // Its movement states are GuardianWindow's ClipStill, ClipOpening and ClipClosing.
    static constexpr int kMaxInset = 200;
    static constexpr float kWidth = 750.0f;
    static constexpr float kHeight = 500.0f;
    // Opening runs fast until the inset is down to kSlowInset, then slow; closing is steady.
    static constexpr float kOpenFastSpeed = 900.0f;
    static constexpr float kOpenSlowSpeed = 200.0f;
    static constexpr int kSlowInset = 100;
    static constexpr float kCloseSpeed = 300.0f;

    using ClippingCallback = std::function<void(ClippingSprite*)>;

    static ClippingSprite* create();
    ClippingSprite() = default;
    ~ClippingSprite() override;
    bool init() override;
    std::string getDescription() const override { return "ClippingSprite"; }

    // One step of the lower edge.
    void update(float dt) override;
    // Inside the clipped area.
    void setChildSprite(engine::Node* sprite) override;
    // Not clipped: the sprite is kept centred on the lower edge, the node moved up and down with it.
    void setBottomSprite(engine::Sprite* sprite);
    void setBottomNode(engine::Node* node);
    void setClippingCallBack(const ClippingCallback& callback) { clippingCallback = callback; }
    void setClipState(int state) override { clipState = state; }

    engine::ClippingRectangleNode* getClippingNode() const { return clippingNode; }
    int getInset() const { return inset; }
    int getClipState() const { return clipState; }
    float getAdjustY() const { return adjustY; }

private:
    void place();

    engine::ClippingRectangleNode* clippingNode = nullptr;
    engine::Sprite* bottomSprite = nullptr;
    engine::Node* bottomNode = nullptr;
    int maxInset = kMaxInset;
    int inset = kMaxInset;
    int clipState = ClipStill;
    engine::Size size;
    ClippingCallback clippingCallback;
    float adjustY = 0.0f;
};
