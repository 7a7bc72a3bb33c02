#pragma once
// Keeps a followed node in view by moving the node that runs this action, every frame until the
// followed node leaves the running scene. Game code subclasses it (initWithTarget and step are
// virtual; the state is protected). Owned by the action manager while it runs; retains the followed
// node. Main thread only.
#include "engine/actions/Action.h"
#include "engine/base/Geometry.h"

namespace engine {

class Follow : public Action {
public:
    // With a world rectangle the position is clamped so the view stays inside it; Rect::ZERO: no clamp.
    static Follow* create(Node* followedNode, const Rect& worldRect = Rect::ZERO);
    ~Follow() override;

    // Retains the followed node, reads the window size and computes the boundaries.
    virtual bool initWithTarget(Node* followedNode, const Rect& worldRect = Rect::ZERO);
    Follow* clone() const override;
    bool isDone() const override;
    void stop() override;
    void step(float dt) override;

    Node* getFollowedNode() const { return followedNode_; }
    bool isBoundarySet() const { return boundarySet_; }

protected:
    Follow() = default;

    Node* followedNode_ = nullptr;
    bool boundarySet_ = false;
    bool boundaryFullyCovered_ = false;
    Vec2 halfScreenSize_;
    Vec2 fullScreenSize_;
    float leftBoundary_ = 0.0f;
    float rightBoundary_ = 0.0f;
    float topBoundary_ = 0.0f;
    float bottomBoundary_ = 0.0f;
    Rect worldRect_;
};

}  // namespace engine
