// The pause menu: its four commands from the command table, close resuming the run after the frame's
// closing part, give up asking first and leading to the game-over screen with the give-up sent, the
// gathered-items view and the in-game settings over it.
#include "dungeon/continue/ContinueTestSupport.h"
#include "engine/scene/TransitionScene.h"

namespace continuetest {
namespace {

// These tests open the pause menu over the host scene, tap one of its commands and follow what
// comes of it: a resumed run, a give-up sent to the server, or another layer on top. The menu's
// only way back into the run is its resume callback, which the fixture counts, so each road checks
// that count as well as its own result. Closing and giving up end in steps spread over many
// frames, and the tests wait for those before judging.
class PauseLayerTest : public ContinueTest {
protected:
    // The callback is set before the layer is activated, so an early resume would be counted too.
    // The extra 30 frames let the opening finish before a test taps anything. A failed creation
    // returns null.
    PauseLayer* pause() {
        PauseLayer* layer = engine::createAutoreleased<PauseLayer>();
        EXPECT_NE(layer, nullptr);
        if (!layer) return nullptr;
        layer->resumeCallback = [this] { ++resumes_; };
        host_->addChildUi(layer, -800);
        layer->setIsActive(true);
        driver().step(kSettleFrames + 30);
        return layer;
    }
    // An index outside the command list throws here instead of reading past its end.
    BaseUI* command(PauseLayer* layer, int n) {
        return layer->getCommandButtons().at(static_cast<size_t>(n));
    }
    int resumes_ = 0;
};

TEST_F(PauseLayerTest, TheMenuNamesThePlaceAndItsFourCommandsWithTheirColours) {
    PauseLayer* layer = pause();
    ASSERT_NE(layer, nullptr);
    BaseUI* menu = layer->getMenuUi();
    EXPECT_EQ(text(menu, 0), "みどりの洞窟");
    EXPECT_EQ(text(menu, 1), "みどりの洞窟 地下1");
    ASSERT_EQ(layer->getCommandButtons().size(), 4u);
    const Strings names = {"設定", "集めたアイテム", "ギブアップ", "とじる"};
    // Cells 0, 0, 2, 1: rows with cell 0 take button-font row 0, the others row 2.
    const int colourRows[] = {0, 0, 2, 2};
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(text(command(layer, n), 0), names[static_cast<size_t>(n)]);
        // The colour can be read only from the concrete text widget, so a label of another kind
        // fails the assertion below.
        auto* label = dynamic_cast<engine::ui::Text*>(command(layer, n)->getWidget(PartText, 0));
        ASSERT_NE(label, nullptr);
        const engine::Color4B in = StringManager::getInstance()->getFontColorIn(colourRows[n]);
        EXPECT_EQ(label->getTextColor(), in);
    }
}

TEST_F(PauseLayerTest, CloseLetsTheFramePlayOutThenFadesAndResumesTheRunOnce) {
    PauseLayer* layer = pause();
    tapButton(command(layer, PauseLayer::CLOSE));
    // The tap only starts the closing, so the count must still be zero right after it.
    EXPECT_EQ(resumes_, 0) << "not before the frame's closing part";
    ASSERT_TRUE(waitUntil([this] { return resumes_ > 0; }));
    EXPECT_EQ(resumes_, 1);
    ASSERT_TRUE(waitUntil([this] { return driver().findAllByType("PauseLayer").empty(); }));
    // The count is checked again once the menu is gone, which would catch a second resume at the
    // end of the fade.
    EXPECT_EQ(resumes_, 1);
    EXPECT_EQ(countOf("GiveUpQuest"), 0);
}

TEST_F(PauseLayerTest, GivingUpAsksFirstSendsTheGiveUpAndFadesToTheGameOverScreen) {
    PauseLayer* layer = pause();
    server_->clearRequests();
    tapButton(command(layer, PauseLayer::GIVE_UP));
    DialogLayer* dialog = layer->getEndCheckDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(text(dialog->getFrame(), 0), "ギブアップ");
    // Button 0 cancels. The give-up flag must stay false and the menu stay usable, as the second
    // press shows.
    tapDialogButton(dialog, 0);
    driver().step(kSettleFrames);
    EXPECT_FALSE(layer->getIsGiveUp());
    // The rows still answer after a cancel.
    tapButton(command(layer, PauseLayer::GIVE_UP));
    // The second press opens a new dialog, so it is fetched again; button 1 confirms.
    tapDialogButton(layer->getEndCheckDialog(), 1);
    EXPECT_TRUE(layer->getIsGiveUp());
    ASSERT_TRUE(waitUntil([] { return currentId() == kGameOverScene; }));
    driver().step();
    // The running scene is the fade itself only while the transition lasts, so its length is read
    // before the test waits for the requests to end.
    auto* fade = dynamic_cast<engine::TransitionFade*>(engine::Director::getInstance()->getRunningScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->getDuration(), 1.5f);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(countOf("GiveUpQuest"), 1);
    EXPECT_EQ(countOf("SendContinueResult"), 0) << "a pause give-up sends no continue result";
    EXPECT_EQ(resumes_, 0);
}

TEST_F(PauseLayerTest, TheGatheredViewAndTheSettingsOpenOverTheMenu) {
    // One animal and one treasure box make the two icons expected in the view.
    leave({0, 40, 0, {0}, {}, {1}});
    PauseLayer* layer = pause();
    tapButton(command(layer, PauseLayer::GATHERED));
    ContinueLayer* view = layer->getGatheredView();
    ASSERT_NE(view, nullptr);
    // Mode 0 is the plain view; the offer after a defeat runs with mode 1.
    EXPECT_EQ(view->continueMode, 0);
    EXPECT_EQ(view->getIconSprites().size(), 2u);
    EXPECT_EQ(view->getOpacity(), 255);
    driver().step(kSettleFrames);
    // In this mode the give-up button closes the view alone: the menu beneath stays, and no run is
    // resumed.
    tapButton(view->getGiveUpButton());
    ASSERT_TRUE(waitUntil([this] { return driver().findAllByType("ContinueLayer").empty(); }));
    EXPECT_EQ(driver().findAllByType("PauseLayer").size(), 1u) << "the menu stays";
    tapButton(command(layer, PauseLayer::SETTINGS));
    EXPECT_NE(layer->getConfigPopLayer(), nullptr);
    EXPECT_EQ(resumes_, 0);
}

}  // namespace
}  // namespace continuetest
