// The bingo card's how-to and reward-list popups through the driver against the loopback server: their
// page markers and arrows with the one pressed flag, the close button and the frame's removal, and the
// reward list of the card on screen with each reward type's row.
#include <cstdio>

#include "Util/CustomScrollNode.h"
#include "data/PlantManager.h"
#include "engine/ui/ScrollView.h"
#include "event/BingoHowToLayer.h"
#include "event/BingoRewardLayer.h"
#include "event/bingo/BingoTestSupport.h"

namespace bingotest {
namespace {

class BingoPagedPopupTest : public BingoTest {
protected:
    BingoEventScene* openSettled() {
        BingoEventScene* scene = openCard();
        if (scene) {
            EXPECT_TRUE(settle(scene));
        }
        return scene;
    }
    // Opens a popup with the card's button and steps until its frame holds open.
    template <typename Popup>
    Popup* openPopup(BaseUI* button) {
        tapButton(button);
        Popup* popup = driver().findFirst<Popup>();
        EXPECT_NE(popup, nullptr);
        if (!popup) return nullptr;
        EXPECT_TRUE(
            waitUntil([popup] { return popup->getFrame()->getAnimeStep(BingoPagedPopup::kFrameRow) == 0; }));
        return popup;
    }
    static std::vector<std::string> markers(const BingoPagedPopup* popup) {
        std::vector<std::string> out;
        for (const BaseUI* marker : popup->getMarkers()) out.push_back(textOf(marker, PartBMFont, 0));
        return out;
    }
    // Closes with the close button and steps until the popup has gone.
    template <typename Popup>
    void closeWithButton(Popup* popup) {
        clearSounds();
        tapButton(popup->getCloseButton());
        EXPECT_EQ(effectsPlayed(), (std::vector<int>{56, 53}));
        EXPECT_TRUE(waitUntil([this] { return driver().template findFirst<Popup>() == nullptr; }));
    }
};

TEST_F(BingoPagedPopupTest, TheHowToArrowsMoveTheLitMarkerWithinThreePagesOverAFixedBody) {
    BingoEventScene* scene = openSettled();
    ASSERT_NE(scene, nullptr);
    server_->clearRequests();
    clearSounds();
    auto* popup = openPopup<BingoHowToLayer>(scene->getHowToButton());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(playCount(54), 1) << "the open sound at the open pose";
    EXPECT_FALSE(shown(popup->getFrame(), PartNode, 1)) << "the second background stays hidden";
    EXPECT_EQ(markers(popup), (std::vector<std::string>{"f", "g", "g"}));
    std::vector<std::string> body;
    for (int i = 0; i < 5; ++i) body.push_back(textOf(popup->getFrame(), PartText, i));

    struct Step {
        bool right;
        int page;
    };
    for (const Step step : {Step{false, 0}, Step{true, 1}, Step{true, 2}, Step{true, 2}, Step{false, 1},
                            Step{false, 0}, Step{false, 0}}) {
        tapButton(step.right ? popup->getRightArrow() : popup->getLeftArrow());
        EXPECT_EQ(popup->getCurrentPage(), step.page);
        std::vector<std::string> lit(3, "g");
        lit[static_cast<size_t>(step.page)] = "f";
        EXPECT_EQ(markers(popup), lit) << step.page;
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(textOf(popup->getFrame(), PartText, i), body[static_cast<size_t>(i)]);
    }
    EXPECT_EQ(playCount(56), 8) << "the card's button and every arrow";

    closeWithButton(popup);
    EXPECT_TRUE(server_->requests().empty());
    // The card takes taps again.
    tapButton(scene->getCard(), 3);
    EXPECT_EQ(scene->getSelectedPanel(), 3);
}

TEST_F(BingoPagedPopupTest, OneFlagServesTheArrowsAndTheCloseButton) {
    BingoEventScene* scene = openSettled();
    ASSERT_NE(scene, nullptr);
    auto* popup = openPopup<BingoHowToLayer>(scene->getHowToButton());
    ASSERT_NE(popup, nullptr);
    auto& d = driver();

    // While the right arrow is held, the left arrow's tap does nothing; the right arrow's own release moves.
    ASSERT_TRUE(d.pressNode(button(popup->getRightArrow()), 0));
    ASSERT_TRUE(d.tapNode(button(popup->getLeftArrow()), 1));
    EXPECT_EQ(popup->getCurrentPage(), 0);
    d.release(engine::testing::Driver::centreOf(button(popup->getRightArrow())), 0);
    EXPECT_EQ(popup->getCurrentPage(), 1);

    // A press slid off an arrow cancels it: nothing moves and the flag is free again.
    slideOff(button(popup->getLeftArrow()));
    EXPECT_EQ(popup->getCurrentPage(), 1);
    tapButton(popup->getLeftArrow());
    EXPECT_EQ(popup->getCurrentPage(), 0);

    // A touch ending on the close button while an arrow holds the flag still closes; the arrow's own
    // release then does nothing.
    ASSERT_TRUE(d.pressNode(button(popup->getRightArrow()), 0));
    ASSERT_TRUE(d.tapNode(button(popup->getCloseButton()), 1));
    EXPECT_TRUE(popup->getIsClosing());
    d.release(engine::testing::Driver::centreOf(button(popup->getRightArrow())), 0);
    EXPECT_EQ(popup->getCurrentPage(), 0);
    EXPECT_TRUE(waitUntil([this] { return driver().findFirst<BingoHowToLayer>() == nullptr; }));
}

TEST_F(BingoPagedPopupTest, TheRewardListShowsThePrizesOfTheCardOnScreen) {
    BingoEventScene* scene = openSettled();
    ASSERT_NE(scene, nullptr);
    // The fixture's card has twelve lines; the senior card pays twice the beginner's.
    for (int card : {0, 1}) {
        SCOPED_TRACE(card);
        if (card == 1) {
            tap(button(scene->getNextArrow()));
            ASSERT_TRUE(settle(scene));
        }
        auto* popup = openPopup<BingoRewardLayer>(scene->getRewardButton());
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->getCard(), card);
        ASSERT_EQ(popup->getRows().size(), 12u);
        for (size_t n = 0; n < popup->getRows().size(); ++n) {
            char title[64], gold[64];
            std::snprintf(title, sizeof title, "%zu列目達成の報酬", n + 1);
            std::snprintf(gold, sizeof gold, "%dゴールド", static_cast<int>(100 * (n + 1) * (card + 1)));
            EXPECT_EQ(textOf(popup->getRows()[n], PartText, 0), title);
            EXPECT_EQ(textOf(popup->getRows()[n], PartText, 1), gold);
            EXPECT_EQ(imageOf(popup->getRows()[n], 0), "icon_168.png") << n;
        }
        EXPECT_FLOAT_EQ(popup->getList()->getScrollView()->getInnerContainerSize().height, 12 * 154.0f);
        EXPECT_TRUE(shown(popup->getFrame(), PartText, 0));
        EXPECT_FALSE(shown(popup->getFrame(), PartText, 1));
        EXPECT_FALSE(shown(popup->getFrame(), PartText, 2));
        // Its arrows keep within the pages and leave the list as it is.
        tapButton(popup->getLeftArrow());
        tapButton(popup->getRightArrow());
        EXPECT_EQ(popup->getCurrentPage(), 1);
        EXPECT_EQ(popup->getRows().size(), 12u);
        closeWithButton(popup);
    }
}

TEST_F(BingoPagedPopupTest, EachRewardTypeHasItsRowAndIdsOutsideTheTablesShowNoName) {
    BingoEventScene* scene = openSettled();
    ASSERT_NE(scene, nullptr);
    struct Case {
        BingoManager::bingoReward reward;
        const char* icon;
        const char* text;
    };
    const Case cases[] = {
        {{kLifeBoost, 1, 3}, "icon_001.png", "ライフアップ：3個"},
        {{2, 2, 1}, "icon_animal_02.png", "リス：1匹"},
        {{1, 3, 4}, "icon_plant_01.png", "リンゴの木：4本"},
        {{4, 4, 500}, "icon_168.png", "500ゴールド"},
        {{0, 5, 3}, "icon_127.png", "ダイヤ：3個"},
        {{7, 6, 9}, "", ""},
        {{9999, 2, 2}, "", "：2匹"},
        {{-4, 3, 2}, "", "：2本"},
        {{4242, 1, 1}, "", "：1個"},
    };
    engine::VariantList prizes;
    for (const Case& c : cases)
        prizes.emplace_back(engine::VariantMap{
            {"lv", 0}, {"no", c.reward.no}, {"type", c.reward.type}, {"num", c.reward.num}});
    param().bingo_prize_info = prizes;
    MasterDataManager::getInstance()->setMasterData(PlantManager::kPlantTable, fixtureTable("plant_data"));
    PlantManager::getInstance()->init();
    auto* popup = openPopup<BingoRewardLayer>(scene->getRewardButton());
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->getRows().size(), std::size(cases));
    for (size_t n = 0; n < std::size(cases); ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(textOf(popup->getRows()[n], PartText, 1), cases[n].text);
        if (*cases[n].icon) {
            EXPECT_EQ(imageOf(popup->getRows()[n], 0), cases[n].icon);
        }
    }
    closeWithButton(popup);
}

}  // namespace
}  // namespace bingotest
