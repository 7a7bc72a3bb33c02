// The sort chooser through touches: options only move the mark, the decide button hands the chooser to
// the owner, whose callback closes it; the window opens, holds and closes with its sounds.
#include "ui/SortPopUpLayer.h"

#include "support/PopupTiming.h"
#include "ui/support/UiTestSupport.h"

namespace uitest {
namespace {

constexpr int kOpenFrames = testsupport::kPopupOpenFrames;
constexpr int kCloseFrames = testsupport::kPopupCloseFrames;

// Works without a server, since the chooser reports its choice through the callback alone.
class SortPopUpLayerTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        launch();
    }
    engine::RefPtr<SortPopUpLayer> open(const Strings& labels, const ModalLayer::Callback& callback) {
        engine::RefPtr<SortPopUpLayer> sort = engine::createAutoreleased<SortPopUpLayer>();
        std::vector<int> ids;
        // The ids start at 10 while positions start at 0, so the two cannot be confused: the
        // fourth option has position 3 and id 13, and a sortType of 3 must be the position.
        for (size_t i = 0; i < labels.size(); ++i) ids.push_back(static_cast<int>(10 + i));
        sort->setData("ソート", ids, labels, callback);
        current()->addChildUi(sort.get());
        driver().step(kOpenFrames);
        return sort;
    }
    // Reads the mark from the cell each option shows in place of button_01: button_14 when marked,
    // button_13 when not.
    static Strings marks(const SortPopUpLayer* sort) {
        Strings cells;
        for (BaseUI* option : sort->getOptionButtons()) cells.push_back(cellOf(option, 0, "button_01"));
        return cells;
    }
};

TEST_F(SortPopUpLayerTest, OptionsSitOnTheirAnchorsUnmarkedUntilSetSortType) {
    engine::RefPtr<SortPopUpLayer> sort = open({"新しい順", "古い順", "名前順"}, nullptr);
    BaseUI* frame = sort->getFrame();
    EXPECT_EQ(textOf(frame, PartText, 0), "ソート");
    ASSERT_EQ(sort->getOptionButtons().size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(sort->getOptionButtons()[i]->getParent(), frame->getWidget(PartNode, i));
    EXPECT_EQ(textOf(sort->getOptionButtons()[1], PartText, 0), "古い順");
    EXPECT_EQ(marks(sort.get()), (Strings{"button_13", "button_13", "button_13"}));
    EXPECT_EQ(sort->getDecideButton()->getParent(), frame->getWidget(PartNode, 6));
    EXPECT_EQ(textOf(sort->getDecideButton(), PartText, 0), "決定");
    EXPECT_EQ(cellOf(sort->getDecideButton(), 0, "button_01"), "button_09");
    EXPECT_EQ(sort->getModalListener(), nullptr) << "the chooser installs no listener";
    EXPECT_EQ(playCount(ModalLayer::kOpenSound), 1);

    sort->setSortType(0);
    EXPECT_EQ(marks(sort.get()), (Strings{"button_14", "button_13", "button_13"}));
    // A position beyond the three options marks none of them, and it also takes the mark away from
    // the option that had it.
    sort->setSortType(7);
    EXPECT_EQ(marks(sort.get()), (Strings{"button_13", "button_13", "button_13"}));
}

// Follows the choice from the first mark to the owner. Pressing an option changes only sortType
// and the mark, so decided stays at -1 until the decide button runs the callback, which reads the
// position and closes the window.
TEST_F(SortPopUpLayerTest, PressingOptionsMovesTheMarkAndOnlyTheDecideButtonReachesTheOwner) {
    int decided = -1;
    engine::Ref* sender = nullptr;
    engine::RefPtr<SortPopUpLayer> sort = open({"A", "B", "C", "D"}, [&](engine::Ref* s) {
        sender = s;
        decided = static_cast<SortPopUpLayer*>(s)->sortType;
        static_cast<SortPopUpLayer*>(s)->closePopUp();
    });
    sort->setSortType(1);
    clearSounds();
    tapButton(sort->getOptionButtons()[1]);  // already marked: stays marked, still sounds
    tapButton(sort->getOptionButtons()[3]);
    EXPECT_EQ(effectsPlayed(), (std::vector<int>{56, 56}));
    EXPECT_EQ(marks(sort.get()), (Strings{"button_13", "button_13", "button_13", "button_14"}));
    EXPECT_EQ(decided, -1);

    // The finger leaves the button before it is lifted, so the press does not count and position 3
    // stays chosen.
    slideOff(button(sort->getOptionButtons()[0]));  // cancelled: the mark stays
    EXPECT_EQ(sort->sortType, 3);
    EXPECT_EQ(animeOf(sort->getOptionButtons()[0], 0), 2);

    tapButton(sort->getDecideButton());
    EXPECT_EQ(decided, 3) << "a position in the label list";
    EXPECT_EQ(sender, sort.get());
    EXPECT_EQ(playCount(ModalLayer::kCloseSound), 1);
    driver().step(kCloseFrames);
    EXPECT_EQ(sort->getParent(), nullptr);
}

// Closing is the owner's task. With no callback, nothing begins it, and the chooser is still on
// the scene after 60 frames.
TEST_F(SortPopUpLayerTest, WithoutACallbackTheDecideButtonOnlyAnimatesAndSounds) {
    engine::RefPtr<SortPopUpLayer> sort = open({"A"}, nullptr);
    clearSounds();
    tapButton(sort->getDecideButton());
    EXPECT_EQ(effectsPlayed(), std::vector<int>{56});
    driver().step(60);
    EXPECT_NE(sort->getParent(), nullptr);
}

// Seven entries give only six option buttons, although all seven ids are kept. The chooser is
// added by hand, since open() would step past the unfinished opening that the second half needs.
TEST_F(SortPopUpLayerTest, ACloseBegunBeforeTheOpenPoseIsNotUndoneByItAndSixOptionsAtMost) {
    engine::RefPtr<SortPopUpLayer> sort = engine::createAutoreleased<SortPopUpLayer>();
    sort->setData("カテゴリ", {1, 2, 3, 4, 5, 6, 7}, {"1", "2", "3", "4", "5", "6", "7"}, nullptr);
    current()->addChildUi(sort.get());
    EXPECT_EQ(sort->getOptionButtons().size(), 6u);
    EXPECT_EQ(sort->getSortIds().size(), 7u);
    driver().step(2);
    AnimeSprite* window = sort->getFrame()->getAnimeSprite(SortPopUpLayer::kWindowRow);
    // Held before its open pose, the window gets the close request first. When it runs on, it must
    // finish closing instead of settling open.
    window->setPause(true);
    sort->closePopUp();
    driver().step(60);
    window->setPause(false);
    driver().step(kOpenFrames + kCloseFrames);
    EXPECT_EQ(sort->getParent(), nullptr);
}

}  // namespace
}  // namespace uitest
