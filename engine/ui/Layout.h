#pragma once
// The layout panel: a widget that holds other widgets. When touch-enabled it claims and swallows the
// touches that land on it, so nothing under it gets them; with clipping on, its children take touches
// only inside it. Owned by its parent. Main thread only.
#include "engine/ui/Widget.h"

namespace engine::ui {

class Layout : public Widget {
public:
    Layout() = default;
    static Layout* create();
    bool init() override;
    std::string getDescription() const override { return "Layout"; }

    virtual void setClippingEnabled(bool enabled) { clippingEnabled_ = enabled; }
    bool isClippingEnabled() const { return clippingEnabled_; }
    bool isClippingChildren() const override { return clippingEnabled_; }

private:
    bool clippingEnabled_ = false;
};

}  // namespace engine::ui
