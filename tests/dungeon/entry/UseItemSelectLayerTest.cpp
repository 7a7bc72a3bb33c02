// The recovery item chooser through the driver: the rows of the held items of one kind, the pick from a
// row's use button, the close button, and the touches it keeps from what lies below.
#include "dungeon/entry/EntryTestSupport.h"
#include "dungeon/screens/ListRowButton.h"
#include "dungeon/screens/UseItemSelectLayer.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"

namespace entrytest {
namespace {

constexpr int kOpenFrames = 14;
// Frames from the tap on the close button until onClose has run and the layer is gone.
constexpr int kCloseFrames = 20;

class UseItemSelectLayerTest : public EntryTest {
protected:
    void SetUp() override {
        EntryTest::SetUp();
        world_ = showWorld(0, false, 5);
        ASSERT_NE(world_, nullptr);
        // The two stamina items are given in the order in which the list is expected to show them.
        // The continue item is given with a count of 0, so that its kind has an entry but nothing
        // to list.
        giveItem(kStaminaDrink, 2);
        giveItem(kStaminaTea, 4);
        giveItem(kManaDrink, 1);
        giveItem(kContinueFruit, 0);
    }
    // Opens a chooser for one kind of item: 1 stamina, 2 continue, 3 mana. The kind is set before
    // the layer is added, and both callbacks are in place before any frame runs.
    UseItemSelectLayer* open(int kind) {
        UseItemSelectLayer* chooser = engine::createAutoreleased<UseItemSelectLayer>();
        EXPECT_NE(chooser, nullptr);
        if (!chooser) return nullptr;
        chooser->setItemType(kind);
        world_->addChildUi(chooser);
        chooser->onItemSelected = [this](engine::Ref* sender) {
            // The chooser passes itself as the sender, which is what makes this cast valid. Id and
            // name are copied out here, so the pick can still be read after the layer has gone.
            auto* self = static_cast<UseItemSelectLayer*>(sender);
            picks_.emplace_back(self->selectedItemId, self->selectedItemName);
        };
        chooser->onClose = [this](engine::Ref*) { ++closes_; };
        driver().step(kOpenFrames);
        return chooser;
    }

    WorldProbe* world_ = nullptr;
    std::vector<std::pair<int, std::string>> picks_;
    // Counts the onClose calls. A pick does not raise it; only the close button does in these
    // tests.
    int closes_ = 0;
};

TEST_F(UseItemSelectLayerTest, OnlyHeldItemsOfTheKindAreListedWithTheirTextsCountsAndIcons) {
    struct Case {
        const char* what;
        int kind;
        Strings names;
        Strings counts;
    };
    const Case cases[] = {
        {"stamina: both drinks, in holding order", 1, {"スタミナドリンク", "スタミナティー"}, {"2", "4"}},
        {"continue: none held", 2, {}, {}},
        {"mana", 3, {"マナドリンク"}, {"1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseItemSelectLayer* chooser = open(c.kind);
        ASSERT_NE(chooser, nullptr);
        BaseUI* frame = chooser->getFrame();
        EXPECT_EQ(textOf(frame, PartText, 0), "アイテム選択");
        // The message must be visible exactly when no row is expected. Its wording, on the next
        // line, is checked in every case, even while it is hidden.
        EXPECT_EQ(shown(frame, PartText, 1), c.names.empty()) << "the empty message";
        EXPECT_EQ(textOf(frame, PartText, 1), "所持しているアイテムがありません");
        Strings names, counts;
        for (const BaseUI* row : chooser->getRows()) {
            names.push_back(textOf(row, PartText, 0));
            // The count is drawn as a bitmap font part, unlike the name and the two description
            // lines, which are text parts.
            counts.push_back(textOf(row, PartBMFont, 1));
            EXPECT_EQ(textOf(row, PartText, 1), names.back() + "の説明1");
            EXPECT_EQ(textOf(row, PartText, 2), names.back() + "の説明2");
            EXPECT_FALSE(shown(row, PartBMFont, 0));
            // Compares the four image parts at once: 0, the item's icon, and 2 are shown, 1 and 3
            // hidden.
            EXPECT_EQ((std::vector<bool>{shown(row, PartImage, 0), shown(row, PartImage, 1),
                                         shown(row, PartImage, 2), shown(row, PartImage, 3)}),
                      (std::vector<bool>{true, false, true, false}));
            EXPECT_EQ(imageOf(row, 2), "icon_009.png");
        }
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(counts, c.counts);
        // Every button says what it does: the rows' use (the list text table's), the close.
        for (const BaseUI* button : chooser->getRowButtons()) EXPECT_EQ(textOf(button, PartText, 0), "使う");
        EXPECT_EQ(textOf(chooser->getCloseButton(), PartText, 0), "とじる");
        // The continue case has no first row to read. That leaves kinds 1 and 3 for the choice of
        // icon.
        if (!chooser->getRows().empty()) {
            EXPECT_EQ(imageOf(chooser->getRows()[0], 0), c.kind == 1 ? "icon_012.png" : "icon_014.png");
        }
        // Removed before the next case, so that two choosers never stand over each other.
        chooser->removeFromParentAndCleanup(true);
        driver().step();
    }
}

TEST_F(UseItemSelectLayerTest, ARowsUseButtonTakesOneOffAtOnceAndHandsTheItemOver) {
    UseItemSelectLayer* chooser = open(1);
    ASSERT_EQ(chooser->getRowButtons().size(), 2u);
    BaseUI* drink = chooser->getRowButtons()[0];
    BaseUI* tea = chooser->getRowButtons()[1];
    // Kept from before the tap, to compare with afterwards: the other row's button must still be
    // at the same animation.
    const int teaAnime = animeOf(tea, 0);
    // Drops the sounds played so far, so that the single play counted below is the tap's.
    clearSounds();
    tapButton(drink);
    ASSERT_EQ(picks_.size(), 1u);
    EXPECT_EQ(picks_[0], (std::pair<int, std::string>{kStaminaDrink, "スタミナドリンク"}));
    // The held count goes from 2 to 1 with the tap itself, with no wait for a server in between,
    // while the tea's count stays at 4.
    EXPECT_EQ(heldCount(kStaminaDrink), 1) << "one off before the server answers";
    EXPECT_EQ(heldCount(kStaminaTea), 4);
    EXPECT_EQ(animeOf(drink, 0), ListRowButton::kTapAnime);
    EXPECT_EQ(animeOf(tea, 0), teaAnime) << "only the tapped row's button plays";
    EXPECT_EQ(playCount(UseItemSelectLayer::kButtonSound), 1);
    EXPECT_TRUE(driver().hasLogLine("-- buy push --"));
    EXPECT_EQ(closes_, 0) << "the owner closes it";
    EXPECT_EQ(chooser->getParent(), world_->getUiLayer());
}

TEST_F(UseItemSelectLayerTest, TheCloseButtonClosesWithoutAPick) {
    UseItemSelectLayer* chooser = open(1);
    tapButton(chooser->getCloseButton());
    // Closing takes frames: onClose has not run straight after the tap, and has run once after
    // kCloseFrames.
    EXPECT_EQ(closes_, 0) << "not before the window has closed";
    driver().step(kCloseFrames);
    EXPECT_TRUE(picks_.empty());
    EXPECT_EQ(closes_, 1);
    EXPECT_TRUE(driver().findAllByType("UseItemSelectLayer").empty());
    EXPECT_EQ(heldCount(kStaminaDrink), 2);
}

TEST_F(UseItemSelectLayerTest, WhileItIsUpNoTouchReachesTheListenersBelow) {
    // A listener after the widgets, as the dungeon's gesture listener is.
    int below = 0;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    // Returning true claims the touch, so a tap that gets this far counts once in below.
    listener->onTouchBegan = [&below](engine::Touch*, engine::Event*) {
        ++below;
        return true;
    };
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    dispatcher->addEventListenerWithFixedPriority(listener, 2);

    // Opened after the listener was registered, so being registered earlier must not let the
    // listener get the touch first. Kind 2 has no rows, so the chooser must block touches with an
    // empty list too.
    UseItemSelectLayer* chooser = open(2);
    // Its own claim on every touch that reaches it, whatever its backgrounds take.
    ASSERT_NE(chooser->getModalListener(), nullptr);
    EXPECT_TRUE(chooser->getModalListener()->isRegistered());
    EXPECT_EQ(chooser->getModalListener()->getFixedPriority(), ModalLayer::kListenerPriority);
    // Two points far apart, since the claim must cover the whole screen and not just the window.
    driver().tap(Vec2(375.0f, 30.0f));
    driver().tap(Vec2(700.0f, 1300.0f));
    EXPECT_EQ(below, 0);
    tapButton(chooser->getCloseButton());
    driver().step(kCloseFrames);
    ASSERT_TRUE(driver().findAllByType("UseItemSelectLayer").empty());
    // The same point as the first tap above, so the only difference is that the chooser has gone.
    driver().tap(Vec2(375.0f, 30.0f));
    EXPECT_EQ(below, 1) << "the listener works once the chooser has gone";
    // The callback holds a reference to the local below, so the listener must not outlive this
    // test.
    dispatcher->removeEventListener(listener);
}

}  // namespace
}  // namespace entrytest
