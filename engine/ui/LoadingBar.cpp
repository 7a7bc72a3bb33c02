/*
 * Loads a gauge's picture, fits the widget's size to it and keeps the fill percent in range.
 */
#include "engine/ui/LoadingBar.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

LoadingBar* LoadingBar::create() {
    return createAutoreleased<LoadingBar>();
}

LoadingBar* LoadingBar::create(const std::string& name, TextureResType type, float percent) {
    return createAutoreleased<LoadingBar>(name, type, percent);
}

bool LoadingBar::init() {
    return Widget::init();
}

bool LoadingBar::init(const std::string& name, TextureResType type, float percent) {
    if (!init()) return false;
    loadTexture(name, type);
    setPercent(percent);
    return true;
}

void LoadingBar::loadTexture(const std::string& name, TextureResType type) {
    picture_.load(name, type);
    // Follows the load so that the size comes from the new picture.
    adaptSizeToPicture();
}

void LoadingBar::setPercent(float percent) {
    // NaN is tested first because std::clamp would return it unchanged, both its comparisons being
    // false.
    percent_ = std::isnan(percent) ? 0.0f : std::clamp(percent, 0.0f, 100.0f);
}

}  // namespace engine::ui
