// The message dialog on the fixture package: its window opens and holds at the open pose, shows the
// title and four lines, lays out one to three buttons with their looks, colours and sounds, lets one
// button be held at a time, and closes with its animation before it tells its owner and leaves.
#include "ui/DialogLayer.h"

#include "engine/ui/Text.h"
#include "support/PopupTiming.h"
#include "ui/support/UiTestSupport.h"

namespace uitest {
namespace {

constexpr int kWindowRow = DialogLayer::kWindowRow;
// Tests step these frame counts instead of waiting for an event, so they must be long enough for
// the window to reach its open pose and to finish its close.
constexpr int kOpenFrames = testsupport::kPopupOpenFrames;
constexpr int kCloseFrames = testsupport::kPopupCloseFrames;

class DialogLayerTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        launch();
    }

    // Fills the dialog before attaching it and steps no frame, so a test can still see its
    // starting state, such as opacity 0 and no open sound. The returned RefPtr keeps the dialog
    // alive after it leaves its parent, which is what lets tests check getParent() for null after
    // a close.
    engine::RefPtr<DialogLayer> open(const Strings& texts, const Strings& names,
                                     const std::vector<int>& cells,
                                     std::vector<ModalLayer::Callback> callbacks) {
        engine::RefPtr<DialogLayer> dialog = engine::createAutoreleased<DialogLayer>();
        dialog->setData("題名", texts, names, cells, std::move(callbacks));
        current()->addChildUi(dialog.get());
        return dialog;
    }
    // Button i gets cell i here, and so sound 56 + i; with fewer than three names the surplus
    // cells go unused. On return the window has reached its open pose and the open sound has
    // played, so tests that list sounds clear them first.
    engine::RefPtr<DialogLayer> openOpen(const Strings& names,
                                         std::vector<ModalLayer::Callback> callbacks = {}) {
        engine::RefPtr<DialogLayer> dialog = open({"一", "二"}, names, {0, 1, 2}, std::move(callbacks));
        driver().step(kOpenFrames);
        return dialog;
    }
    static BaseUI* buttonOf(const DialogLayer* dialog, int i) { return dialog->getButtons().at(i); }
    // The layout's name sits two levels above the button widget, on the parent of the panel that
    // holds it.
    static std::string layoutOf(const BaseUI* button) {
        return button->getWidget(PartButton, 0)->getParent()->getParent()->getName();
    }
};

TEST_F(DialogLayerTest, OneToThreeButtonsSitOnTheirAnchorsWithTheirLooksColoursAndLabels) {
    struct Case {
        Strings names;
        std::vector<int> anchors;  // node widgets of the window
        const char* layout;        // the button screen's layout file
        int cellOffset;
    };
    // The picture number is the cell plus an offset that depends on how many buttons there are: 9
    // for one or two, 20 for three.
    const Case cases[] = {
        {{"OK"}, {2}, "button_05_font", 9},
        {{"いいえ", "はい"}, {3, 4}, "button_05_font", 9},
        {{"A", "B", "C"}, {5, 6, 7}, "button_09", 20},
    };
    // The cells are out of order so that using a button's index in place of its cell would fail.
    // Three buttons expect button_22, button_20 and button_21; two expect button_11 and button_09.
    // Shorter cases leave the tail of the list unused.
    const std::vector<int> cells = {2, 0, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names.size());
        engine::RefPtr<DialogLayer> dialog = open({"一"}, c.names, cells, {});
        ASSERT_EQ(dialog->getButtons().size(), c.names.size());
        for (size_t i = 0; i < c.names.size(); ++i) {
            BaseUI* button = buttonOf(dialog.get(), static_cast<int>(i));
            EXPECT_EQ(button->getParent(), dialog->getFrame()->getWidget(PartNode, c.anchors[i]));
            EXPECT_EQ(layoutOf(button), c.layout);
            EXPECT_EQ(textOf(button, PartText, 0), c.names[i]);
            EXPECT_TRUE(shown(button, PartText, 0));
            EXPECT_FALSE(shown(button, PartImage, 0));
            char cell[16];
            std::snprintf(cell, sizeof cell, "button_%02d", cells[i] + c.cellOffset);
            EXPECT_EQ(cellOf(button, 0, "button_01"), cell);
            auto* label = static_cast<engine::ui::Text*>(button->getWidget(PartText, 0));
            const engine::Color4B in = StringManager::getInstance()->getFontColorIn(cells[i]);
            const engine::Color4B out = StringManager::getInstance()->getFontColorOut(cells[i]);
            EXPECT_EQ(label->getTextColor().r, in.r);
            EXPECT_EQ(label->getOutlineColor().b, out.b);
            EXPECT_EQ(label->getOutlineSize(), DialogLayer::kOutlineWidth);
        }
        // Each case takes its dialog down so that the next one is not built beside it.
        dialog->removeFromParent();
    }
}

// Text 0 is the title and texts 1 to 4 are the lines. Two given lines leave the last two blank,
// and of six given lines the fifth and sixth are dropped.
TEST_F(DialogLayerTest, TheTitleAndFourLinesShowWhateverNumberOfLinesIsGiven) {
    const struct {
        Strings texts;
        Strings shown;
    } cases[] = {
        {{"一", "二"}, {"題名", "一", "二", "", ""}},
        {{"一", "二", "三", "四", "五", "六"}, {"題名", "一", "二", "三", "四"}},
    };
    for (const auto& c : cases) {
        engine::RefPtr<DialogLayer> dialog = open(c.texts, {"OK"}, {0}, {});
        for (int i = 0; i < 5; ++i) EXPECT_EQ(textOf(dialog->getFrame(), PartText, i), c.shown[i]) << i;
        // Background 1 shows, background 0 not.
        EXPECT_FALSE(shown(dialog->getFrame(), PartNode, 0));
        EXPECT_TRUE(shown(dialog->getFrame(), PartNode, 1));
        dialog->removeFromParent();
    }
}

TEST_F(DialogLayerTest, TheWindowHoldsAtItsOpenPoseWithTheOpenSoundAndTheDialogStartsTransparent) {
    // The checks before the first step need a dialog that has not run a frame, hence open() and
    // not openOpen().
    engine::RefPtr<DialogLayer> dialog = open({"一"}, {"OK"}, {0}, {});
    EXPECT_EQ(dialog->getOpacity(), 0);
    EXPECT_TRUE(dialog->isCascadeOpacityEnabled());
    ASSERT_NE(dialog->getModalListener(), nullptr);
    EXPECT_EQ(playCount(ModalLayer::kOpenSound), 0);
    driver().step(kOpenFrames);
    EXPECT_EQ(playCount(ModalLayer::kOpenSound), 1);
    // An animation step of 0 is what holds the window: it stays in place at the open pose until a
    // close sets it going again.
    EXPECT_EQ(dialog->getFrame()->getAnimeStep(kWindowRow), 0.0f);
    driver().step(120);
    EXPECT_NE(dialog->getParent(), nullptr) << "held open until someone closes it";
}

TEST_F(DialogLayerTest, AButtonRunsItsCallbackWithTheDialogAndThenPlaysItsCellsSound) {
    std::vector<std::string> order;
    engine::Ref* sender = nullptr;
    engine::RefPtr<DialogLayer> dialog =
        openOpen({"A", "B", "C"}, {
                                      [&](engine::Ref* s) {
                                          order.push_back("a");
                                          sender = s;
                                      },
                                      [&](engine::Ref* s) {
                                          // The play count is read inside the callback, after the
                                          // sounds were cleared, so "b:0" shows that the button's
                                          // own sound had not yet played.
                                          order.push_back("b:" + std::to_string(playCount(57)));
                                          sender = s;
                                      },
                                      nullptr,
                                  });
    clearSounds();
    tapButton(buttonOf(dialog.get(), 1));
    EXPECT_EQ(order, Strings{"b:0"}) << "the callback runs before the sound";
    EXPECT_EQ(sender, dialog.get());
    EXPECT_EQ(effectsPlayed(), std::vector<int>{57});  // 56 + cell 1
    // A button's animation tells its state: 1 while held, 2 after a cancel, 3 after a completed
    // tap.
    EXPECT_EQ(animeOf(buttonOf(dialog.get(), 1), 0), 3);

    // A button without a callback still animates and sounds; the dialog stays.
    tapButton(buttonOf(dialog.get(), 2));
    EXPECT_EQ(order.size(), 1u);
    // The sounds were not cleared between the taps, so the list still starts with the first tap's
    // 57; the new entry is 56 + cell 2.
    EXPECT_EQ(effectsPlayed(), (std::vector<int>{57, 58}));
    EXPECT_NE(dialog->getParent(), nullptr);
}

TEST_F(DialogLayerTest, WhileOneButtonIsHeldTheOthersDoNothingAndACancelReleasesIt) {
    int runs = 0;
    engine::RefPtr<DialogLayer> dialog =
        openOpen({"いいえ", "はい"}, {[&](engine::Ref*) { ++runs; }, [&](engine::Ref*) { ++runs; }});
    BaseUI* first = buttonOf(dialog.get(), 0);
    BaseUI* second = buttonOf(dialog.get(), 1);
    // The first finger stays down until the slide-off below, so the dialog counts this button as
    // held throughout the second finger's press and release.
    press(button(first));
    EXPECT_EQ(animeOf(first, 0), 1);
    // A second finger on the other button neither animates it nor runs anything.
    driver().pressNode(button(second), 1);
    driver().release(centre(button(second)), 1);
    EXPECT_EQ(runs, 0);
    EXPECT_NE(animeOf(second, 0), 3);
    // The held one slides off: released look, no callback.
    driver().move(Vec2(5.0f, 5.0f));
    driver().release(Vec2(5.0f, 5.0f));
    EXPECT_EQ(animeOf(first, 0), 2);
    EXPECT_EQ(runs, 0);
    // The hold is gone: the other button works now.
    tapButton(second);
    // Both callbacks raise the same counter, so 1 also shows that the cancelled button did not run
    // late.
    EXPECT_EQ(runs, 1);
}

TEST_F(DialogLayerTest, ClosingKillsTheButtonsPlaysTheCloseAndRunsTheCloseCallbackOnceBeforeLeaving) {
    int closes = 0;
    bool attachedDuringCallback = false;
    engine::RefPtr<DialogLayer> dialog = openOpen({"OK"});
    // The dialog is captured by reference on purpose: a copied RefPtr stored in the dialog's own
    // callback would make it keep itself alive.
    dialog->closeCallback = [&](engine::Ref* sender) {
        ++closes;
        attachedDuringCallback = dialog->getParent() != nullptr && sender == dialog.get();
    };
    clearSounds();
    dialog->closeDialog();
    // A repeated close plays its sound again, hence the count of 2, but must not run the close
    // callback a second time.
    dialog->closeDialog();
    EXPECT_EQ(playCount(ModalLayer::kCloseSound), 2);
    auto* ok = static_cast<engine::ui::Widget*>(button(buttonOf(dialog.get(), 0)));
    // No frame has run since the close, so touch goes off at once and not when the animation ends.
    EXPECT_FALSE(ok->isTouchEnabled());
    driver().step(kCloseFrames);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(attachedDuringCallback);
    EXPECT_EQ(dialog->getParent(), nullptr);
    // The extra frames would expose a second callback left over from the repeated close.
    driver().step(40);
    EXPECT_EQ(closes, 1);
}

TEST_F(DialogLayerTest, ACloseBegunBeforeTheOpenPoseIsNotUndoneByIt) {
    int closes = 0;
    engine::RefPtr<DialogLayer> dialog = open({"一"}, {"OK"}, {0}, {});
    dialog->closeCallback = [&](engine::Ref*) { ++closes; };
    // Two frames start the opening without reaching the open pose; the open sound's count of 0 at
    // the end depends on that.
    driver().step(2);
    // The window stalls (a busy frame, a paused sprite) so the open pose comes long after the close.
    AnimeSprite* window = dialog->getFrame()->getAnimeSprite(kWindowRow);
    window->setPause(true);
    dialog->closeDialog();
    driver().step(60);
    window->setPause(false);
    // The window still has the rest of its opening to get through before it can close, so both
    // lengths are allowed for.
    driver().step(kOpenFrames + kCloseFrames);
    EXPECT_EQ(closes, 1) << "the window must not stay held open with dead buttons";
    EXPECT_EQ(dialog->getParent(), nullptr);
    // Reaching the open pose during a close must neither hold the window nor play the open sound.
    EXPECT_EQ(playCount(ModalLayer::kOpenSound), 0);
}

TEST_F(DialogLayerTest, ACloseFromTheButtonsCallbackIsFollowedByTheButtonSound) {
    // The callback gets the dialog as its sender, so it can close it without capturing it.
    engine::RefPtr<DialogLayer> dialog =
        openOpen({"OK"}, {[&](engine::Ref* sender) { static_cast<DialogLayer*>(sender)->closeDialog(); }});
    clearSounds();
    tapButton(buttonOf(dialog.get(), 0));
    // The button's sound, 56 + cell 0, comes after the close sound: the dialog's tap handling
    // carries on once the callback returns, so closing must not destroy the dialog on the spot.
    EXPECT_EQ(effectsPlayed(), (std::vector<int>{ModalLayer::kCloseSound, 56}));
    driver().step(kCloseFrames);
    EXPECT_EQ(dialog->getParent(), nullptr);
}

TEST_F(DialogLayerTest, BackGroundButtonImagesAndCellsChangeOnlyWithMatchingLists) {
    engine::RefPtr<DialogLayer> dialog = openOpen({"いいえ", "はい"});
    BaseUI* frame = dialog->getFrame();
    dialog->setBackGround(0);
    EXPECT_TRUE(shown(frame, PartNode, 0));
    EXPECT_FALSE(shown(frame, PartNode, 1));
    // There are only backgrounds 0 and 1; another number leaves the current one showing.
    dialog->setBackGround(2);
    EXPECT_TRUE(shown(frame, PartNode, 0));
    dialog->setBackGround(1);
    EXPECT_FALSE(shown(frame, PartNode, 0));
    EXPECT_TRUE(shown(frame, PartNode, 1));

    dialog->setIsButtonImage({true});  // one flag for two buttons: nothing
    EXPECT_FALSE(shown(buttonOf(dialog.get(), 0), PartImage, 0));
    dialog->setIsButtonImage({true, false});
    EXPECT_TRUE(shown(buttonOf(dialog.get(), 0), PartImage, 0));
    // A button that shows its image stops taking touches, while its neighbour with a false flag
    // keeps them.
    EXPECT_FALSE(static_cast<engine::ui::Widget*>(button(buttonOf(dialog.get(), 0)))->isTouchEnabled());
    EXPECT_TRUE(static_cast<engine::ui::Widget*>(button(buttonOf(dialog.get(), 1)))->isTouchEnabled());

    // Three cells for two buttons are ignored as a whole, so the first button keeps cell 0, drawn
    // as 0 + 9 = button_09. The matching list below gives 3 + 9 = 12 and 4 + 9 = 13.
    dialog->setButtonCell({3, 4, 0});
    EXPECT_EQ(cellOf(buttonOf(dialog.get(), 0), 0, "button_01"), "button_09");
    dialog->setButtonCell({3, 4});
    EXPECT_EQ(cellOf(buttonOf(dialog.get(), 0), 0, "button_01"), "button_12");
    EXPECT_EQ(cellOf(buttonOf(dialog.get(), 1), 0, "button_01"), "button_13");
}

TEST_F(DialogLayerTest, TheLeftAndRightCallbacksRunAndFadeTheDialogOut) {
    for (bool left : {true, false}) {
        engine::RefPtr<DialogLayer> dialog = openOpen({"OK"});
        int runs = 0;
        dialog->setIsActive(true);
        driver().step(31);
        (left ? dialog->leftButtonCallback : dialog->rightButtonCallback) = [&](engine::Ref* sender) {
            // A wrong sender adds 100, so a total of 1 proves both a single call and the right
            // sender.
            runs += sender == dialog.get() ? 1 : 100;
        };
        // The null argument is not passed on: the callback still receives the dialog itself.
        left ? dialog->leftCallback(nullptr) : dialog->rightCallback(nullptr);
        EXPECT_EQ(runs, 1);
        driver().step(31);
        EXPECT_EQ(dialog->getParent(), nullptr);
    }
}

// The fourth name is dropped. With no cells given a button falls back to cell 0, so the third one
// plays 56, not 58.
TEST_F(DialogLayerTest, MoreThanThreeButtonNamesShowThreeAndMissingCellsAndCallbacksAreSafe) {
    engine::RefPtr<DialogLayer> dialog = open({"一"}, {"A", "B", "C", "D"}, {}, {});
    driver().step(kOpenFrames);
    ASSERT_EQ(dialog->getButtons().size(), 3u);
    clearSounds();
    tapButton(buttonOf(dialog.get(), 2));
    EXPECT_EQ(effectsPlayed(), std::vector<int>{56});
    // No close callback is set here, and the dialog must still close and leave.
    dialog->closeDialog();
    driver().step(kCloseFrames);
    EXPECT_EQ(dialog->getParent(), nullptr);
}

}  // namespace
}  // namespace uitest
