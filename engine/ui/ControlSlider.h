#pragma once
// The extension slider: a background bar, a progress bar and a knob, with a float value between a
// minimum and a maximum (0 and 100 by default). A touch on the bar sets the value from where it is
// along the bar's width (its size is the background picture's), and so does every move of that touch;
// each change by a touch raises the value-changed callback. setValue raises nothing. Owned by its
// parent. Main thread only.
#include <functional>

#include "engine/ui/Widget.h"
#include "engine/ui/WidgetPicture.h"

namespace engine::ui {

class ControlSlider : public Widget {
public:
    using ValueChangedCallback = std::function<void(Ref* sender)>;

    ControlSlider() = default;
    static ControlSlider* create(const std::string& background, const std::string& progress,
                                 const std::string& knob, const std::string& selectedKnob = "");
    using Widget::init;
    bool init(const std::string& background, const std::string& progress, const std::string& knob,
              const std::string& selectedKnob);
    std::string getDescription() const override { return "ControlSlider"; }

    // Clamped to the range.
    void setValue(float value);
    float getValue() const { return value_; }
    // The value is clamped into a new range; a maximum below the minimum becomes the minimum.
    void setMinimumValue(float minimum);
    float getMinimumValue() const { return minimum_; }
    void setMaximumValue(float maximum);
    float getMaximumValue() const { return maximum_; }

    void setValueChangedCallback(const ValueChangedCallback& callback) { valueChanged_ = callback; }

    const WidgetPicture& getBackgroundPicture() const { return background_; }
    const WidgetPicture& getProgressPicture() const { return progress_; }
    const WidgetPicture& getKnobPicture() const { return knob_; }
    const WidgetPicture& getSelectedKnobPicture() const { return selectedKnob_; }

protected:
    const WidgetPicture* getSizingPicture() const override { return &background_; }
    void handlePress(Touch* touch) override { setValueFromTouch(touch); }
    void handleMove(Touch* touch) override { setValueFromTouch(touch); }

private:
    void setValueFromTouch(Touch* touch);

    WidgetPicture background_;
    WidgetPicture progress_;
    WidgetPicture knob_;
    WidgetPicture selectedKnob_;
    float value_ = 0.0f;
    float minimum_ = 0.0f;
    float maximum_ = 100.0f;
    ValueChangedCallback valueChanged_;
};

}  // namespace engine::ui
