/*
 * Drives the shop hub scene through a UI test server and checks its rows, the life limit purchase
 * and its popup, and the way into the diamond shop. The fixture logs in with a chosen split of
 * free and paid diamonds, puts the hub on screen and hands it to the test. Tests then tap rows or
 * popup buttons, step frames by hand, and compare what is displayed with the player's state and
 * the requests the server recorded. Loops that need a fresh login for each case call TearDown and
 * SetUp themselves, so the fixture must stand being cycled within one test.
 */
#include <gtest/gtest.h>

#include "Util/JsonConverter.h"
#include "dungeon/support/CommandFaults.h"
#include "shop/PurchaseLedger.h"
#include "shop/ShopDiamondLayer.h"
#include "shop/ShopScene.h"
#include "ui/PopUpLayer.h"
#include "ui/support/UiTestSupport.h"

namespace uitest {
namespace {

constexpr int kOpenFrames = 14;
constexpr int kCloseFrames = 20;

class ShopSceneTest : public UiServerTest {
protected:
    void SetUp() override {
        UiServerTest::SetUp();
        // The ledger is a singleton, so it is dropped before and after each test to keep purchase
        // records from carrying over into the next one.
        PurchaseLedger::destroyInstance();
    }
    void TearDown() override {
        PurchaseLedger::destroyInstance();
        UiServerTest::TearDown();
    }

    // Logged in with that many free and paid diamonds on both sides; the hub shown and its item list in.
    ShopScene* openHub(int freeStones, int paidStones) {
        launch();
        createAccount();
        // The same counts go to the server account and to the client's info, so that both sides
        // agree before anything is bought.
        account([=](loopback::Account& a) {
            a.freeStone = freeStones;
            a.paymentStone = paidStones;
        });
        setInfo({{"free_stone", freeStones}, {"payment_stone", paidStones}});
        putLayer<ShopScene>(ShopScene::kSceneId);
        changeScene(ShopScene::kSceneId, 0);
        EXPECT_TRUE(waitIdle());
        driver().step(30);
        return currentAs<ShopScene>();
    }
    static int lifeUps() { return PlayerManager::getInstance()->player->playerParam.lifeAddCount; }
    static int shopMode() { return PlayerManager::getInstance()->player->playerParam.shopOpenTab; }
    // Adds as plain int, which suits small counts only; the test with 2,000,000,000 of each kind
    // widens to 64 bits first.
    static int held() { return info()["free_stone"].asInt() + info()["payment_stone"].asInt(); }
    // Rereads the recorded requests and returns the use_type of each UseStone in sending order. An
    // empty result means that no diamond payment was requested.
    std::vector<int> useStoneTypes() {
        std::vector<int> types;
        for (const auto& request : server_->requests()) {
            if (request.command != "UseStone") continue;
            const engine::VariantMap body =
                JsonConverter::getInstance()->convertToValueMap(request.json.c_str());
            types.push_back(
                engine::valueOf(engine::valueOf(body, "data").asVariantMap(), "use_type").asInt());
        }
        return types;
    }
    // Taps row 1 and steps the opening frames before reading the popup from the hub, so callers
    // check the result for null before using its buttons.
    PopUpLayer* openLifeUp(ShopScene* hub) {
        tapButton(hub->getMenuRows()[1]);
        driver().step(kOpenFrames);
        return hub->getUpgradePopUp();
    }
};

TEST_F(ShopSceneTest, TheHubShowsItsFiveEntriesAndAsksForTheItemListOnce) {
    ShopScene* hub = openHub(3, 2);
    ASSERT_NE(hub, nullptr);
    ASSERT_EQ(hub->getMenuRows().size(), 5u);
    const Strings labels = {"ダイヤショップ", "ライフ上限アップ", "アバターショップ", "巨人アバターショップ",
                            "アイテムショップ"};
    for (size_t n = 0; n < labels.size(); ++n)
        EXPECT_EQ(textOf(hub->getMenuRows()[n], PartText, 0), labels[n]);
    // Compares the whole command list, so a second GetItemList or any other request would fail
    // here.
    EXPECT_EQ(commands(), Strings{"GetItemList"});
    EXPECT_EQ(textOf(hub->getNavigator(), PartText, 0), "いらっしゃい！");
    EXPECT_FALSE(shown(hub->getLoadingPlainUi())) << "the reply hid the loading cover";
}

TEST_F(ShopSceneTest, EachEntryLeadsWhereItsRowSaysWithItsShopMode) {
    struct Case {
        int row;
        int scene;
        int mode;
    };
    // Rows 2 and 3 both lead to scene 26 and differ only in the shop mode, 3 against 4, so the
    // scene id alone would not tell them apart.
    for (const Case c : {Case{2, 26, 3}, Case{3, 26, 4}, Case{4, 25, 2}}) {
        SCOPED_TRACE(c.row);
        ShopScene* hub = openHub(3, 2);
        ASSERT_NE(hub, nullptr);
        // Clears earlier sounds so that the count below covers this tap alone.
        clearSounds();
        tapButton(hub->getMenuRows()[static_cast<size_t>(c.row)]);
        driver().step(2);
        EXPECT_EQ(playCount(56), 1);
        EXPECT_EQ(currentId(), c.scene);
        EXPECT_EQ(shopMode(), c.mode);
        // The shop was pushed above the hub, which is there again on return.
        changeScene(0, 1);
        EXPECT_EQ(currentId(), ShopScene::kSceneId);
        EXPECT_EQ(current(), hub);
        // Ends this case and logs in afresh for the next. The SetUp after the last case leaves a
        // live fixture for the code below the loop and for the framework's own TearDown.
        TearDown();
        SetUp();
    }
    ShopScene* hub = openHub(3, 2);
    // Row 0 is checked apart from the others because it opens the diamond shop on the hub itself
    // instead of changing the scene.
    tapButton(hub->getMenuRows()[0]);
    EXPECT_NE(hub->getDiamondShop(), nullptr);
}

TEST_F(ShopSceneTest, TheLifeUpIsCountedOnlyWhenTheServerConfirmsIt) {
    struct Case {
        const char* fault;
        int lifeUps;
        int held;
    };
    // With 3 + 2 = 5 diamonds, a confirmed payment gives one life up and leaves 0; a refused one
    // gives none and leaves all 5.
    for (const Case& c : {Case{"", 1, 0}, Case{"UseStone:result=900,times=1", 0, 5}}) {
        SCOPED_TRACE(c.fault);
        ShopScene* hub = openHub(3, 2);
        ASSERT_NE(hub, nullptr);
        // The bought count is kept with the stored settings, so the next case starts from this one's.
        const int before = lifeUps();
        if (*c.fault) fault(c.fault);
        PopUpLayer* popup = openLifeUp(hub);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(shopMode(), 2);
        EXPECT_EQ(textOf(popup->getButton(1), PartText, 0), "はい") << "exactly 5 diamonds suffice";
        tapButton(popup->getButton(1));
        // The reply arrives over later frames, so the counts are read only once the hub has
        // finished the purchase and the traffic is idle.
        ASSERT_TRUE(waitUntil([hub] { return !hub->isLifeUpUnderWay(); }));
        ASSERT_TRUE(waitIdle());
        driver().step(2);
        // Exactly one payment request is expected in both cases, so a refusal must not trigger a
        // second attempt.
        EXPECT_EQ(useStoneTypes(), std::vector<int>{4});
        EXPECT_EQ(lifeUps() - before, c.lifeUps);
        EXPECT_EQ(held(), c.held);
        TearDown();
        SetUp();
    }
}

TEST_F(ShopSceneTest, TheLifeUpPopupShowsTheLimitNowAndNextAndNoIsHarmless) {
    ShopScene* hub = openHub(3, 2);
    ASSERT_NE(hub, nullptr);
    // Sets the count directly, without a purchase, so the popup has earlier life ups to show.
    PlayerManager::getInstance()->player->playerParam.lifeAddCount = 2;
    PopUpLayer* popup = openLifeUp(hub);
    ASSERT_NE(popup, nullptr);
    const std::string limits =
        textOf(popup->getFrame(), PartBMFont, 0) + "/" + textOf(popup->getFrame(), PartBMFont, 1);
    const int base = PlayerManager::getInstance()->getPlayerLife(7);
    // Each life up is worth 5: two give base + 10 now, and a third would give base + 15.
    EXPECT_EQ(limits, std::to_string(base + 10) + "/" + std::to_string(base + 15));
    tapButton(popup->getButton(0));
    driver().step(kCloseFrames);
    EXPECT_EQ(hub->getUpgradePopUp(), nullptr);
    EXPECT_EQ(lifeUps(), 2);
    EXPECT_EQ(held(), 5);
    EXPECT_TRUE(useStoneTypes().empty());
}

TEST_F(ShopSceneTest, TheLifeUpPopupOfTwoLargeDiamondCountsShowsThemSaturated) {
    ShopScene* hub = openHub(2'000'000'000, 2'000'000'000);
    ASSERT_NE(hub, nullptr);
    PopUpLayer* popup = openLifeUp(hub);
    ASSERT_NE(popup, nullptr);
    // The total of 4,000,000,000 is capped at the largest int. Taking 5 leaves 3,999,999,995,
    // still above that cap, so both labels read the same.
    EXPECT_EQ(textOf(popup->getFrame(), PartBMFont, 2), "2147483647") << "held, beyond an int";
    EXPECT_EQ(textOf(popup->getFrame(), PartBMFont, 3), "2147483647") << "left after five";
    tapButton(popup->getButton(0));
    driver().step(kCloseFrames);
}

// Two counts whose sum is beyond an int: the price is taken of the 64-bit total, also when the payment's
// reply comes too late and the record read back settles it.
TEST_F(ShopSceneTest, TheLifeUpOfTwoLargeDiamondCountsIsCountedOnceThePaymentIsTaken) {
    for (const bool lateReply : {false, true}) {
        SCOPED_TRACE(lateReply ? "late reply" : "answered");
        ShopScene* hub = openHub(2'000'000'000, 2'000'000'000);
        ASSERT_NE(hub, nullptr);
        const int before = lifeUps();
        PopUpLayer* popup = openLifeUp(hub);
        ASSERT_NE(popup, nullptr);
        {
            // The braces keep the guard alive through the tap and both waits, and end it before
            // the results are compared.
            dungeontest::ReadWaitGuard wait(lateReply ? dungeontest::CommandFault::TimeOut
                                                      : dungeontest::CommandFault::Refused);
            if (lateReply) fault(dungeontest::faultText("UseStone", dungeontest::CommandFault::TimeOut));
            tapButton(popup->getButton(1));
            ASSERT_TRUE(waitUntil([hub] { return !hub->isLifeUpUnderWay(); }));
            ASSERT_TRUE(waitIdle());
        }
        driver().step(2);
        // Both passes expect exactly one life up, so settling a late reply must neither lose the
        // purchase nor count it twice.
        EXPECT_EQ(lifeUps() - before, 1);
        int64_t server = 0;
        account([&server](loopback::Account& a) { server = a.stones(); });
        EXPECT_EQ(server, 4'000'000'000 - 5);
        // Widening the first operand makes the sum 64-bit; the client's two counts must add up to
        // the server's 3,999,999,995.
        EXPECT_EQ(int64_t{info()["free_stone"].asInt()} + info()["payment_stone"].asInt(), server);
        TearDown();
        SetUp();
    }
}

TEST_F(ShopSceneTest, WithTooFewDiamondsTheLifeUpLeadsToTheDiamondShop) {
    // 2 + 2 = 4 is one short of the price, the nearest case to the exact 5 that suffices
    // elsewhere.
    ShopScene* hub = openHub(2, 2);
    ASSERT_NE(hub, nullptr);
    PopUpLayer* popup = openLifeUp(hub);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(textOf(popup->getButton(1), PartText, 0), "ダイヤを購入");
    // The same button that confirms a purchase now opens the diamond shop, so the checks below
    // make sure that no payment was sent.
    tapButton(popup->getButton(1));
    EXPECT_NE(hub->getDiamondShop(), nullptr);
    driver().step(kCloseFrames);
    EXPECT_TRUE(useStoneTypes().empty());
    EXPECT_EQ(lifeUps(), 0);
}

}  // namespace
}  // namespace uitest
