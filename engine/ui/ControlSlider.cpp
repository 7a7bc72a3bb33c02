/*
 * Turns touches into a value between minimum_ and maximum_. The setters keep minimum_ <= maximum_
 * and the value inside that range, and setValueFromTouch relies on both when it maps a position
 * along the width to a value.
 */
#include "engine/ui/ControlSlider.h"

#include <algorithm>
#include <cmath>

#include "engine/base/RefPtr.h"
#include "engine/input/Touch.h"

namespace engine::ui {

ControlSlider* ControlSlider::create(const std::string& background, const std::string& progress,
                                     const std::string& knob, const std::string& selectedKnob) {
    return createAutoreleased<ControlSlider>(background, progress, knob, selectedKnob);
}

bool ControlSlider::init(const std::string& background, const std::string& progress, const std::string& knob,
                         const std::string& selectedKnob) {
    if (!Widget::init()) return false;
    background_.load(background, TextureResType::LOCAL);
    progress_.load(progress, TextureResType::LOCAL);
    knob_.load(knob, TextureResType::LOCAL);
    selectedKnob_.load(selectedKnob, TextureResType::LOCAL);
    adaptSizeToPicture();
    setTouchEnabled(true);
    return true;
}

void ControlSlider::setValue(float value) {
    // std::clamp would let NaN through, since every comparison with it is false.
    if (std::isnan(value)) return;
    value_ = std::clamp(value, minimum_, maximum_);
}

void ControlSlider::setMinimumValue(float minimum) {
    if (std::isnan(minimum)) return;
    minimum_ = minimum;
    // The maximum is raised before setValue, because std::clamp needs low <= high. With range 0 to
    // 100 and value 30, a minimum of 150 makes the maximum and the value 150 too.
    maximum_ = std::max(maximum_, minimum_);
    setValue(value_);
}

void ControlSlider::setMaximumValue(float maximum) {
    if (std::isnan(maximum)) return;
    maximum_ = std::max(maximum, minimum_);
    setValue(value_);
}

void ControlSlider::setValueFromTouch(Touch* touch) {
    float width = getContentSize().width;
    // Keeps the division below from running on a zero width.
    if (!(width > 0.0f)) return;
    // With width 200 and range 0 to 100, a touch at x = 50 gives ratio 0.25 and value 25; touches
    // past either end stop at that end.
    float ratio = std::clamp(convertToNodeSpace(touch->getLocation()).x / width, 0.0f, 1.0f);
    float value = minimum_ + ratio * (maximum_ - minimum_);
    if (value == value_) return;
    value_ = value;
    if (!valueChanged_) return;
    RefPtr<ControlSlider> keepAlive(this);
    ValueChangedCallback callback = valueChanged_;
    callback(this);
}

}  // namespace engine::ui
