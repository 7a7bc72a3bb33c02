/*
 * Keeps an item's pressed flag and runs its callback; selected() and unselected() just record
 * state, while activate() does nothing unless the item is enabled and has a callback.
 */
#include "engine/scene/MenuItem.h"

#include "engine/base/RefPtr.h"

namespace engine {

MenuItem* MenuItem::create() {
    return createAutoreleased<MenuItem>();
}

MenuItem* MenuItem::create(const Callback& callback) {
    MenuItem* item = create();
    if (item) item->setCallback(callback);
    return item;
}

bool MenuItem::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return true;
}

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    // The callback may remove the item or replace its own callback.
    RefPtr<MenuItem> keepAlive(this);
    // A copy is called, so replacing callback_ meanwhile does not destroy the running function.
    Callback callback = callback_;
    callback(this);
}

void MenuItem::selected() {
    selected_ = true;
}

void MenuItem::unselected() {
    selected_ = false;
}

Rect MenuItem::rect() const {
    return getBoundingBox();
}

}  // namespace engine
