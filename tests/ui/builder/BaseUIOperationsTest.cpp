// The operations on a built screen: animation rows, the frame checker, texts and labels with their list
// forms, nodes, gauges, pictures, sliders, and the button press protocol driven by real touches.
#include "ui/BaseUI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Util/Kob_SoundManager.h"
#include "anime/AnimeSprite.h"
#include "engine/actions/ActionInterval.h"
#include "engine/audio/AudioEngine.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextBMFont.h"
#include "ui/builder/BuilderPackage.h"

using namespace buildertest;

namespace {

// Screen rows: 0 the frame animation, 1 a layout with every kind of widget, 2 the skin animation,
// 3 a layout of three buttons side by side.
constexpr int kFrameRow = 0, kWidgetRow = 1, kSkinRow = 2, kButtonRow = 3;

// Every test starts from a fresh screen 10 with the four rows above. The widget lists set the
// indices used throughout: text 1 and node 2 are missing on purpose, so the operations can be
// tried on gaps.
class BaseUIOperationsTest : public BuilderTest {
protected:
    void SetUp() override {
        BuilderTest::SetUp();
        // SysFont_02 exists here but no record asks for it, so text index 2 is SysFont_03.
        writeLayout(
            "csb/kinds.csb",
            {panel("Panel_01", {leaf("Text", "SysFont_01"), leaf("Text", "SysFont_02"),
                                leaf("Text", "SysFont_03"), leaf("TextBMFont", "BMFont_01"),
                                leaf("TextBMFont", "BMFont_02"), leaf("LoadingBar", "LoadingBar_01"),
                                leaf("ImageView", "Image_01"), leaf("ImageView", "Image_02"),
                                leaf("Slider", "Slider_01", R"(, "position": [375, 600], "size": [300, 40])"),
                                leaf("ScrollView", "ScrollView_01"), panel("Widget_01", {})})});
        // The buttons are 80 wide with centres 200 apart, so a tap in the middle of one cannot
        // touch its neighbour.
        writeLayout("csb/buttons.csb",
                    {panel("Panel_01",
                           {leaf("Button", "Button_01", R"(, "position": [100, 100], "size": [80, 80])"),
                            leaf("Button", "Button_02", R"(, "position": [300, 100], "size": [80, 80])"),
                            leaf("Button", "Button_03", R"(, "position": [500, 100], "size": [80, 80])")})});
        ui_ = build(
            10,
            {animeRow(kFrame, -2, 0, 0),
             layoutRow(
                 "csb/kinds.csb", -2, 0, 0,
                 {part(PartText, {"Panel_01", "SysFont_01"}), part(PartText, {"Panel_01", "SysFont_gone"}),
                  part(PartText, {"Panel_01", "SysFont_03"}), part(PartBMFont, {"Panel_01", "BMFont_01"}),
                  part(PartBMFont, {"Panel_01", "BMFont_02"}),
                  part(PartLoadingBar, {"Panel_01", "LoadingBar_01"}),
                  part(PartImage, {"Panel_01", "Image_01"}), part(PartImage, {"Panel_01", "Image_02"}),
                  part(PartSlider, {"Panel_01", "Slider_01"}), part(PartNode, {"Panel_01", "ScrollView_01"}),
                  part(PartNode, {"Panel_01", "Widget_01"}), part(PartNode, {"Panel_01", "Widget_gone"})}),
             animeRow(kSkinId, -2, 0, 0),
             layoutRow(
                 "csb/buttons.csb", -2, 0, 0,
                 {part(PartButton, {"Panel_01", "Button_01"}), part(PartButton, {"Panel_01", "Button_02"}),
                  part(PartButton, {"Panel_01", "Button_03"})})});
        // One frame runs before the journal is cleared, so anything played while the screen starts
        // up is not counted as a result of the test.
        driver_.step();
        engine::AudioEngine::getInstance()->clearJournal();
        Kob_SoundManager::ResetSoundEffectsNum();
    }

    template <typename T>
    T* widget(int kind, int i) const {
        // The dynamic_cast gives null for a missing widget as well as for one of another type, so
        // the helpers below may return null and are dereferenced only at indices known to exist.
        return dynamic_cast<T*>(ui_->getWidget(kind, i));
    }
    engine::ui::Text* text(int i) const { return widget<engine::ui::Text>(PartText, i); }
    engine::ui::TextBMFont* label(int i) const { return widget<engine::ui::TextBMFont>(PartBMFont, i); }
    engine::ui::Button* button(int i) const { return widget<engine::ui::Button>(PartButton, i); }
    // Valid for rows 0 and 2 only; the layout rows have no sprite to ask.
    ss::Player* player(int row) const { return ui_->getAnimeSprite(row)->getPlayer(); }
    engine::Vec2 centreOf(int buttonIndex) const {
        engine::Node* b = button(buttonIndex);
        // Half the content size is the middle in the button's own coordinates, (40, 40) for these
        // buttons. Touches are sent in world coordinates, hence the conversion.
        return b->convertToWorldSpace(
            engine::Vec2(b->getContentSize().width / 2, b->getContentSize().height / 2));
    }
    // The effects the audio engine was asked to play.
    Strings playedEffects() const {
        Strings paths;
        // The journal records other operations too, so only requests to play an effect are kept,
        // in the order they were made.
        for (const auto& call : engine::AudioEngine::getInstance()->getJournal()) {
            if (call.op == engine::AudioEngine::Op::PLAY_EFFECT) paths.push_back(call.path);
        }
        return paths;
    }

    // A plain pointer that does not keep the screen alive: a test that removes the screen must
    // hold on to whatever it still wants to read.
    BaseUI* ui_ = nullptr;
};

// Each call is checked on the player or sprite of its row, and at the end the same calls are tried
// on rows without an animation.
TEST_F(BaseUIOperationsTest, AnimationRowOperationsReachTheRowSpriteAndNothingElse) {
    ui_->setAnime(kFrameRow, kIdle, 0);
    EXPECT_EQ(player(kFrameRow)->getPlayAnimeName(), "frame/idle");
    driver_.step(5);
    // With two arguments the frame changes and the animation stays; adding 3 afterwards counts
    // from there, 2 + 3 = 5.
    ui_->setAnimeFrame(kFrameRow, 2);
    EXPECT_EQ(player(kFrameRow)->getFrameNo(), 2);
    ui_->addAnimeFrame(kFrameRow, 3);
    EXPECT_EQ(player(kFrameRow)->getFrameNo(), 5);

    // With an animation given as well, the call switches to it, goes to the frame and sets the
    // step to 0. That is why frame 4 still stands after three more frames.
    ui_->setAnimeFrame(kFrameRow, kOnce, 4);
    EXPECT_EQ(player(kFrameRow)->getPlayAnimeName(), "frame/once");
    EXPECT_EQ(ui_->getAnimeStep(kFrameRow), 0.0f);
    driver_.step(3);
    EXPECT_EQ(player(kFrameRow)->getFrameNo(), 4) << "held on the frame it was given";
    // Setting the step to 1 is what lets a held row play again.
    ui_->setAnimeStep(kFrameRow, 1);
    EXPECT_EQ(ui_->getAnimeStep(kFrameRow), 1.0f);

    ui_->setAnimeScale(kFrameRow, 0.5f);
    ui_->setIsAnimeVisible(kFrameRow, false);
    EXPECT_EQ(ui_->getAnimeSprite(kFrameRow)->getScale(), 0.5f);
    EXPECT_FALSE(ui_->getAnimeSprite(kFrameRow)->isVisible());

    ui_->setPartsCell(kSkinRow, 1);
    EXPECT_EQ(player(kSkinRow)->getPartCell("body").cell, "body_2");
    engine::Node* extra = engine::Node::create();
    ui_->addAnimeParts(kFrameRow, "ray_02", extra);
    EXPECT_EQ(extra->getParent(), player(kFrameRow)->getPartSprite("ray_02"));

    // A layout row, a row past the screen and a negative row have no animation: nothing happens.
    for (int row : {kWidgetRow, 7, 40, -1}) {
        // The rows stand for different misses: 1 is a layout, 7 is beyond this screen's four rows,
        // 40 is beyond the 32 a screen can hold, and -1 lies before the start.
        ui_->setAnimeStep(row, 1);
        ui_->setAnime(row, 0, 0);
        ui_->setAnimeFrameChecker(row, 8, 0);
        EXPECT_EQ(ui_->getAnimeStep(row), 0.0f);
        EXPECT_EQ(ui_->getAnimeSprite(row), nullptr);
    }
    // A checker on a row without an animation must not leave an action waiting on the screen
    // either.
    EXPECT_EQ(ui_->getNumberOfRunningActions(), 0u);
}

// Both callbacks are handed the row's sprite, whereas buttons and the frame checker hand over the
// screen.
TEST_F(BaseUIOperationsTest, TriggerAndPlayEndCallbacksReceiveTheRowSprite) {
    std::vector<engine::Ref*> triggers;
    std::vector<engine::Ref*> ends;
    ui_->setTriggerCallback(kFrameRow, 0, [&](engine::Ref* sender) { triggers.push_back(sender); });
    ui_->setPlayEndCallback(kFrameRow, [&](engine::Ref* sender) { ends.push_back(sender); });
    ui_->setAnime(kFrameRow, kIdle, 0);  // the row plays its first animation endlessly since it was built
    // The last argument is the number of plays: 1 plays once and reports its end, 0 repeats
    // without end.
    ui_->setAnime(kFrameRow, kOpen, 1);
    // Five frames beyond the end give a repeated trigger or end the chance to show up in the
    // lists.
    driver_.step(kOpenFrames + 5);
    AnimeSprite* sprite = ui_->getAnimeSprite(kFrameRow);
    EXPECT_EQ(triggers, std::vector<engine::Ref*>{sprite});
    EXPECT_EQ(ends, std::vector<engine::Ref*>{sprite}) << "a one-time play ends once";

    ui_->setPlayEndCallback(kFrameRow, nullptr);
    // The second one-time play also runs out, so the count would reach 2 if the old callback were
    // still bound.
    ui_->setAnime(kFrameRow, kOnce, 1);
    driver_.step(10);
    EXPECT_EQ(ends.size(), 1u) << "an empty callback clears the binding";
}

// The checker waits for the time a frame number stands for, then holds the row one frame earlier
// if it is still playing, and runs the callback in either case.
TEST_F(BaseUIOperationsTest, TheFrameCheckerHoldsAPlayingRowOnTheFrameBefore) {
    ui_->setAnime(kFrameRow, kOpen, 1);
    int callbacks = 0;
    engine::Ref* sender = nullptr;
    // At 60 frames a second, frame 30 means a wait of 30/60 = 0.5 s and a hold on frame 30 - 1 =
    // 29.
    ui_->setAnimeFrameChecker(kFrameRow, 30, 0, [&](engine::Ref* s) {
        ++callbacks;
        sender = s;
        EXPECT_EQ(player(kFrameRow)->getFrameNo(), 29) << "the check runs before the callback";
    });
    driver_.step(29);
    EXPECT_EQ(ui_->getAnimeStep(kFrameRow), 1.0f) << "half a second has not passed yet";
    // Three more frames go safely past the thirtieth, so the result does not hang on rounding in
    // the summed frame times.
    driver_.step(3);
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(sender, ui_);
    EXPECT_EQ(ui_->getAnimeStep(kFrameRow), 0.0f);
    EXPECT_EQ(player(kFrameRow)->getFrameNo(), 29);
    // Without the hold the row would have moved on by ten frames here.
    driver_.step(10);
    EXPECT_EQ(player(kFrameRow)->getFrameNo(), 29);

    // A row already held is left where it is; the callback still runs.
    ui_->setAnimeFrame(kFrameRow, 40);
    ui_->setAnimeFrameChecker(kFrameRow, 8, 0, [&](engine::Ref*) { ++callbacks; });
    driver_.step(10);
    // A check that acted on a held row would have put it on 8 - 1 = 7.
    EXPECT_EQ(player(kFrameRow)->getFrameNo(), 40);
    EXPECT_EQ(callbacks, 2);
}

// A loop key frame jumps by itself but keeps its target stored. The screen's update then jumps to
// that target again and clears it, with -1 meaning that nothing is pending.
TEST_F(BaseUIOperationsTest, UpdateAppliesThePendingLoopJumpOfEveryAnimationRow) {
    ui_->setAnime(kFrameRow, kLoop, 0);
    AnimeSprite* sprite = ui_->getAnimeSprite(kFrameRow);
    // The "loop" key frame jumps at once and leaves the jump pending.
    ASSERT_TRUE(driver_.runUntil([&] { return sprite->getLoopFrame() == kLoopJumpTo; }, kLoopJumpAt + 5));
    EXPECT_EQ(player(kFrameRow)->getFrameNo(), kLoopJumpTo);
    // Normal play moves one frame past the target, so the jump made by update can be told from no
    // jump at all.
    driver_.step();
    EXPECT_EQ(player(kFrameRow)->getFrameNo(), kLoopJumpTo + 1);
    ui_->update();
    EXPECT_EQ(player(kFrameRow)->getFrameNo(), kLoopJumpTo);
    EXPECT_EQ(sprite->getLoopFrame(), -1);
}

TEST_F(BaseUIOperationsTest, TextsAndLabelsBySingleIndexAndByList) {
    // Texts: 0, a missing 1, 2. A list longer than the texts stops at the count; a shorter one at its end.
    ui_->setText({"a", "b", "c", "d", "e"});
    EXPECT_EQ(text(0)->getString(), "a");
    EXPECT_EQ(text(2)->getString(), "c");
    // The list ends before index 2, so that text keeps "c" and is not emptied.
    ui_->setText({"x", "y"});
    EXPECT_EQ(text(0)->getString(), "x");
    EXPECT_EQ(text(2)->getString(), "c");
    ui_->setText(1, "nowhere");
    ui_->setText(3, "past the count");
    ui_->setText(-1, "before the start");
    EXPECT_EQ(text(0)->getString(), "x");
    EXPECT_EQ(text(2)->getString(), "c");

    ui_->setIsTextVisible({false, false, false});
    EXPECT_FALSE(text(0)->isVisible());
    EXPECT_FALSE(text(2)->isVisible());
    ui_->setIsTextVisible(2, true);
    EXPECT_TRUE(text(2)->isVisible());

    const engine::Color4B fill(110, 58, 37, 255), outline(255, 255, 255, 255);
    // Sets fill, outline colour and outline size in one call; the two calls after it change the
    // outline and the fill separately.
    ui_->setTextColorSet(0, fill, outline, 3);
    EXPECT_EQ(text(0)->getTextColor(), fill);
    EXPECT_EQ(text(0)->getOutlineColor(), outline);
    EXPECT_EQ(text(0)->getOutlineSize(), 3);
    ui_->setTextOutLineColor(2, fill, 1);
    EXPECT_EQ(text(2)->getOutlineSize(), 1);
    ui_->setTextColor(2, outline);
    EXPECT_EQ(text(2)->getTextColor(), outline);

    // There are two labels for three strings, so the third is dropped.
    ui_->setBMFontText({"1", "2", "3"});
    EXPECT_EQ(label(1)->getString(), "2");
    ui_->setBMFontText(0, "first");
    EXPECT_EQ(label(0)->getString(), "first");
    ui_->setIsBMFontVisble({true, false});
    EXPECT_FALSE(label(1)->isVisible());
    ui_->setIsBMFontVisble(1, true);
    EXPECT_TRUE(label(1)->isVisible());
    ui_->setBMFontColor(0, engine::Color3B(1, 2, 3));
    EXPECT_EQ(label(0)->getColor(), engine::Color3B(1, 2, 3));
    ui_->setBMFontGlobalZorder(0, -5.0f);
    EXPECT_EQ(label(0)->getGlobalZOrder(), -5.0f);
    // This also replaces the -5 just given to label 0, so a single label's order has to be set
    // after this call, not before.
    ui_->setAllZorder(-1100.0f);
    EXPECT_EQ(label(0)->getGlobalZOrder(), -1100.0f);
    EXPECT_EQ(label(1)->getGlobalZOrder(), -1100.0f);
    EXPECT_EQ(text(0)->getGlobalZOrder(), 0.0f) << "only the bitmap-font labels";
}

// Groups are counted from the right, so the first group has one to three digits and a length
// divisible by three must not start with a comma: "123456" becomes "123,456".
TEST_F(BaseUIOperationsTest, NumericTextsGetACommaBeforeEveryThreeDigitsFromTheRight) {
    const struct {
        const char* digits;
        const char* shown;
    } cases[] = {{"", ""},
                 {"7", "7"},
                 {"123", "123"},
                 {"1000", "1,000"},
                 {"12345", "12,345"},
                 {"123456", "123,456"},
                 {"1234567", "1,234,567"},
                 {"1000000", "1,000,000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.digits);
        // The same digits go through three entry points: one text, one label by index, and the
        // list form, whose single entry lands on label 0.
        ui_->setNumericText(0, c.digits);
        EXPECT_EQ(text(0)->getString(), c.shown);
        ui_->setBMFontNumericText(1, c.digits);
        EXPECT_EQ(label(1)->getString(), c.shown);
        ui_->setBMFontNumericText({c.digits});
        EXPECT_EQ(label(0)->getString(), c.shown);
    }
}

// Samples the opacity over two full cycles, since a single one would not show that the action
// repeats.
TEST_F(BaseUIOperationsTest, FadeActionsRepeatAWaitAFadeOutAndAFadeIn) {
    ui_->setTextFadeAction(0, 0.5f, 0.5f, 1.0f);
    ui_->setBMFontFadeAction(0, 0.25f, 0.25f, 0.0f);
    EXPECT_EQ(text(0)->getNumberOfRunningActions(), 1u);
    // At 60 frames a second the wait lasts until frame 60, the lowest point is at 90 and the cycle
    // ends at 120; the second low point follows at 210.
    std::vector<int> opacity;  // per frame; one cycle lasts 2 s: wait 1 s, out 0.5 s, in 0.5 s
    for (int frame = 0; frame < 240; ++frame) {
        driver_.step();
        opacity.push_back(text(0)->getOpacity());
    }
    // Takes the frames from "from" up to but not including "to". Ranges around the turning points
    // are used because the exact frame of an extreme may shift by one.
    const auto lowest = [&](int from, int to) {
        return *std::min_element(opacity.begin() + from, opacity.begin() + to);
    };
    const auto highest = [&](int from, int to) {
        return *std::max_element(opacity.begin() + from, opacity.begin() + to);
    };
    EXPECT_EQ(lowest(0, 55), 255) << "still waiting";
    // Fading 255 down over 30 frames changes about 8.5 per frame, so a limit of 10 allows for
    // missing the exact low point by one frame.
    EXPECT_LE(lowest(80, 100), 10) << "faded out";
    EXPECT_GE(highest(110, 170), 245) << "faded back in";
    EXPECT_LE(lowest(200, 220), 10) << "and again";
    // A wait of 0 must still give one running action on the label.
    EXPECT_EQ(label(0)->getNumberOfRunningActions(), 1u);
}

TEST_F(BaseUIOperationsTest, NodesGaugesPicturesAndSliders) {
    // Nodes: 0 the scroll view, 1 a panel, 2 missing.
    engine::Node* child = engine::Node::create();
    // Attaching a child also switches on opacity cascading in the holder, so that fading the node
    // takes the child with it.
    ui_->setNode(1, child);
    engine::Node* holder = ui_->getWidget(PartNode, 1);
    EXPECT_EQ(child->getParent(), holder);
    EXPECT_TRUE(holder->isCascadeOpacityEnabled());
    // Ten seconds is long enough for the action to be still running at the removal, so the count
    // of 0 afterwards can only come from the clean-up.
    child->runAction(engine::DelayTime::create(10.0f));
    // Keeps the child alive once its parent lets go, because it is read and attached again below.
    engine::RefPtr<engine::Node> keep(child);
    ui_->removeNode(1, child);
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u) << "removed with clean-up";
    ui_->setNode(2, child);
    EXPECT_EQ(child->getParent(), nullptr) << "the missing node takes nothing";

    // 300 - 256 = 44: the value wraps instead of stopping at 255, so callers have to stay within 0
    // to 255.
    ui_->setNodeOpacity(1, 300);
    EXPECT_EQ(holder->getOpacity(), 44) << "the low 8 bits";
    ui_->setIsNodeVisible({true, false, false});
    EXPECT_FALSE(holder->isVisible());
    ui_->setIsNodeVisible(1, true);
    EXPECT_TRUE(holder->isVisible());

    auto* view = widget<engine::ui::ScrollView>(PartNode, 0);
    ASSERT_NE(view, nullptr);
    // The view must start with a direction; if it were NONE already, the check after the two calls
    // would prove nothing.
    ASSERT_NE(view->getDirection(), engine::ui::ScrollView::Direction::NONE);
    ui_->setIsScrollEnable(0, false);
    ui_->setIsScrollEnable(0, true);
    EXPECT_EQ(view->getDirection(), engine::ui::ScrollView::Direction::NONE) << "true does not give it back";
    // Node 1 is a plain panel, and the call has to pass over it without harm.
    ui_->setIsScrollEnable(1, false);  // not a scroll view

    ui_->setGaugeNum(0, 37.5f);
    EXPECT_EQ(widget<engine::ui::LoadingBar>(PartLoadingBar, 0)->getPercent(), 37.5f);

    ui_->setImageFile(1, "icon_item_01.png");
    const engine::ui::WidgetPicture& picture = widget<engine::ui::ImageView>(PartImage, 1)->getPicture();
    EXPECT_EQ(picture.getName(), "icon_item_01.png");
    EXPECT_EQ(picture.getResType(), engine::ui::Widget::TextureResType::PLIST)
        << "from the sprite-frame cache";
    ui_->setIsImageVisible({false, false});
    EXPECT_FALSE(widget<engine::ui::ImageView>(PartImage, 1)->isVisible());
    ui_->setIsImageVisible(0, true);
    EXPECT_TRUE(widget<engine::ui::ImageView>(PartImage, 0)->isVisible());

    auto* slider = widget<engine::ui::Slider>(PartSlider, 0);
    // The current value comes first and the maximum second: 5 of 10.
    ui_->setSliderParam(0, 5, 10);
    EXPECT_EQ(slider->getPercent(), 5);
    EXPECT_EQ(slider->getMaxPercent(), 10);
    ui_->setSliderPercent(0, 7);
    EXPECT_EQ(slider->getPercent(), 7);
    int events = 0;
    ui_->setSliderCallback(0, [&](engine::Ref*, engine::ui::Slider::EventType) { ++events; });
    // A real touch is sent because setting the percentage in code is not what the callback is
    // being tested for.
    driver_.tapNode(slider);
    EXPECT_GT(events, 0);
    ui_->setIsSliderEnable(0, false);
    EXPECT_FALSE(slider->isEnabled());
}

// Follows the press protocol through a normal tap, a silent button, a press that is dragged off
// and a button with no binding.
TEST_F(BaseUIOperationsTest, AButtonRunsItsCallbacksWithTheScreenAndPlaysItsSoundAtTheRelease) {
    Strings calls;
    std::vector<engine::Ref*> senders;
    const auto record = [&](const std::string& what) {
        // The name is captured by value because the parameter is gone once the outer lambda
        // returns, while the callback runs much later. The two lists live as long as the test and
        // are captured by reference.
        return [&calls, &senders, what](engine::Ref* sender) {
            calls.push_back(what);
            senders.push_back(sender);
        };
    };
    ui_->setTouchCallback(1, record("began"), record("cancelled"), record("ended"), 0.5f, 56);
    ui_->setTouchCallback(2, record("began 2"), record("cancelled 2"), record("ended 2"), 0.0f, -1);

    LogCapture log;
    driver_.tap(centreOf(1));
    EXPECT_EQ(calls, (Strings{"began", "ended"}));
    EXPECT_EQ(senders, (std::vector<engine::Ref*>{ui_, ui_})) << "callbacks receive the screen";
    EXPECT_EQ(playedEffects(), Strings{"res/audio/se/se_button_select.wav"});
    EXPECT_TRUE(log.contains("-- 56 se_Id --"));

    calls.clear();
    // Cleared together with the calls so that the sound of the first tap does not count for the
    // second.
    engine::AudioEngine::getInstance()->clearJournal();
    driver_.tap(centreOf(2));
    EXPECT_EQ(calls, (Strings{"began 2", "ended 2"}));
    EXPECT_EQ(playedEffects(), Strings{}) << "sound -1 plays nothing";
    // The sound number is logged even when it is -1 and nothing is played.
    EXPECT_TRUE(log.contains("-- -1 se_Id --"));

    // A release outside the button is a cancel: no sound, and the button can be pressed again.
    calls.clear();
    driver_.press(centreOf(1));
    // The point lies far above the buttons, which are centred at a height of 100, so the press
    // ends outside.
    driver_.release(engine::Vec2(700, 1200));
    driver_.tap(centreOf(1));
    EXPECT_EQ(calls, (Strings{"began", "cancelled", "began", "ended"}));
    // Two presses but one sound: the cancelled one adds nothing, and the single entry belongs to
    // the completed tap.
    EXPECT_EQ(playedEffects(), Strings{"res/audio/se/se_button_select.wav"});

    calls.clear();
    driver_.tap(centreOf(0));
    EXPECT_EQ(calls, Strings{}) << "an unbound button runs nothing";
}

// The pressed flag belongs to the button and not to the finger, so a second touch cannot start the
// action twice.
TEST_F(BaseUIOperationsTest, ASecondFingerOnAPressedButtonRunsNoSecondBegan) {
    int began = 0, ended = 0;
    // The cancelled callback is null, which a binding allows for any step it does not need.
    ui_->setTouchCallback(
        0, [&](engine::Ref*) { ++began; }, nullptr, [&](engine::Ref*) { ++ended; }, 0.0f, -1);
    driver_.press(centreOf(0), 1);
    driver_.press(centreOf(0), 2);
    EXPECT_EQ(began, 1);
    // Finger 2 is still down here; the release of finger 1 alone ends the press and clears the
    // flag.
    driver_.release(centreOf(0), 1);
    EXPECT_EQ(ended, 1);
    driver_.press(centreOf(0), 1);
    EXPECT_EQ(began, 2) << "the end cleared the pressed flag";
}

// Covers the life of a binding: a new one replaces the old, touches can be switched off and on, an
// index past the end is ignored, and a callback may remove the screen it belongs to.
TEST_F(BaseUIOperationsTest, ButtonBindingsAreReplacedSwitchedAndSurviveTheirScreenGoing) {
    int first = 0, second = 0;
    ui_->setTouchCallback(
        0, nullptr, nullptr, [&](engine::Ref*) { ++first; }, 0.0f, -1);
    ui_->setTouchCallback(
        0, nullptr, nullptr, [&](engine::Ref*) { ++second; }, 0.0f, -1);
    // One tap after two bindings shows that they do not add up: only the later one runs.
    driver_.tap(centreOf(0));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);

    ui_->setIsButtonTouch(0, false);
    driver_.tap(centreOf(0));
    EXPECT_EQ(second, 1) << "touch switched off";
    ui_->setIsButtonTouch(0, true);

    // Three buttons exist, so index 3 binds nothing, and the first counter stays at 0.
    ui_->setTouchCallback(
        3, nullptr, nullptr, [&](engine::Ref*) { ++first; }, 0.0f, 56);  // past the count
    EXPECT_EQ(first, 0);

    // The ended callback may take the screen away; the handler finishes on a live screen.
    engine::RefPtr<engine::ui::Button> held(button(0));
    ui_->setTouchCallback(
        0, nullptr, nullptr,
        [&](engine::Ref* sender) {
            ++second;
            // The downcast relies on the sender of a button callback being the screen itself.
            static_cast<BaseUI*>(sender)->removeFromParent();
        },
        0.0f, 57);
    driver_.tap(centreOf(0));
    EXPECT_EQ(second, 2);
    // These frames let the references kept for the running handler expire, so the screen is really
    // destroyed before the button's parent is read.
    driver_.step(2);
    EXPECT_EQ(held->getParent(), nullptr) << "the screen and its layouts are gone";
}

}  // namespace
