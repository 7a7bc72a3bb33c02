// The popup base through the driver: its fade protocol, the shared background screen, the listener that
// claims the touches reaching it (the tap effect of the scene gets none) and its removal with the popup.
#include "ui/ModalLayer.h"

#include "engine/input/EventDispatcher.h"
#include "engine/ui/Layout.h"
#include "support/PopupTiming.h"
#include "ui/DialogLayer.h"
#include "ui/ScreenEffectLayer.h"
#include "ui/support/UiTestSupport.h"

namespace uitest {
namespace {

// Steps that cover a whole fade in or out. The first test counts its own 15 and 16 steps instead,
// because it has to look at the middle of the fade.
constexpr int kFadeFrames = testsupport::kModalFadeFrames;

// Each test starts with the program launched, so current() already holds a screen to hang popups
// on.
class ModalLayerTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        launch();
    }
    // Returns a popup that is attached but not yet active. Its opacity starts at 0 so that a fade
    // in has somewhere to rise from. The returned reference keeps the popup alive after it leaves
    // its parent, which lets a test still ask for getParent().
    engine::RefPtr<ModalLayer> addPopup() {
        engine::RefPtr<ModalLayer> popup = engine::createAutoreleased<ModalLayer>();
        popup->setCascadeOpacityEnabled(true);
        popup->setOpacity(0);
        current()->addChildUi(popup.get());
        return popup;
    }
    // Counts every listener in the dispatcher, not just the popup's, so a test must compare it
    // with a count taken beforehand.
    static size_t listeners() {
        return engine::Director::getInstance()->getEventDispatcher()->getListenerCount();
    }
};

TEST_F(ModalLayerTest, ActivatingFadesInAndASecondActivationFadesOutAndRemoves) {
    engine::RefPtr<ModalLayer> popup = addPopup();
    popup->setIsActive(true);
    EXPECT_TRUE(popup->getIsActive());
    // 15 steps land inside the fade, where the opacity is strictly between its ends; 15 + 16 = 31
    // steps are past its end.
    driver().step(15);
    EXPECT_GT(popup->getOpacity(), 0);
    EXPECT_LT(popup->getOpacity(), 255);
    driver().step(16);
    EXPECT_EQ(popup->getOpacity(), 255);

    popup->setIsActive(true);  // not ignored: it closes
    EXPECT_FALSE(popup->getIsActive());
    // The active flag drops at once, but the popup stays attached until the fade out is over:
    // still there after 15 steps, gone after 31.
    driver().step(15);
    EXPECT_NE(popup->getParent(), nullptr);
    driver().step(16);
    EXPECT_EQ(popup->getParent(), nullptr);
}

TEST_F(ModalLayerTest, DeactivatingAnInactivePopupDoesNothingAndASecondCloseDuringTheFadeNothingMore) {
    engine::RefPtr<ModalLayer> popup = addPopup();
    popup->setIsActive(false);
    // Had the call started a fade out, the popup would have left its parent within these steps.
    driver().step(kFadeFrames);
    EXPECT_NE(popup->getParent(), nullptr);
    EXPECT_EQ(popup->getOpacity(), 0);

    popup->setIsActive(true);
    driver().step(kFadeFrames);
    popup->menuCloseCallback(nullptr);
    driver().step(10);
    // This second close comes 10 steps into the fade out that menuCloseCallback began.
    popup->setIsActive(false);
    EXPECT_EQ(popup->getNumberOfRunningActions(), 1u) << "one fade out, not two";
    // Together with the 10 steps above this makes exactly one fade, counted from the first close.
    // A fade restarted by the second close would still be running here.
    driver().step(kFadeFrames - 10);
    EXPECT_EQ(popup->getParent(), nullptr);
}

TEST_F(ModalLayerTest, TheBackGroundShowsOneOfItsThreeVariants) {
    engine::RefPtr<ModalLayer> popup = addPopup();
    popup->setBackGround(-1160);
    BaseUI* background = popup->getBackGroundUi();
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->getParent(), popup.get());
    EXPECT_EQ(background->getLocalZOrder(), -1160);
    // Reads all three variants at once, so each comparison also proves that the other two are
    // hidden.
    auto visible = [&] {
        return std::vector<bool>{shown(background, PartNode, 0), shown(background, PartNode, 1),
                                 shown(background, PartNode, 2)};
    };
    EXPECT_EQ(visible(), (std::vector<bool>{false, true, false}));
    // 0 picks the first variant, 1 the second, and the other values tried (2, 3 and -1) the third.
    // The cases share one popup, so each also checks that the variant before it was put away.
    const struct {
        int color;
        std::vector<bool> visible;
    } cases[] = {
        {0, {true, false, false}},  {2, {false, false, true}}, {3, {false, false, true}},
        {-1, {false, false, true}}, {1, {false, true, false}},
    };
    for (const auto& c : cases) {
        popup->setBackGroundColor(c.color);
        EXPECT_EQ(visible(), c.visible) << "colour " << c.color;
    }
    popup->setVisibleBackGround(false);
    EXPECT_FALSE(background->isVisible());
    popup->setVisibleBackGround(true);
    EXPECT_TRUE(background->isVisible());
}

TEST_F(ModalLayerTest, TheListenerClaimsTheTouchesThatReachItWhileThePopupsOwnButtonsWork) {
    putLayer<ScreenEffectLayer>(5);
    changeScene(5, 0);
    auto* scene = currentAs<ScreenEffectLayer>();
    ASSERT_NE(scene, nullptr);
    // Each tap that reaches the scene adds one child here, and the count goes from 1 to 2 below
    // because the first effect is still present.
    auto effects = [scene] { return scene->getEffectLayer()->getChildrenCount(); };
    driver().tap(Vec2(100.0f, 600.0f));
    EXPECT_EQ(effects(), 1u) << "the tap effect without a popup";

    // A popup with nothing of its own on the screen: only its listener stands between a touch and the
    // scene below.
    engine::RefPtr<ModalLayer> bare = engine::createAutoreleased<ModalLayer>();
    bare->modalProcess();
    scene->addChildUi(bare.get());
    driver().tap(Vec2(100.0f, 600.0f));
    EXPECT_EQ(effects(), 1u) << "the popup's listener took the touch";
    bare->removeFromParent();
    // The test's own reference has to go as well, or the popup would outlive its removal from the
    // scene.
    bare.reset();
    driver().step();
    driver().tap(Vec2(100.0f, 600.0f));
    EXPECT_EQ(effects(), 2u) << "the listener went with its popup";

    // The dialog installs the same listener, under its own buttons.
    int presses = 0;
    engine::RefPtr<DialogLayer> dialog = engine::createAutoreleased<DialogLayer>();
    dialog->setData("題名", {"一"}, {"OK"}, {[&](engine::Ref*) { ++presses; }});
    scene->addChildUi(dialog.get());
    driver().step(14);
    // Taken right before the tap, so effects that end while the dialog opens cannot disturb the
    // comparison.
    const size_t before = effects();
    tapButton(dialog->getButtons().at(0));
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(effects(), before) << "the button's touch went no further";
}

TEST_F(ModalLayerTest, AScreensButtonUnderThePopupsTouchableBackgroundIsNotReached) {
    engine::RefPtr<ModalLayer> popup = addPopup();
    popup->setBackGround(-1160);
    auto* panel = dynamic_cast<engine::ui::Layout*>(popup->getBackGroundUi()->getWidget(PartNode, 1));
    ASSERT_NE(panel, nullptr);
    // modalProcess is not called in this test, so this panel alone has to stop the touch.
    ASSERT_TRUE(panel->isTouchEnabled()) << "csb/common_bg_03.csb's Panel_01 must take touches";
    int presses = 0;
    BaseUI* screenButton = BaseUI::create();
    screenButton->setData(8, 0);
    screenButton->setPosition(375, 667);
    screenButton->setTouchCallback(
        0, nullptr, nullptr, [&](engine::Ref*) { ++presses; }, 0, -1);
    current()->addChild(screenButton);
    // The button is first pressed uncovered. Without that, an unchanged count at the end could
    // also come from a button that never worked.
    popup->removeFromParent();
    tapButton(screenButton);
    EXPECT_EQ(presses, 1);
    current()->addChildUi(popup.get());
    tapCoveredButton(screenButton);
    EXPECT_EQ(presses, 1);
}

TEST_F(ModalLayerTest, APopupRemovesOnlyTheListenerItInstalled) {
    const size_t before = listeners();
    {
        // Without modalProcess the popup has no listener, so neither adding nor removing it may
        // change the count.
        engine::RefPtr<ModalLayer> plain = addPopup();
        EXPECT_EQ(listeners(), before);
        plain->removeFromParent();
    }
    driver().step();
    EXPECT_EQ(listeners(), before);
    {
        engine::RefPtr<ModalLayer> modal = addPopup();
        modal->modalProcess();
        // The second call must not install another listener: the count rises by one, and removal
        // brings it back to where it was.
        modal->modalProcess();
        EXPECT_EQ(listeners(), before + 1);
        modal->removeFromParent();
    }
    driver().step();
    EXPECT_EQ(listeners(), before);
}

TEST_F(ModalLayerTest, TheOpenAndCloseSoundsAreTheirEffects) {
    engine::RefPtr<ModalLayer> popup = addPopup();
    popup->openSound();
    popup->closeSound();
    EXPECT_EQ(effectsPlayed(), (std::vector<int>{54, 53}));
    EXPECT_EQ(Kob_SoundManager::getEffectPath(54), "res/audio/se/se_popup_open.wav");
    EXPECT_EQ(Kob_SoundManager::getEffectPath(53), "res/audio/se/se_popup_close.wav");
}

}  // namespace
}  // namespace uitest
