// The tap-effect scene base: one system effect per lifted finger where it was lifted, none for touches a
// widget or a popup claimed, none for touches that only begin, move or are cancelled.
#include "ui/ScreenEffectLayer.h"

#include "anime/AnimeSprite.h"
#include "ui/DialogLayer.h"
#include "ui/support/UiTestSupport.h"

namespace uitest {
namespace {

// Sends touches to a bare effect scene and counts the children of its effect layer, where a
// playing effect is one child. SetUp registers the layer under id 5 and changes to it, so scene_
// is the running scene. Effects take themselves away after their play, so counts are read right
// after the release, before further frames are stepped.
class ScreenEffectLayerTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        launch();
        putLayer<ScreenEffectLayer>(5);
        changeScene(5, 0);
        scene_ = currentAs<ScreenEffectLayer>();
        ASSERT_NE(scene_, nullptr);
    }
    size_t effects() const { return scene_->getEffectLayer()->getChildrenCount(); }

    ScreenEffectLayer* scene_ = nullptr;
};

TEST_F(ScreenEffectLayerTest, TheEffectLayerLiesOnTheSceneLayerAboveTheContentUnscaled) {
    EXPECT_EQ(scene_->getEffectLayer()->getParent(), scene_);
    EXPECT_EQ(scene_->getEffectLayer()->getLocalZOrder(), 0);
    const auto& children = scene_->getChildren();
    // The order in the child list stands for the drawing order: content, then effects, then UI.
    EXPECT_LT(std::find(children.begin(), children.end(), scene_->getContentLayer()),
              std::find(children.begin(), children.end(), scene_->getEffectLayer()));
    EXPECT_LT(std::find(children.begin(), children.end(), scene_->getEffectLayer()),
              std::find(children.begin(), children.end(), scene_->getUiLayer()));
}

TEST_F(ScreenEffectLayerTest, TwoFingersLiftedTogetherPlayTwoEffectsEachAtItsPoint) {
    driver().pressAll({{0, Vec2(100.0f, 200.0f)}, {1, Vec2(600.0f, 900.0f)}});
    // Nothing may play while the fingers are down; the release starts the effects.
    EXPECT_EQ(effects(), 0u);
    driver().releaseAll({{0, Vec2(100.0f, 200.0f)}, {1, Vec2(600.0f, 900.0f)}});
    ASSERT_EQ(effects(), 2u);
    std::vector<Vec2> at;
    for (engine::Node* effect : scene_->getEffectLayer()->getChildren()) at.push_back(effect->getPosition());
    // Compared as an ordered list, so the effects must also be added in the order of the fingers.
    EXPECT_EQ(at, (std::vector<Vec2>{Vec2(100.0f, 200.0f), Vec2(600.0f, 900.0f)}));
    // Each effect removes itself at the end of its play.
    driver().step(120);
    EXPECT_EQ(effects(), 0u);
}

TEST_F(ScreenEffectLayerTest, TouchesThatOnlyBeginMoveOrAreCancelledPlayNothing) {
    driver().press(Vec2(300.0f, 300.0f));
    driver().move(Vec2(320.0f, 340.0f));
    EXPECT_EQ(effects(), 0u);
    driver().cancel();
    EXPECT_EQ(effects(), 0u);
}

TEST_F(ScreenEffectLayerTest, ATouchAWidgetClaimedPlaysNoEffect) {
    int taps = 0;
    BaseUI* button = BaseUI::create();
    button->setData(8, 0);
    button->setPosition(375, 300);
    button->setTouchCallback(
        0, nullptr, nullptr, [&](engine::Ref*) { ++taps; }, 0, -1);
    scene_->addChild(button);
    tapButton(button);
    // Shows that the tap reached the button, so the missing effect is not due to a tap that went
    // astray.
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(effects(), 0u);
    // A point away from the button still plays, so the claim ended with its touch.
    driver().tap(Vec2(100.0f, 1200.0f));
    EXPECT_EQ(effects(), 1u);
}

}  // namespace
}  // namespace uitest
