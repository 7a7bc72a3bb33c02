/*
 * Turns touches along a bar into an integer percent and reports presses, releases and changes to
 * one callback. Widget calls the handle methods before its own touch callback, and presses and
 * moves go on to setPercentFromTouch. Percents set by code go through setPercent, which stays
 * silent.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/base/RefPtr.h"
#include "engine/input/Touch.h"

namespace engine::ui {

Slider* Slider::create() {
    return createAutoreleased<Slider>();
}

Slider* Slider::create(const std::string& bar, const std::string& ball, TextureResType type) {
    return createAutoreleased<Slider>(bar, ball, type);
}

bool Slider::init() {
    if (!Widget::init()) return false;
    setTouchEnabled(true);
    return true;
}

bool Slider::init(const std::string& bar, const std::string& ball, TextureResType type) {
    if (!init()) return false;
    loadBarTexture(bar, type);
    loadSlidBallTextures(ball, "", "", type);
    return true;
}

void Slider::loadBarTexture(const std::string& name, TextureResType type) {
    bar_.load(name, type);
    // The bar is the sizing picture: unless adapting is off, its width becomes the one touches are
    // measured against.
    adaptSizeToPicture();
}

void Slider::loadProgressBarTexture(const std::string& name, TextureResType type) {
    progressBar_.load(name, type);
}

void Slider::loadSlidBallTextures(const std::string& normal, const std::string& pressed,
                                  const std::string& disabled, TextureResType type) {
    ball_.load(normal, type);
    ballPressed_.load(pressed, type);
    ballDisabled_.load(disabled, type);
}

void Slider::setPercent(int percent) {
    percent_ = std::clamp(percent, 0, maxPercent_);
}

void Slider::setMaxPercent(int maxPercent) {
    maxPercent_ = std::max(1, maxPercent);
    setPercent(percent_);
}

void Slider::setPercentFromTouch(Touch* touch) {
    float width = getContentSize().width;
    if (!(width > 0.0f)) return;
    float ratio = std::clamp(convertToNodeSpace(touch->getLocation()).x / width, 0.0f, 1.0f);
    // Rounds to the nearest step, halves up: x 50 on a width of 200 gives 0.25, which with a
    // maximum of 10 is 2.5, so 3.
    int percent = static_cast<int>(std::lround(ratio * static_cast<float>(maxPercent_)));
    if (percent == percent_) return;
    percent_ = percent;
    raise(EventType::ON_PERCENTAGE_CHANGED);
}

void Slider::raise(EventType type) {
    if (!eventCallback_) return;
    EventCallback callback = eventCallback_;
    callback(this, type);
}

void Slider::handlePress(Touch* touch) {
    // The callback may drop the last reference to the slider, which the next step still needs.
    RefPtr<Slider> keepAlive(this);
    raise(EventType::ON_SLIDEBALL_DOWN);
    setPercentFromTouch(touch);
}

void Slider::handleMove(Touch* touch) {
    setPercentFromTouch(touch);
}

void Slider::handleRelease(Touch* touch, bool tapped) {
    // Raised for a release whether it is a tap or not, so a drag that ends off the bar reports up
    // too.
    raise(EventType::ON_SLIDEBALL_UP);
}

void Slider::handleCancel(Touch* touch) {
    raise(EventType::ON_SLIDEBALL_CANCEL);
}

}  // namespace engine::ui
