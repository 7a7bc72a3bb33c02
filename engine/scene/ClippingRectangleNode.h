#pragma once
// A node whose children are drawn only inside a rectangle of its own space. The region may change every
// frame; nothing is drawn headless, so the region is state that tests and the draw phase read. Owned by
// its parent. Main thread only.
#include "engine/scene/Node.h"

namespace engine {

class ClippingRectangleNode : public Node {
public:
    ClippingRectangleNode() = default;
    static ClippingRectangleNode* create();
    static ClippingRectangleNode* create(const Rect& clippingRegion);
    std::string getDescription() const override { return "ClippingRectangleNode"; }

    void setClippingRegion(const Rect& region) { clippingRegion_ = region; }
    const Rect& getClippingRegion() const { return clippingRegion_; }
    void setClippingEnabled(bool enabled) { clippingEnabled_ = enabled; }
    bool isClippingEnabled() const { return clippingEnabled_; }

private:
    Rect clippingRegion_;
    bool clippingEnabled_ = true;
};

}  // namespace engine
