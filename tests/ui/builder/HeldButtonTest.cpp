// Buttons sharing one pressed flag, driven by real touches: only the button holding the flag plays its
// release and runs its tap, and the flag comes free at the holder's release or cancel.
#include "ui/HeldButton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/BaseUI.h"
#include "ui/builder/BuilderPackage.h"

using namespace buildertest;

namespace {

constexpr int kScreen = 20;

class HeldButtonTest : public BuilderTest {
protected:
    void SetUp() override {
        BuilderTest::SetUp();
        writeLayout("csb/one_button.csb",
                    {panel("Panel_01",
                           {leaf("Button", "Button_01", R"(, "position": [100, 100], "size": [80, 80])")})});
        buttons_.push_back(build(kScreen, {layoutRow("csb/one_button.csb", -2, 0, 0,
                                                     {part(PartButton, {"Panel_01", "Button_01"})})}));
        for (int k = 1; k < 3; ++k) {
            BaseUI* ui = BaseUI::create();
            ui->setData(kScreen, 1);
            ui->setPosition(200.0f * k, 0.0f);
            scene_->addChild(ui);
            buttons_.push_back(ui);
        }
        driver_.step();
    }

    engine::Vec2 centreOf(int k) const {
        engine::Node* b = buttons_[static_cast<size_t>(k)]->getWidget(PartButton, 0);
        return b->convertToWorldSpace(
            engine::Vec2(b->getContentSize().width / 2, b->getContentSize().height / 2));
    }
    std::function<void()> record(const std::string& what) {
        return [this, what] { taps_.push_back(what); };
    }

    std::vector<BaseUI*> buttons_;
    std::vector<std::string> taps_;
    bool pressed_ = false;
    int held_ = -1;
};

TEST_F(HeldButtonTest, OnlyTheButtonHoldingTheFlagRunsItsTap) {
    for (int k = 0; k < 3; ++k)
        ui::bindHeldButton(buttons_[static_cast<size_t>(k)], pressed_, held_, k, record(std::to_string(k)));

    driver_.press(centreOf(0), 1);
    EXPECT_TRUE(pressed_);
    EXPECT_EQ(held_, 0);
    driver_.press(centreOf(1), 2);
    EXPECT_EQ(held_, 0) << "a second button cannot take a held flag";
    driver_.release(centreOf(1), 2);
    EXPECT_TRUE(taps_.empty()) << "the release of a button not holding the flag does nothing";
    EXPECT_TRUE(pressed_);
    driver_.release(centreOf(0), 1);
    EXPECT_EQ(taps_, (std::vector<std::string>{"0"}));
    EXPECT_FALSE(pressed_);

    // A release off the holder is a cancel: no tap, and the flag is free for the next button.
    driver_.press(centreOf(2), 1);
    driver_.release(engine::Vec2(700, 1200), 1);
    EXPECT_FALSE(pressed_);
    driver_.tap(centreOf(1));
    EXPECT_EQ(taps_, (std::vector<std::string>{"0", "1"}));
}

TEST_F(HeldButtonTest, WithoutAnIndexTheFlagAloneKeepsASecondPressOut) {
    ui::bindHeldButton(buttons_[0], pressed_, record("a"));
    ui::bindHeldButton(buttons_[1], pressed_, record("b"));
    ui::bindHeldButton(buttons_[2], pressed_, nullptr);

    driver_.tap(centreOf(0));
    driver_.tap(centreOf(1));
    driver_.tap(centreOf(2));  // nothing bound to run: the flag still comes free
    EXPECT_EQ(taps_, (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(pressed_);

    driver_.press(centreOf(0), 1);
    driver_.press(centreOf(1), 2);
    driver_.release(centreOf(0), 1);
    EXPECT_EQ(taps_, (std::vector<std::string>{"a", "b", "a"}));
    EXPECT_FALSE(pressed_);
}

}  // namespace
