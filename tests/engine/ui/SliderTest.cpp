/*
 * Drives two kinds of slider with touches on a bar 500 points long and checks the values they take
 * and the events they raise. The position of the touch along the bar, held to its ends, sets the
 * value. Slider rounds it to a whole step and reports only real changes, while ControlSlider keeps
 * the fraction. Values set from code are limited to the range too but reach no listener.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestScene.h"
#include "engine/ui/ControlSlider.h"
#include "engine/ui/Slider.h"

namespace {

using engine::ui::ControlSlider;
using engine::ui::Slider;
using tarvessa_test::placed;

class SliderTest : public ::testing::Test {
protected:
    // A 500-point bar from x 100 to 600 at y 100..140.
    Slider* makeSlider() { return placed(Slider::create(), ui.root(), {100, 100}, {500, 40}); }

    tarvessa_test::UiTestScene ui;
};

// Events holds every event in order; percents gets an entry only for a change, so it can be the
// shorter list.
struct Recorded {
    std::vector<std::string> events;
    std::vector<int> percents;
};

// The returned callback keeps a reference to out, which therefore has to outlive the touches sent
// to the slider.
Slider::EventCallback record(Recorded& out) {
    return [&out](engine::Ref* sender, Slider::EventType type) {
        // The event type is used as an index, so the names must stay in the order of the enum's
        // values.
        static const char* const kNames[] = {"changed", "down", "up", "cancel"};
        out.events.push_back(kNames[static_cast<int>(type)]);
        if (type == Slider::EventType::ON_PERCENTAGE_CHANGED) {
            out.percents.push_back(dynamic_cast<Slider*>(sender)->getPercent());
        }
    };
}

TEST_F(SliderTest, DraggingSetsThePercentFromTheTouchAlongTheBar) {
    Slider* slider = makeSlider();
    Recorded seen;
    slider->addEventListener(record(seen));

    ui.driver.press({100, 120});  // left end: already 0, no change
    ui.driver.move({350, 120});   // half way
    // (352 - 100) / 500 is 50.4 percent, which rounds to the 50 already set.
    ui.driver.move({352, 130});   // rounds to the same percent: no event
    ui.driver.move({900, 500});   // past the right end, off the bar
    ui.driver.release({900, 500});
    EXPECT_EQ(seen.events, (std::vector<std::string>{"down", "changed", "changed", "up"}));
    EXPECT_EQ(seen.percents, (std::vector<int>{50, 100}));
    EXPECT_EQ(slider->getPercent(), 100);
}

TEST_F(SliderTest, AMaximumPercentMakesWholeSteps) {
    Slider* slider = makeSlider();
    slider->setMaxPercent(10);
    Recorded seen;
    slider->addEventListener(record(seen));
    ui.driver.press({100 + 500 * 0.73f, 120});
    ui.driver.move({100 + 500 * 0.26f, 120});
    ui.driver.release({100 + 500 * 0.26f, 120});
    // Values round to the nearest step: 73 percent of 10 is 7.3 and gives 7, while 26 percent is
    // 2.6 and gives 3, not 2.
    EXPECT_EQ(seen.percents, (std::vector<int>{7, 3}));
}

TEST_F(SliderTest, ADisabledSliderIgnoresTouchesAndCodeChangesRaiseNothing) {
    Slider* slider = makeSlider();
    Recorded seen;
    slider->addEventListener(record(seen));
    slider->setPercent(40);
    slider->setEnabled(false);
    ui.driver.drag({150, 120}, {500, 120});
    // The empty list covers both halves of the test, the setPercent call made while the slider was
    // enabled and the drag made after it was disabled.
    EXPECT_EQ(seen.events, std::vector<std::string>{});
    EXPECT_EQ(slider->getPercent(), 40);
}

TEST_F(SliderTest, PercentStaysWithinZeroAndTheMaximum) {
    Slider* slider = Slider::create();
    slider->setPercent(150);
    EXPECT_EQ(slider->getPercent(), 100);
    slider->setPercent(-3);
    EXPECT_EQ(slider->getPercent(), 0);
    slider->setPercent(80);
    // Lowering the maximum also pulls the current percent of 80 down to 10.
    slider->setMaxPercent(10);
    EXPECT_EQ(slider->getPercent(), 10);
    // A maximum of 0 is raised to 1.
    slider->setMaxPercent(0);
    EXPECT_EQ(slider->getMaxPercent(), 1);
}

TEST_F(SliderTest, ACancelledDragReportsTheCancel) {
    Slider* slider = makeSlider();
    Recorded seen;
    slider->addEventListener(record(seen));
    ui.driver.press({350, 120});
    ui.driver.cancel();
    // The press lands half way along the bar and sets 50 at once, hence the change before the
    // cancel.
    EXPECT_EQ(seen.events, (std::vector<std::string>{"down", "changed", "cancel"}));
}

TEST_F(SliderTest, ExtensionSliderValueFollowsTheDragAndReportsEachChange) {
    ControlSlider* slider =
        placed(ControlSlider::create("bg.png", "progress.png", "knob.png"), ui.root(), {100, 100}, {500, 40});
    // Set before the callback is attached, so that values holds the drag alone.
    slider->setValue(50);
    std::vector<float> values;
    slider->setValueChangedCallback([&values](engine::Ref* sender) {
        values.push_back(dynamic_cast<ControlSlider*>(sender)->getValue());
    });
    ui.driver.press({100 + 500 * 0.73f, 120});
    // Left of the bar's start at x 100, so the value is held at 0.
    ui.driver.move({-50, 120});
    ui.driver.release({-50, 120});
    ASSERT_EQ(values.size(), 2u);
    EXPECT_NEAR(values[0], 73.0f, 1e-3f);
    EXPECT_EQ(values[1], 0.0f);

    slider->setMaximumValue(10);
    slider->setValue(50);
    EXPECT_EQ(slider->getValue(), 10.0f);
    // The value went from 0 to 10 through code, yet no callback was raised.
    EXPECT_EQ(values.size(), 2u);
}

}  // namespace
