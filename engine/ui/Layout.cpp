#include "engine/ui/Layout.h"

namespace engine::ui {

Layout* Layout::create() {
    return createAutoreleased<Layout>();
}

bool Layout::init() {
    if (!Widget::init()) return false;
    // Panels are placed by their lower-left corner, as the UI editor lays them out.
    setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    return true;
}

}  // namespace engine::ui
