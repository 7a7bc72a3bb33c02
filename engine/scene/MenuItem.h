#pragma once
// A tappable entry of a Menu: content size, anchor (middle by default), tag, an optional callback run
// on activation, and the force of the touch that last pressed it (0 until a menu writes one). Owned by
// its menu. Main thread only.
#include <functional>
#include <string>

#include "engine/scene/Node.h"

namespace engine {

class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;

    MenuItem() = default;
    static MenuItem* create();
    static MenuItem* create(const Callback& callback);
    bool init() override;
    std::string getDescription() const override { return "MenuItem"; }

    void setCallback(const Callback& callback) { callback_ = callback; }
    // Runs the callback when the item is enabled.
    virtual void activate();
    virtual void selected();
    virtual void unselected();
    bool isSelected() const { return selected_; }
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    // The item's rectangle in its parent's space.
    Rect rect() const;

    // The pressure of the touch on the item, written by the menu while the touch moves over it.
    void setForce(float force) { force_ = force; }
    float getForce() const { return force_; }

private:
    Callback callback_;
    bool selected_ = false;
    bool enabled_ = true;
    float force_ = 0.0f;
};

}  // namespace engine
