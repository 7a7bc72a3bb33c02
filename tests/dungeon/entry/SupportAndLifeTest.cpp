// The support chooser and the life upgrade of the setting screen through the driver against the loopback
// server: ten candidates with their partner animals, choosing, replacing and removing the support, and the
// upgrade bought with free diamonds first, or the diamond shop when too few are held.
#include "dungeon/entry/EntryTestSupport.h"
#include "shop/ShopDiamondLayer.h"
#include "ui/PopUpLayer.h"

namespace entrytest {
namespace {

// Each test starts with the setting screen open and works on it as a player would, by tapping its
// panel and the layers it opens. Results are read from the panel's parts, the record, the
// parameters and the requests the server received.
class SupportAndLifeTest : public SettingTest {
protected:
    void SetUp() override {
        SettingTest::SetUp();
        // Set before open(), so the setting screen is built with this figure already in place.
        param().stageClearFloor[1] = 3;
        setting_ = open();
        ASSERT_NE(setting_, nullptr);
    }
    // Fetched from the setting layer at each call and not stored, so a test reads the panel the
    // layer holds at that moment.
    BaseUI* panel() const { return setting_->getPanel(); }

    // Returns the chooser even when it is null, since only the failure can be recorded here;
    // callers assert it themselves or pass it to choose(), which does. The frames let the chooser
    // settle before it is tapped.
    SupportSelectLayer* openChooser() {
        tapButton(panel(), DungeonSettingLayer::kSupportButton);
        SupportSelectLayer* chooser = setting_->getSupportChooser();
        EXPECT_NE(chooser, nullptr);
        driver().step(kSettleFrames);
        return chooser;
    }
    // Taps candidate n's button (1-based) and lets the chooser close.
    void choose(SupportSelectLayer* chooser, int n) {
        // This assert leaves only the helper, not the test that called it. Candidate 1 is button
        // 0, and at() throws on a number past the list instead of reading outside it.
        ASSERT_NE(chooser, nullptr);
        tapButton(chooser->getRowButtons().at(static_cast<size_t>(n) - 1));
        driver().step(kSettleFrames);
    }
    // Gives text parts 1 to 6 of the panel, with "-" for a hidden one, so a single comparison
    // covers both what is shown and what is not. Parts 1 to 5 describe the support; part 6 shows
    // only while there is none.
    Strings supportTexts() const {
        Strings out;
        for (int i = 1; i <= 6; ++i)
            out.push_back(shown(panel(), PartText, i) ? textOf(panel(), PartText, i) : "-");
        return out;
    }

    DungeonSettingLayer* setting_ = nullptr;
};

TEST_F(SupportAndLifeTest, TheChooserListsTheTenCandidatesWithTheirPartnerAnimals) {
    SupportSelectLayer* chooser = openChooser();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->getParent(), setting_->getContentLayer());
    EXPECT_EQ(textOf(chooser->getHeadLine(), PartText, 0), "おたすけ なかま");
    // Asserted because the rows are read by index below; candidate n is row n - 1.
    ASSERT_EQ(chooser->getRows().size(), 10u);
    // Candidate 3: level 13, partner animal 4 (a pig with the blizzard magic) held three times, magic
    // level 1.
    const BaseUI* third = chooser->getRows()[2];
    EXPECT_EQ(textOf(third, PartText, 0), "Lv13");
    EXPECT_EQ(textOf(third, PartText, 1), "なかま3");
    EXPECT_EQ(textOf(third, PartText, 2), "ブタ");
    EXPECT_EQ(textOf(third, PartText, 3), "魔法：ブリザードLv1");
    EXPECT_EQ(textOf(third, PartText, 4), "マナ：13");
    EXPECT_EQ(imageOf(third, 0), "icon_animal_04.png");
    EXPECT_FALSE(shown(third, PartImage, 1));
    // Candidate 1 holds its squirrel once: below its first magic level.
    EXPECT_EQ(textOf(chooser->getRows()[0], PartText, 3), "魔法：パワーLv0");
    for (const BaseUI* button : chooser->getRowButtons()) EXPECT_EQ(textOf(button, PartText, 0), "選択");
}

// The support goes from none to 1, to 3 and back to none. The record keeps the candidate's number
// counted from 1, with 0 for no support, and the parameters hold a copy of the chosen candidate's
// data.
TEST_F(SupportAndLifeTest, ChoosingReplacingAndRemovingTheSupportAndTheRecordItCopies) {
    // Part 6 is compared with its own text, so this checks that it is shown and not how it is
    // worded.
    EXPECT_EQ(supportTexts(), (Strings{"-", "-", "-", "-", "-", textOf(panel(), PartText, 6)}));
    choose(openChooser(), 1);
    EXPECT_EQ(setting_->getSupportChooser(), nullptr) << "the chooser has closed and gone";
    EXPECT_TRUE(driver().findAllByType("SupportSelectLayer").empty());
    EXPECT_EQ(record()->supportIndex, 1);

    SupportSelectLayer* chooser = openChooser();
    EXPECT_EQ(textOf(chooser->getRowButtons()[0], PartText, 0), "選択中") << "the chosen candidate's look";
    EXPECT_EQ(textOf(chooser->getRowButtons()[2], PartText, 0), "選択");
    // Another candidate replaces the current one directly, with no need to remove it first.
    choose(chooser, 3);
    EXPECT_EQ(record()->supportIndex, 3);
    EXPECT_EQ(engine::valueOf(param().supportFriend, "name").asString(), "なかま3");
    EXPECT_EQ(engine::valueOf(param().supportFriend, "friend_animal_id").asInt(), 4);
    EXPECT_EQ(supportTexts(), (Strings{"Lv13", "なかま3", "ブタ", "魔法：ブリザードLv1", "マナ：13", "-"}));
    EXPECT_EQ(imageOf(panel(), 2), "icon_animal_04.png");
    EXPECT_EQ(imageOf(panel(), 3), "icon_123.png") << "the blizzard magic's icon";
    EXPECT_FALSE(shown(panel(), PartImage, 0));

    // Choosing the candidate that is already the support takes it off again, so the number returns
    // to 0 and the copied data is emptied.
    choose(openChooser(), 3);
    EXPECT_EQ(record()->supportIndex, 0);
    EXPECT_TRUE(param().supportFriend.empty()) << "the removed choice leaves no record for the run to read";
    EXPECT_EQ(supportTexts(), (Strings{"-", "-", "-", "-", "-", textOf(panel(), PartText, 6)}));
    EXPECT_TRUE(shown(panel(), PartImage, 0)) << "the no-support picture";
}

TEST_F(SupportAndLifeTest, TheChoosersReturnButtonLeavesWithoutAChoice) {
    SupportSelectLayer* chooser = openChooser();
    ASSERT_NE(chooser, nullptr);
    tapButton(chooser->getHeadLine(), 0);
    driver().step(40);
    EXPECT_TRUE(driver().findAllByType("SupportSelectLayer").empty());
    EXPECT_EQ(record()->supportIndex, 0);
    // The chooser has a head line and return button of its own. Leaving by it must close the
    // chooser alone, with the setting screen still up.
    EXPECT_EQ(returns_, 0) << "the setting screen's own return is not run";
}

// An upgrade costs five diamonds, free ones first and the rest from the paid ones. With 2 free and
// 10 paid, both free and 3 paid go, leaving 0 and 7; with 9 free, the paid 4 stay untouched.
TEST_F(SupportAndLifeTest, TheLifeUpgradeCountsOnceTheServerTookFreeDiamondsFirst) {
    struct Case {
        const char* what;
        int free;
        int paid;
        int freeAfter;
        int paidAfter;
    };
    const Case cases[] = {
        {"exactly five, mostly free", 3, 2, 0, 0},
        {"few free, many paid", 2, 10, 0, 7},
        {"plenty free", 9, 4, 4, 4},
    };
    // Counted across the cases, since they share one setting screen and one record. By the third
    // case the life shown is the level's own plus 15.
    int upgrades = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The client's figures and the server's account are set alike, so that the client offers
        // the upgrade and the server can take the same diamonds.
        info()["free_stone"] = c.free;
        info()["payment_stone"] = c.paid;
        mine([&c](loopback::Account& a) {
            a.freeStone = c.free;
            a.paymentStone = c.paid;
        });
        // Cleared for each case, so that the single UseStone expected below belongs to this one.
        server_->clearRequests();
        tapButton(panel(), DungeonSettingLayer::kLifeUpButton);
        PopUpLayer* popup = setting_->getLifeUpPopup();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(record()->shopMode, 2);
        EXPECT_FALSE(popup->getIsSecondPanel()) << "layout type 4";
        EXPECT_EQ(textOf(popup->getButton(1), PartText, 0), "はい");
        EXPECT_NE(setting_->getLifeUpNavigator(), nullptr);
        EXPECT_EQ(textOf(setting_->getLifeUpNavigator(), PartText, 1), "ライフ上限をアップするよ！");
        driver().step(kSettleFrames);
        tapButton(popup->getButton(1));
        // Read right after the tap and before waitIdle(). Neither the upgrade count nor the
        // diamonds may change on the client ahead of the server's answer.
        EXPECT_EQ(record()->lifeUpCount, upgrades) << "nothing before the server took the diamonds";
        EXPECT_EQ(info()["free_stone"].asInt(), c.free);
        ASSERT_TRUE(waitIdle());
        driver().step(2);
        ++upgrades;
        EXPECT_EQ(record()->lifeUpCount, upgrades);
        EXPECT_EQ(info()["free_stone"].asInt(), c.freeAfter) << "the server's figures";
        EXPECT_EQ(info()["payment_stone"].asInt(), c.paidAfter);
        // Level 3's life (from the fixture's level table); each upgrade adds 5.
        EXPECT_EQ(textOf(panel(), PartText, DungeonSettingLayer::kLifeText),
                  std::to_string(PlayerManager::getInstance()->getPlayerLife(3) + 5 * upgrades));
        const auto stones = requestsOf("UseStone");
        ASSERT_EQ(stones.size(), 1u);
        EXPECT_EQ(engine::valueOf(stones[0].second, "use_type").asInt(), 4);
        // Checks the account on the server itself: for 2 free and 10 paid, 12 - 5 leaves 7 in all.
        mine([&c](loopback::Account& a) { EXPECT_EQ(a.freeStone + a.paymentStone, c.free + c.paid - 5); });
        // The popup needs time to close, and the next case expects to open a new one.
        driver().step(40);
        EXPECT_EQ(setting_->getLifeUpPopup(), nullptr);
    }
}

// One free and three paid make 4, one short of the price. The popup then has the diamond shop on
// its second button in place of the upgrade.
TEST_F(SupportAndLifeTest, TooFewDiamondsOfferTheDiamondShopAndSpendNothing) {
    info()["free_stone"] = 1;
    info()["payment_stone"] = 3;
    server_->clearRequests();
    // The refusing button goes first. In the other order, a shop opened by button 1 could still be
    // there when button 0 is checked for opening none.
    for (int button : {0, 1}) {
        SCOPED_TRACE(button == 0 ? "いいえ" : "ダイヤを購入");
        tapButton(panel(), DungeonSettingLayer::kLifeUpButton);
        PopUpLayer* popup = setting_->getLifeUpPopup();
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(popup->getIsSecondPanel()) << "layout type 5";
        EXPECT_EQ(textOf(popup->getButton(0), PartText, 0), "いいえ");
        EXPECT_EQ(textOf(popup->getButton(1), PartText, 0), "ダイヤを購入");
        driver().step(kSettleFrames);
        tapButton(popup->getButton(button));
        driver().step(40);
        EXPECT_EQ(setting_->getLifeUpPopup(), nullptr) << "either button closes it";
        EXPECT_EQ(setting_->getDiamondShop() != nullptr, button == 1);
        EXPECT_EQ(record()->lifeUpCount, 0);
        EXPECT_EQ(info()["free_stone"].asInt(), 1);
        EXPECT_EQ(info()["payment_stone"].asInt(), 3);
    }
    // Waits first, so that a request still under way would be counted.
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(countOf("UseStone"), 0);
}

}  // namespace
}  // namespace entrytest
