/*
 * Plays diamond purchases from the tap on a pack to the credit, with a fake store, a loopback
 * server and the real ledger between them. The store's answer becomes a receipt that the ledger
 * keeps in the stored settings, reports with BuyStone and drops once the server has credited it.
 * The tests break this path at different points and compare the client's diamonds, the server's
 * diamonds, the kept receipts and the requests sent. start() must come before open(), and
 * restart() stands for a new run of the app with the same account. The monthly limit by age is
 * checked through the same taps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Util/JsonConverter.h"
#include "shop/IapLimit.h"
#include "shop/PurchaseLedger.h"
#include "shop/ShopDiamondLayer.h"
#include "ui/DialogLayer.h"
#include "ui/support/UiTestSupport.h"

namespace uitest {
namespace {

// Frames stepped for a popup to open before its buttons are tapped, and to close before what lies
// behind it is.
constexpr int kOpenFrames = 14;
constexpr int kCloseFrames = 20;
// 2026-06-15 12:00 UTC: the server time the ages are counted at.
constexpr int kNow = 1781524800;
// Birth years are counted back from this, so it has to stay the year of kNow.
constexpr int kYear = 2026;

// The client's and the server's pack table: diamonds, yen, bonus row.
const std::vector<std::array<int, 3>> kPacks = {{10, 120, 0},   {30, 360, 1},   {60, 720, 2},
                                                {130, 1440, 3}, {280, 2880, 4}, {600, 6000, 5}};

class ShopDiamondLayerTest : public UiServerTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The ledger is a singleton; without this a purchase or receipt from the previous test
        // could carry over.
        PurchaseLedger::destroyInstance();
        serverAssets_.write("master/item.json", "[]");
        std::string packs = "[";
        engine::VariantList clientPacks;
        for (size_t i = 0; i < kPacks.size(); ++i) {
            packs += (i ? "," : "") + std::string("{\"id\":") + std::to_string(i) +
                     ",\"diamond\":" + std::to_string(kPacks[i][0]) +
                     ",\"yen\":" + std::to_string(kPacks[i][1]) +
                     ",\"free_diamond_id\":" + std::to_string(kPacks[i][2]) + "}";
            // The id is the index in kPacks on both sides, so a row number means the same pack to
            // the client, the server and the tests.
            clientPacks.emplace_back(engine::VariantMap{{"id", static_cast<int>(i)},
                                                        {"diamond", kPacks[i][0]},
                                                        {"yen", kPacks[i][1]},
                                                        {"free_diamond_id", kPacks[i][2]}});
        }
        serverAssets_.write("master/diamond.json", packs + "]");
        loopback::LoopbackServerOptions options;
        options.key = kKey;
        options.assetsDir = serverAssets_.path();
        ASSERT_TRUE(server_.start(options));
        MasterDataManager::getInstance()->setMasterData(ShopDiamondLayer::kPackTable, clientPacks);

        std::vector<PopupTextRow> rows = popupTextRows();
        // The limit notice takes its texts from here, and the two headings count first among its
        // text parts: the remainder, fifth in the list of texts, is part 6, the limit is part 8
        // and the next band's ages part 9. Moving an entry shifts the indices the tests read.
        rows.push_back({53,
                        {"購入制限", "年齢別"},
                        {"P0", "P1", "P2", "P3", "残りUUU円", "VVV歳以下", "WWW円", "XXX歳", "YYY円",
                         "ZZZ歳以上", "P10"},
                        {"OK"},
                        {1}});
        // Only entries 5 and 6 carry a page, one for each of the two legal notice buttons; the
        // others stay empty.
        engine::VariantList urls(7, engine::Variant(engine::VariantMap{}));
        urls[5] = engine::VariantMap{{"commercial_url", "http://127.0.0.1/page/5"}};
        urls[6] = engine::VariantMap{{"commercial_url", "http://127.0.0.1/page/6"}};
        StringManager::getInstance()->setMasterTables(popupTextTable(rows), urls, {});
        // Answers left in the queue would be taken by this test's first purchase, and old journal
        // entries would count as its purchases.
        kit().purchaseAnswers().clear();
        fakes_.journal().clear();
    }
    void TearDown() override {
        // Destroyed while the fixture it works with is still up, before the base class takes that
        // down.
        PurchaseLedger::destroyInstance();
        UiServerTest::TearDown();
    }

    platform::FakePurchaseKit& kit() { return fakes_.purchaseKit(); }

    // Logged in, on a world scene, holding 10 free and 3 paid diamonds on both sides, of that age.
    WorldProbe* start(int age, int spent = 0) {
        launch();
        createAccount();
        account([spent](loopback::Account& a) {
            a.freeStone = 10;
            a.paymentStone = 3;
            a.nowMoney = spent;
        });
        WorldProbe* scene = showWorld();
        setInfo({{"free_stone", 10}, {"payment_stone", 3}, {"now_money", spent}});
        // Without a birth year the age cannot be worked out, which is how the unknown age is
        // produced.
        if (age == IapLimit::kUnknownAge) {
            info().erase("year");
        } else {
            // January has passed by June, so the difference in years is the full age: 15 gives
            // 2011, and in June 2026 that is 15.
            setInfo({{"year", kYear - age}, {"month", 1}});
        }
        // Fixes the clock the ages are counted at, so the results do not depend on the day the
        // tests run.
        ServerApiCalls::getInstance()->serverTime = kNow;
        // Done last, so that the requests of the login and the world scene are not counted.
        server_->clearRequests();
        return scene;
    }
    // Opening the shop can itself send kept receipts, so tests that count requests must allow for
    // it. The result is null if no shop came up.
    ShopDiamondLayer* open(WorldProbe* scene) {
        scene->showDiamondShop();
        driver().step(kOpenFrames);
        return dynamic_cast<ShopDiamondLayer*>(scene->getDiamondShop());
    }
    // Free and paid diamonds together as the client sees them, 13 after start(). Comparing this
    // with serverStones() shows a credit missing or counted twice on either side.
    static int held() { return info()["free_stone"].asInt() + info()["payment_stone"].asInt(); }
    int serverStones() {
        int stones = 0;
        account([&stones](loopback::Account& a) { stones = a.stones(); });
        return stones;
    }
    // Product names passed to the store in order. A tap stopped by the limit or by a running
    // purchase leaves no entry.
    std::vector<std::string> purchases() {
        std::vector<std::string> names;
        for (const auto& entry : fakes_.journal().find("purchase", "purchase"))
            names.push_back(entry.args.at(0));
        return names;
    }
    // "shop_id" of every BuyStone the server received.
    std::vector<int> buyStoneShops() {
        std::vector<int> shops;
        for (const auto& request : server_->requests()) {
            if (request.command != "BuyStone") continue;
            const engine::VariantMap body =
                JsonConverter::getInstance()->convertToValueMap(request.json.c_str());
            shops.push_back(engine::valueOf(engine::valueOf(body, "data").asVariantMap(), "shop_id").asInt());
        }
        return shops;
    }
    // Both conditions are needed: the ledger is busy while the store has not answered, when no
    // request is out, and the API is at work while an exchange runs.
    bool settled() {
        return waitUntil([] {
            return !PurchaseLedger::getInstance()->isBusy() && !ServerApiCalls::getInstance()->isWorking();
        });
    }
    // Only dialogs that are direct children of the current scene are found.
    std::vector<DialogLayer*> alerts() {
        std::vector<DialogLayer*> found;
        for (engine::Node* child : current()->getChildren()) {
            if (auto* dialog = dynamic_cast<DialogLayer*>(child)) found.push_back(dialog);
        }
        return found;
    }
    // Restarts the run: the ledger and the stored settings are read afresh, and a town-side screen shows
    // (another id than the current scene's, or the scene manager keeps the scene it has).
    WorldProbe* restart(int sceneId = 18) {
        // Receipts outlive this because they are kept in the stored settings, while a purchase
        // still waiting for the store is forgotten. The server and its account go on unchanged,
        // and the new ledger sends what was kept.
        PurchaseLedger::destroyInstance();
        engine::UserDefault::destroyInstance();
        return showWorld(3, false, sceneId);
    }
};

TEST_F(ShopDiamondLayerTest, EveryPackHasItsRowWithAmountAndPriceAndTheLegalNoticesOpenAsPages) {
    WorldProbe* scene = start(30);
    ShopDiamondLayer* shop = open(scene);
    ASSERT_NE(shop, nullptr);
    const std::vector<BaseUI*>& prices = shop->getPriceButtons();
    ASSERT_EQ(prices.size(), kPacks.size());
    const std::vector<std::string> expected = {"¥120", "¥360", "¥720", "¥1,440", "¥2,880", "¥6,000"};
    for (size_t n = 0; n < kPacks.size(); ++n) {
        EXPECT_EQ(textOf(prices[n], PartText, 0), expected[n]);
        EXPECT_EQ(prices[n]->getTag(), static_cast<int>(n));
    }
    BaseUI* firstRow = nullptr;
    // The walk starts at the price button, itself a BaseUI, and climbs to the nearest other one,
    // which is the row that holds it.
    for (engine::Node* n = prices[1]; n && !firstRow; n = n->getParent()) {
        if (auto* ui = dynamic_cast<BaseUI*>(n); ui && ui != prices[1]) firstRow = ui;
    }
    ASSERT_NE(firstRow, nullptr);
    EXPECT_EQ(textOf(firstRow, PartText, 0), "ダイヤ30個");
    EXPECT_TRUE(shown(firstRow, PartText, 0));
    EXPECT_FALSE(shown(firstRow, PartText, 1)) << "the bonus line is filled but hidden";
    EXPECT_EQ(textOf(firstRow, PartText, 1), "おまけダイヤ3個");
    EXPECT_EQ(shop->getLimitNotice(), nullptr) << "30 years: no limit";

    for (int i = 0; i < 2; ++i) {
        clearSounds();
        tapButton(shop->getNoticeButton(i));
        ASSERT_NE(shop->getWebView(), nullptr);
        EXPECT_EQ(shop->getWebView()->getParent(), shop);
        EXPECT_EQ(playCount(56), 1);
        // The page is taken away by hand so that the next turn finds the one its own button
        // opened.
        shop->getWebView()->removeFromParentAndCleanup(true);
    }
    EXPECT_TRUE(purchases().empty());
}

TEST_F(ShopDiamondLayerTest, ThePurchaseIsReportedAsItsRowAndTheTotalComesFromTheReply) {
    struct Case {
        int row;
        int shopId;
    };
    // The server counts its shop ids from 1001, so row 0 is 1001 and row 3 is 1004.
    for (const Case c : {Case{0, 1001}, Case{3, 1004}}) {
        SCOPED_TRACE(c.row);
        WorldProbe* scene = start(30);
        ShopDiamondLayer* shop = open(scene);
        ASSERT_NE(shop, nullptr);
        clearSounds();
        tapButton(shop->getPriceButtons()[static_cast<size_t>(c.row)]);
        EXPECT_EQ(playCount(56), 1);
        ASSERT_TRUE(settled());
        EXPECT_EQ(purchases(), Strings{PurchaseLedger::productName(c.row)});
        EXPECT_EQ(buyStoneShops(), std::vector<int>{c.shopId});
        EXPECT_EQ(serverStones(), 13 + kPacks[static_cast<size_t>(c.row)][0]);
        // Row 0 brings 13 to 23. Had the ledger added the diamonds itself besides taking over the
        // reply's totals, the client would hold 33.
        EXPECT_EQ(held(), serverStones()) << "credited once, from the reply";
        EXPECT_EQ(playCount(PurchaseLedger::kCreditSound), 1);
        EXPECT_TRUE(PurchaseLedger::getInstance()->pending().empty());
        EXPECT_TRUE(kit().userSideVerification());
        TearDown();
        SetUp();
    }
}

TEST_F(ShopDiamondLayerTest, AFailedOrCancelledStorePurchaseChangesNothingAndTheNextTapBuysAgain) {
    for (const platform::PurchaseAnswer& answer :
         {platform::PurchaseAnswer::fail("declined"), platform::PurchaseAnswer::cancel()}) {
        WorldProbe* scene = start(30);
        ShopDiamondLayer* shop = open(scene);
        ASSERT_NE(shop, nullptr);
        // Only the first purchase finds a queued answer; with the queue empty the next one
        // succeeds.
        kit().purchaseAnswers().push(answer);
        tapButton(shop->getPriceButtons()[1]);
        ASSERT_TRUE(settled());
        EXPECT_TRUE(buyStoneShops().empty());
        EXPECT_EQ(held(), 13);
        EXPECT_TRUE(PurchaseLedger::getInstance()->pending().empty());
        // Nothing was paid, so no receipt may be written either: one left here would be sent at
        // the next start.
        EXPECT_FALSE(engine::UserDefault::getInstance()->getStringForKey(PurchaseLedger::kStoreKey).size());

        tapButton(shop->getPriceButtons()[2]);
        ASSERT_TRUE(settled());
        EXPECT_EQ(purchases(), (Strings{"item_dia_1", "item_dia_2"}));
        EXPECT_EQ(held(), 13 + 60);
        TearDown();
        SetUp();
    }
}

// The fault strikes once, so the first BuyStone fails and the one after the restart gets through.
// The receipt has to stay for all three kinds of failure, as dropping it would lose a purchase
// already paid for.
TEST_F(ShopDiamondLayerTest, ARefusedBuyStoneCreditsNothingAndItsReceiptIsSentAgainAtTheNextStart) {
    // 35 is the server's answer for an unknown pack or a receipt it cannot take now as well: no sign
    // that it was credited.
    for (const char* refusal :
         {"BuyStone:result=900,times=1", "BuyStone:http=500,times=1", "BuyStone:result=35,times=1"}) {
        SCOPED_TRACE(refusal);
        WorldProbe* scene = start(30);
        fault(refusal);
        ShopDiamondLayer* shop = open(scene);
        ASSERT_NE(shop, nullptr);
        clearSounds();
        tapButton(shop->getPriceButtons()[1]);
        ASSERT_TRUE(settled());
        EXPECT_EQ(buyStoneShops(), std::vector<int>{1002});
        EXPECT_EQ(held(), 13) << "no credit without the server's confirmation";
        EXPECT_EQ(serverStones(), 13);
        EXPECT_EQ(playCount(PurchaseLedger::kCreditSound), 0);
        ASSERT_EQ(PurchaseLedger::getInstance()->pending().size(), 1u);
        EXPECT_EQ(PurchaseLedger::getInstance()->pending()[0].row, 1);
        // A couple of frames let the alert join the scene before it is counted.
        driver().step(2);
        EXPECT_EQ(alerts().size(), 1u) << "the player is told";

        restart();
        ASSERT_TRUE(settled());
        EXPECT_EQ(buyStoneShops(), (std::vector<int>{1002, 1002}));
        // 13 and the 30 of row 1, once, although the receipt was sent twice.
        EXPECT_EQ(serverStones(), 43);
        EXPECT_EQ(held(), 43);
        EXPECT_TRUE(PurchaseLedger::getInstance()->pending().empty());
        TearDown();
        SetUp();
    }
}

TEST_F(ShopDiamondLayerTest, AReceiptTheServerRefusesDoesNotHoldBackTheOnesKeptAfterIt) {
    start(30);
    // Two receipts kept from an earlier run; the server refuses the first one once, for another reason
    // than its being taken already.
    engine::UserDefault::getInstance()->setStringForKey(
        PurchaseLedger::kStoreKey,
        R"({"receipts":[{"row":1,"yen":360,"product":"item_dia_1","receipt":"r-1","signature":"s-1"},)"
        R"({"row":2,"yen":720,"product":"item_dia_2","receipt":"r-2","signature":"s-2"}]})");
    // The fault hits the first BuyStone sent, which is r-1 because receipts go out in the order
    // they were kept; r-2 then meets a normal server.
    fault("BuyStone:result=40,times=1");
    WorldProbe* scene = restart();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(settled());
    driver().step(30);
    EXPECT_EQ(buyStoneShops(), (std::vector<int>{1002, 1003})) << "each tried once this run, in order";
    // Only r-2 was credited, with the 60 diamonds of row 2.
    EXPECT_EQ(held(), 13 + 60);
    std::vector<PurchaseLedger::Receipt> kept = PurchaseLedger::getInstance()->pending();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].receipt, "r-1");

    // The refusal's alert is closed; a purchase made later in the same run is sent on its own, and the
    // refused receipt waits for the next run.
    ASSERT_EQ(alerts().size(), 1u);
    // The alert is answered first so that the taps below are meant for the shop alone.
    tapButton(alerts()[0]->getButtons().at(0));
    driver().step(kCloseFrames);
    ShopDiamondLayer* shop = open(scene);
    ASSERT_NE(shop, nullptr);
    // The merged replies left the birth year unknown: the strictest limit's notice comes first.
    ASSERT_NE(shop->getLimitNotice(), nullptr);
    driver().step(kOpenFrames);
    tapButton(shop->getNoticeOkButton());
    driver().step(kCloseFrames);
    tapButton(shop->getPriceButtons()[0]);
    ASSERT_TRUE(settled());
    // Shop id 1002 does not appear again although the shop was opened: a receipt refused with a
    // result code waits for the next run, unlike one whose exchange failed.
    EXPECT_EQ(buyStoneShops(), (std::vector<int>{1002, 1003, 1001}));
    EXPECT_EQ(held(), 13 + 60 + 10);

    // The current scene has id 18 from the first restart, so another id is needed for the scene to
    // change.
    restart(17);
    ASSERT_TRUE(settled());
    EXPECT_EQ(buyStoneShops(), (std::vector<int>{1002, 1003, 1001, 1002}));
    EXPECT_EQ(held(), 13 + 60 + 10 + 30);
    EXPECT_TRUE(PurchaseLedger::getInstance()->pending().empty());
}

// After a restart, a receipt the server credited while its reply was lost, and a purchase the store
// delivers again with none under way, each end credited once and kept no longer.
TEST_F(ShopDiamondLayerTest, AfterARestartACreditedButUnansweredReceiptAndARedeliveredPurchaseComeOutRight) {
    // Credited but unanswered: the reply comes after the client has stopped waiting.
    WorldProbe* scene = start(15, 2000);
    // The server handles the request and credits the account, but its answer comes too late for
    // the client, so the two sides differ until the next exchange.
    server_.faultOnce("BuyStone", loopback::FaultKind::LateReply);
    ShopDiamondLayer* shop = open(scene);
    ASSERT_NE(shop, nullptr);
    driver().step(kOpenFrames);
    tapButton(shop->getNoticeOkButton());
    driver().step(kCloseFrames);
    // At 15 with 2,000 yen spent, 3,000 of the 5,000 are left, so this pack just passes the limit.
    tapButton(shop->getPriceButtons()[4]);  // 280 diamonds for 2,880 yen
    ASSERT_TRUE(settled());
    EXPECT_EQ(serverStones(), 13 + 280) << "the server credited it";
    EXPECT_EQ(held(), 13);
    ASSERT_EQ(PurchaseLedger::getInstance()->pending().size(), 1u);
    EXPECT_FALSE(alerts().empty()) << "the failed exchange is shown";
    account([](loopback::Account& a) { EXPECT_EQ(a.nowMoney, 2000 + 2880); });

    restart();
    ASSERT_TRUE(settled());
    ASSERT_TRUE(waitIdle());
    driver().step(2);
    // The second request carries the same receipt, which the server recognises and does not credit
    // again. The client then takes its totals from the status.
    EXPECT_EQ(buyStoneShops(), (std::vector<int>{1005, 1005})) << "sent again once";
    EXPECT_TRUE(PurchaseLedger::getInstance()->pending().empty()) << "taken already: kept no longer";
    EXPECT_TRUE(alerts().empty()) << "a receipt credited already is no error to the player";
    EXPECT_FALSE(current()->getIsAlertShown());
    EXPECT_EQ(held(), 13 + 280) << "the status brought the credit the lost reply carried";
    EXPECT_EQ(valueOf(info(), "now_money").asInt(), 2000 + 2880);
    // A 15-year-old's 5,000 a month: 120 yen are left, not 0 for the receipt counted on top.
    ShopDiamondLayer* again = open(currentAs<WorldProbe>());
    ASSERT_NE(again, nullptr);
    ASSERT_NE(again->getLimitNotice(), nullptr);
    EXPECT_EQ(textOf(again->getLimitNotice(), PartText, 6), "残り120円");
    again->closePop();
    driver().step(kCloseFrames);

    restart(17);
    ASSERT_TRUE(settled());
    EXPECT_EQ(buyStoneShops().size(), 2u) << "nothing is sent at the next start";

    // Delivered again with none under way: the app went after the store's purchase, before its answer.
    kit().purchaseAnswers().push(platform::PurchaseAnswer::never());
    // A store that never answers leaves the purchase open, with no receipt written yet.
    again = open(currentAs<WorldProbe>());
    ASSERT_NE(again, nullptr);
    driver().step(kOpenFrames);
    tapButton(again->getNoticeOkButton());
    driver().step(kCloseFrames);
    // This pack costs 120 yen, exactly what is left of the limit, so it can still be bought.
    tapButton(again->getPriceButtons()[0]);
    ASSERT_TRUE(PurchaseLedger::getInstance()->isBusy());
    restart(18);
    // The call plays the store's part. The new ledger has no purchase under way and knows no row,
    // so the pack has to come from the product name.
    PurchaseLedger::getInstance()->onSuccess(
        platform::PurchaseProduct{"item_dia_0", "", "{\"orderId\":\"late-1\"}", "sig-late"});
    ASSERT_TRUE(settled());
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(buyStoneShops(), (std::vector<int>{1005, 1005, 1001}));
    // The start of 13, the 280 credited once and the 10 of this pack.
    EXPECT_EQ(serverStones(), 13 + 280 + 10);
    EXPECT_EQ(held(), serverStones());
    EXPECT_TRUE(PurchaseLedger::getInstance()->pending().empty());
}

// A kept receipt whose exchange failed is sent again in the same run, at the next opening of the shop,
// and the failure is shown.
TEST_F(ShopDiamondLayerTest, AReceiptWhoseExchangeFailedIsSentAgainInTheSameRun) {
    // The first failure ends by itself after one request. The second has no count and garbles each
    // BuyStone reply until the faults are cleared below.
    for (const char* failure : {"BuyStone:http=500,times=1", "BuyStone:body=garbage"}) {
        SCOPED_TRACE(failure);
        WorldProbe* scene = start(30);
        fault(failure);
        ShopDiamondLayer* shop = open(scene);
        ASSERT_NE(shop, nullptr);
        tapButton(shop->getPriceButtons()[1]);
        ASSERT_TRUE(settled());
        driver().step(2);
        EXPECT_EQ(held(), 13);
        EXPECT_EQ(serverStones(), 13);
        ASSERT_EQ(PurchaseLedger::getInstance()->pending().size(), 1u);
        EXPECT_FALSE(alerts().empty()) << "the player is told the exchange failed";
        // Cleared before the shop is opened again, since that opening is what sends the receipt
        // and it must now succeed.
        server_->clearFaults();
        // However often the transport itself resent it, the ledger sends it once more.
        const size_t sent = buyStoneShops().size();
        shop->closePop();
        driver().step(kCloseFrames);
        ASSERT_NE(open(scene), nullptr);
        ASSERT_TRUE(settled());
        // Counted as a difference because the number of sends before the reopening depends on the
        // transport, not on the ledger.
        EXPECT_EQ(buyStoneShops().size(), sent + 1);
        EXPECT_EQ(serverStones(), 43);
        EXPECT_EQ(held(), 43);
        EXPECT_TRUE(PurchaseLedger::getInstance()->pending().empty());
        TearDown();
        SetUp();
    }
}

// A receipt sent again at a start goes out beside the screen's own commands (the world loading's steps):
// the ledger takes the members of its own replies only, and a screen command answered in the same wait
// keeps its reply for the screen, which waits for it (the world loading stood still for ever without it).
TEST_F(ShopDiamondLayerTest, AReceiptSentAgainLeavesAScreensReplyAnsweredInTheSameWaitToTheScreen) {
    struct Case {
        const char* what;
        bool creditedBefore;      // its reply was lost: the server answers 36 and the ledger reads the status
        const char* slowCommand;  // the ledger's command the screen's goes out behind
    };
    // In the first case the ledger's own reply is the BuyStone one. In the second BuyStone is
    // answered as taken already, and the diamonds arrive with the GetPlayerStatus that follows.
    const Case cases[] = {{"credited now", false, "BuyStone"}, {"credited before", true, "GetPlayerStatus"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(30);
        engine::UserDefault::getInstance()->setStringForKey(
            PurchaseLedger::kStoreKey,
            R"({"receipts":[{"row":1,"yen":360,"product":"item_dia_1","receipt":"r-kept","signature":"s-kept"}]})");
        // Sets the server up as if an earlier run had sent the receipt: it is marked as taken and
        // its 30 diamonds are in the account, while the client still shows 13.
        if (c.creditedBefore) {
            server_->withAccounts([](loopback::AccountStore& store) {
                store.takeReceipt("r-kept");
                for (loopback::Account* a : store.accounts()) a->paymentStone += 30;
                return 0;
            });
        }
        // The delay holds back the ledger's reply long enough for the screen's command to be sent
        // while it is still awaited.
        fault(std::string(c.slowCommand) + ":delay=300,times=1");
        restart();
        ServerApiCalls* api = ServerApiCalls::getInstance();
        // Waits until the server has the slow command, otherwise the screen's command could go out
        // ahead of it and the replies would not fall into the same wait.
        ASSERT_TRUE(waitUntil([this, &c] {
            const std::vector<std::string> sent = commands();
            return std::find(sent.begin(), sent.end(), c.slowCommand) != sent.end();
        }));
        // Stands in for the screen. Nothing in the test collects its reply, so it must still be
        // there at the end.
        api->serverApi_CheckHarvest();
        ASSERT_TRUE(settled());
        ASSERT_TRUE(waitIdle());
        driver().step(2);
        EXPECT_TRUE(PurchaseLedger::getInstance()->pending().empty());
        // Both cases end at 43: one is credited by this BuyStone, the other was credited
        // beforehand and must not get another 30.
        EXPECT_EQ(serverStones(), 43);
        EXPECT_EQ(held(), 43) << "the ledger's own reply is merged";
        EXPECT_TRUE(alerts().empty());
        EXPECT_TRUE(api->isResultReady) << "the screen's reply is still there for it";
        EXPECT_EQ(api->getResultData().count("harvest_check_info"), 1u);
        TearDown();
        SetUp();
    }
}

TEST_F(ShopDiamondLayerTest, APurchaseThatCompletesAfterThePopupClosedIsKeptAndCredited) {
    WorldProbe* scene = start(30);
    // Refusing the first BuyStone makes the receipt stay, so the test shows both that the late
    // result was received and that it was stored.
    fault("BuyStone:result=900,times=1");
    ShopDiamondLayer* shop = open(scene);
    ASSERT_NE(shop, nullptr);
    // The answer is held back so that the tap on the close button comes first.
    kit().purchaseAnswers().push(platform::PurchaseAnswer::succeed(60));
    tapButton(shop->getPriceButtons()[2]);
    tapButton(shop->getCloseButton());
    driver().step(kCloseFrames);
    EXPECT_EQ(scene->getDiamondShop(), nullptr);
    ASSERT_TRUE(settled());
    // The listener is the ledger, which lives on after the popup; a result tied to the popup would
    // have been dropped here.
    EXPECT_EQ(kit().droppedResults(), 0) << "the result found its listener";
    EXPECT_EQ(held(), 13);
    ASSERT_EQ(PurchaseLedger::getInstance()->pending().size(), 1u);

    restart();
    ASSERT_TRUE(settled());
    EXPECT_EQ(held(), 13 + 60) << "credited at the next start";
    EXPECT_TRUE(PurchaseLedger::getInstance()->pending().empty());
}

// The late answer takes the normal path when the server accepts it: 10 diamonds on top of 13, with
// no restart needed.
TEST_F(ShopDiamondLayerTest, WithTheServerAnsweringALateCompletionIsCreditedAtOnce) {
    ShopDiamondLayer* shop = open(start(30));
    ASSERT_NE(shop, nullptr);
    kit().purchaseAnswers().push(platform::PurchaseAnswer::succeed(60));
    tapButton(shop->getPriceButtons()[0]);
    tapButton(shop->getCloseButton());
    ASSERT_TRUE(settled());
    EXPECT_EQ(held(), 13 + 10);
    EXPECT_TRUE(PurchaseLedger::getInstance()->pending().empty());
}

TEST_F(ShopDiamondLayerTest, OnePurchaseAtATimeAndItsRowIsTheOneItStartedWith) {
    WorldProbe* scene = start(30);
    ShopDiamondLayer* shop = open(scene);
    ASSERT_NE(shop, nullptr);
    // The delayed answer keeps the first purchase open while the other packs are tapped.
    kit().purchaseAnswers().push(platform::PurchaseAnswer::succeed(30));
    tapButton(shop->getPriceButtons()[1]);
    driver().step(2);
    clearSounds();
    tapButton(shop->getPriceButtons()[3]);
    tapButton(shop->getPriceButtons()[0]);
    EXPECT_EQ(playCount(56), 0) << "refused taps start nothing";
    // The selection reads row 0, the last one pressed, although the running purchase is row 1.
    // Reporting the selection would send 1001 in place of 1002.
    EXPECT_EQ(shop->getSelectedPack(), 0);
    ASSERT_TRUE(settled());
    EXPECT_EQ(purchases(), Strings{"item_dia_1"});
    EXPECT_EQ(buyStoneShops(), std::vector<int>{1002}) << "the row fixed at the start, not the last pressed";
    EXPECT_EQ(held(), 43);
}

TEST_F(ShopDiamondLayerTest, AnAnswerNamingAnotherProductIsReportedAsThatProduct) {
    WorldProbe* scene = start(30);
    ShopDiamondLayer* shop = open(scene);
    ASSERT_NE(shop, nullptr);
    // The store stays silent, so the answer given by hand below is the only one this purchase
    // gets.
    kit().purchaseAnswers().push(platform::PurchaseAnswer::never());
    tapButton(shop->getPriceButtons()[1]);
    PurchaseLedger* ledger = PurchaseLedger::getInstance();
    ASSERT_TRUE(ledger->isBusy());
    ledger->onSuccess(platform::PurchaseProduct{"item_dia_2", "", "{\"orderId\":\"x-1\"}", "sig-x"});
    ASSERT_TRUE(settled());
    // Row 1 was tapped, but the answer names item_dia_2, so row 2 is reported as 1003 and 60
    // diamonds are credited instead of 30.
    EXPECT_EQ(buyStoneShops(), std::vector<int>{1003});
    EXPECT_EQ(held(), 13 + 60);
    // An answer with no purchase under way (the store delivering again after the app went) is paid for:
    // kept as the pack it names and credited.
    ledger->onSuccess(platform::PurchaseProduct{"item_dia_0", "", "{\"orderId\":\"x-2\"}", "sig-y"});
    // Looked at before any frame runs, while the receipt is still unconfirmed. The answer carries
    // no price, so the 120 yen come from the pack that the product name leads to.
    ASSERT_EQ(ledger->pending().size(), 1u);
    EXPECT_EQ(ledger->pending()[0].yen, 120) << "its price counts against the limit until credited";
    ASSERT_TRUE(settled());
    EXPECT_EQ(buyStoneShops(), (std::vector<int>{1003, 1001}));
    EXPECT_EQ(held(), 13 + 60 + 10);
    EXPECT_TRUE(ledger->pending().empty());
}

// The cases sit close to each limit: at 16 with 19,000 of 20,000 spent, 720 yen fit into the 1,000
// left, and at 19 with 19,800 spent only the 120 yen pack fits into 200.
TEST_F(ShopDiamondLayerTest, TheSpendingLimitOfEachAgeBandAndOfAnUnknownAge) {
    struct Case {
        int age;
        int spent;
        bool notice;
        std::string remainder;  // text 6 of the notice
        int row;                // the pack tapped
        bool buys;
    };
    const std::vector<Case> cases = {
        {15, 4000, true, "残り1,000円", 1, true},  // 360 of 1000 left
        {15, 4800, true, "残り200円", 1, false},   // 360 > 200: alert
        {16, 19000, true, "残り1,000円", 2, true},
        {19, 19800, true, "残り200円", 0, true},
        {20, 999999, false, "", 3, true},                              // no limit
        {IapLimit::kUnknownAge, 0, true, "残り5,000円", 3, true},      // strictest: 1440 of 5000
        {IapLimit::kUnknownAge, 4000, true, "残り1,000円", 2, true},   // 720 of 1000
        {IapLimit::kUnknownAge, 4000, true, "残り1,000円", 3, false},  // 1440 of 1000
        {15, 6000, true, "残り0円", 0, false},                         // over already: never below 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("age " + std::to_string(c.age) + " spent " + std::to_string(c.spent));
        WorldProbe* scene = start(c.age, c.spent);
        ShopDiamondLayer* shop = open(scene);
        ASSERT_NE(shop, nullptr);
        BaseUI* notice = shop->getLimitNotice();
        EXPECT_EQ(notice != nullptr, c.notice);
        if (notice) {
            EXPECT_EQ(textOf(notice, PartText, 6), c.remainder);
            // These two lines describe the bands themselves, so they read the same whatever the
            // player's age or spending; only part 6 changes with the case.
            EXPECT_EQ(textOf(notice, PartText, 8), "5,000円");
            EXPECT_EQ(textOf(notice, PartText, 9), "16〜19歳");
            driver().step(kOpenFrames);
            tapButton(shop->getNoticeOkButton());
            driver().step(kCloseFrames);
            EXPECT_EQ(shop->getLimitNotice(), nullptr);
        }
        tapButton(shop->getPriceButtons()[static_cast<size_t>(c.row)]);
        ASSERT_TRUE(settled());
        EXPECT_EQ(purchases().size(), c.buys ? 1u : 0u);
        // A pack over the limit is stopped before the store is asked: one alert and no purchase,
        // where an allowed one gives a purchase and no alert.
        EXPECT_EQ(alerts().size(), c.buys ? 0u : 1u);
        TearDown();
        SetUp();
    }
}

// The receipt is written only after the shop has opened, because opening sends kept receipts and
// this one has to stay unconfirmed.
TEST_F(ShopDiamondLayerTest, AnUnconfirmedReceiptCountsAgainstTheLimit) {
    ShopDiamondLayer* shop = open(start(15, 4000));
    ASSERT_NE(shop, nullptr);
    driver().step(kOpenFrames);
    tapButton(shop->getNoticeOkButton());
    driver().step(kCloseFrames);
    // A receipt of 720 yen the server has not confirmed yet, from an earlier run: 280 of 1000 are left.
    engine::UserDefault::getInstance()->setStringForKey(
        PurchaseLedger::kStoreKey,
        R"({"receipts":[{"row":2,"yen":720,"product":"item_dia_2","receipt":"r-1","signature":"s-1"}]})");
    ASSERT_EQ(PurchaseLedger::getInstance()->pendingYen(), 720);
    // 5,000 less 4,000 spent and 720 pending leaves 280, below 360. Without the pending receipt
    // 1,000 would be left and the tap would buy.
    tapButton(shop->getPriceButtons()[1]);  // 360
    driver().step(2);
    EXPECT_TRUE(purchases().empty());
    EXPECT_EQ(alerts().size(), 1u);
}

}  // namespace
}  // namespace uitest
