/*
 * Runs the look shop against a loopback server whose item table matches the client's, and checks
 * the list shown, the selection, the buy button and what a purchase changes. SetUp writes the same
 * items to both sides and starts the server; open() then logs in, sets the coins and brings up the
 * scene in one of its modes. Tests drive it by taps and frame steps, and buy() goes through the
 * confirmation. Results are read from the scene, from the client's player data and from the
 * requests the server recorded. Tests that loop over cases rebuild the whole fixture between them.
 */
#include <gtest/gtest.h>

#include "Util/JsonConverter.h"
#include "shop/ShopAvatarScene.h"
#include "ui/PopUpLayer.h"
#include "ui/SortPopUpLayer.h"
#include "ui/support/UiTestSupport.h"

namespace uitest {
namespace {

// Frames stepped after a tap before a popup is looked up or tapped, and after an answer before the
// scene behind it is used again.
constexpr int kOpenFrames = 14;
constexpr int kCloseFrames = 20;

// The sale list depends on type (which mode lists it), price and sort1 (the two sort keys) and
// unlock (0 keeps it out). The ids break ties between equal prices.
struct Item {
    int id;
    int type;
    int category;
    int price;
    int sort1;
    int unlock;
};
// Costumes (type 10) and guardian armours (type 11).
const std::vector<Item> kItems = {
    {40, 10, 7, 500, 1, 1},  {41, 10, 2, 300, 3, 1},
    {42, 10, 3, 300, 2, 1},  {43, 10, 4, 100, 0, 0},  // locked: never listed
    {44, 10, 5, 200, 5, 1},                           // held by the player in one case
    {50, 11, 1, 1000, 0, 1}, {51, 11, 2, 200, 1, 1},
};

class ShopAvatarSceneTest : public UiServerTest {
protected:
    // The server is started here, after master/item.json is written, so that it runs with exactly
    // these items.
    void SetUp() override {
        UiTest::SetUp();
        std::string rows = "[";
        engine::VariantList client;
        for (const Item& it : kItems) {
            // The opening bracket alone has size 1, so the first row gets no comma and each later
            // one does.
            rows += (rows.size() > 1 ? "," : "") + std::string("{\"id\":") + std::to_string(it.id) +
                    ",\"type\":" + std::to_string(it.type) + ",\"price\":" + std::to_string(it.price) +
                    ",\"buy_flag\":0,\"unlock_flag\":" + std::to_string(it.unlock) + "}";
            engine::VariantMap row =
                itemRow(it.id, it.type, it.category, 0, it.price, 0, "look" + std::to_string(it.id));
            // The client's row carries the lock flag and the sort key on top of what itemRow fills
            // in; the server's row above has no sort key, as sorting is checked on the client
            // only.
            row["unlock_flag"] = it.unlock;
            row["sort1"] = it.sort1;
            row["description1"] = "first" + std::to_string(it.id);
            client.emplace_back(row);
        }
        serverAssets_.write("master/item.json", rows + "]");
        loopback::LoopbackServerOptions options;
        options.key = kKey;
        options.assetsDir = serverAssets_.path();
        ASSERT_TRUE(server_.start(options));
        MasterDataManager::getInstance()->setMasterData(ItemManager::kItemTable, client);
        ItemManager::getInstance()->init();
    }

    // Logged in with those coins on both sides; the shop shown in that mode.
    ShopAvatarScene* open(int mode, int coins) {
        launch();
        createAccount();
        account([coins](loopback::Account& a) { a.coin = coins; });
        setInfo({{"coin", coins}});
        // The tab has to be set before the scene is put up: the scene takes its mode from it, 3
        // for costumes and 4 for armours.
        PlayerManager::getInstance()->player->playerParam.shopOpenTab = mode;
        putLayer<ShopAvatarScene>(ShopAvatarScene::kSceneId);
        changeScene(ShopAvatarScene::kSceneId, 0);
        driver().step(30);
        // Null when another scene is showing, so callers assert the result before using it.
        return currentAs<ShopAvatarScene>();
    }
    static std::vector<int> ids(const ShopAvatarScene* shop) {
        std::vector<int> out;
        for (const itemParamMaster& m : shop->getSaleList()) out.push_back(m.id);
        return out;
    }
    // Item ids of the BuyItem requests in the order the server received them. Refused ones are
    // included, so this shows what was sent, not what was granted.
    std::vector<int> boughtIds() {
        std::vector<int> out;
        for (const auto& request : server_->requests()) {
            if (request.command != "BuyItem") continue;
            const engine::VariantMap body =
                JsonConverter::getInstance()->convertToValueMap(request.json.c_str());
            out.push_back(engine::valueOf(engine::valueOf(body, "data").asVariantMap(), "shop_id").asInt());
        }
        return out;
    }
    // Blocked means both signs together: image 0 of the button is shown and its widget takes no
    // touches.
    static bool buyBlocked(const ShopAvatarScene* shop) {
        return shown(shop->getBuyButton(), PartImage, 0) &&
               !static_cast<engine::ui::Widget*>(button(shop->getBuyButton()))->isTouchEnabled();
    }
    // Selects the cell of `itemId` and answers the confirmation.
    void buy(ShopAvatarScene* shop, int itemId, bool yes) {
        // The sale list and the cells share their indices, so the item's place in the list picks
        // the cell. A failed ASSERT here leaves only this helper, not the calling test.
        const std::vector<int> listed = ids(shop);
        const auto at = std::find(listed.begin(), listed.end(), itemId);
        ASSERT_NE(at, listed.end());
        tap(shop->getCellItems()[static_cast<size_t>(at - listed.begin())]);
        EXPECT_EQ(shop->getSelected(), at - listed.begin());
        tapButton(shop->getBuyButton());
        driver().step(kOpenFrames);
        ASSERT_NE(shop->getConfirmation(), nullptr);
        // Button 1 accepts and button 0 declines.
        tapButton(shop->getConfirmation()->getButton(yes ? 1 : 0));
        driver().step(kCloseFrames);
    }
};

// For mode 3 the prices are 44 at 200, 41 and 42 at 300 and 40 at 500. The tie goes to the lower
// id, which gives 44, 41, 42, 40; item 43 is locked and missing.
TEST_F(ShopAvatarSceneTest, TheListHoldsTheUnlockedLooksNotHeldInTheSortAndOrderChosen) {
    struct Case {
        int mode;
        int heldCount;  // of costume 44
        std::vector<int> byPrice;
    };
    for (const Case& c : {Case{3, 0, {44, 41, 42, 40}}, Case{3, 1, {41, 42, 40}}, Case{4, 0, {51, 50}}}) {
        SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.heldCount));
        // Given before the scene opens, so the list is built with the holding already in place:
        // one piece of 44 removes it.
        giveItem(44, c.heldCount);
        ShopAvatarScene* shop = open(c.mode, 100000);
        ASSERT_NE(shop, nullptr);
        EXPECT_EQ(shop->getMode(), c.mode);
        EXPECT_EQ(ids(shop), c.byPrice);
        EXPECT_EQ(shop->getCells().size(), c.byPrice.size());
        EXPECT_EQ(textOf(shop->getDetail(), PartText, 0), "look" + std::to_string(c.byPrice[0]));
        EXPECT_TRUE(shown(shop->getCells()[0], PartImage, 2)) << "entry 0 selected";
        // Each case needs a new server and login. The last SetUp also serves the part after the
        // loop, and the framework runs the final TearDown.
        TearDown();
        SetUp();
    }

    ShopAvatarScene* shop = open(3, 100000);
    ASSERT_NE(shop, nullptr);
    tapButton(shop->getOrderButton());
    EXPECT_EQ(ids(shop), (std::vector<int>{40, 42, 41, 44})) << "by price descending, then id descending";
    // Index 2 of the descending list is 41, so the detail must follow the new order and not the
    // old one, where index 2 was 42.
    tap(shop->getCellItems()[2]);
    EXPECT_EQ(textOf(shop->getDetail(), PartText, 0), "look41");
    EXPECT_EQ(textOf(shop->getDetail(), PartBMFont, 0), "300");
    tapButton(shop->getOrderButton());
    EXPECT_EQ(ids(shop), (std::vector<int>{44, 41, 42, 40}));
    // Changing the order puts the selection back to the first entry; it stood at 2 before.
    EXPECT_EQ(shop->getSelected(), 0);

    // The second sort option orders by the first sort key.
    tapButton(shop->getSortButton());
    driver().step(kOpenFrames);
    SortPopUpLayer* sort = shop->getSortPopUp();
    ASSERT_NE(sort, nullptr);
    ASSERT_EQ(sort->getOptionButtons().size(), 2u);
    tapButton(sort->getOptionButtons()[1]);
    tapButton(sort->getDecideButton());
    driver().step(kCloseFrames);
    // The sort keys 1, 2, 3, 5 belong to 40, 42, 41, 44. Price descending gives the same sequence,
    // but the order was switched back to ascending above, so only the new key can produce it here.
    EXPECT_EQ(ids(shop), (std::vector<int>{40, 42, 41, 44}));
}

TEST_F(ShopAvatarSceneTest, AnAcceptedBuyDropsTheLookAndTheCoinsAreTheReplys) {
    ShopAvatarScene* shop = open(3, 800);
    ASSERT_NE(shop, nullptr);
    server_->clearRequests();
    fault("BuyItem:delay=500,times=1");  // the reply comes after the confirmation has closed
    buy(shop, 40, true);
    EXPECT_TRUE(shop->isBuyUnderWay());
    EXPECT_EQ(heldCount(40), 0) << "not held before the reply";
    ASSERT_TRUE(waitUntil([shop] { return !shop->isBuyUnderWay(); }));
    EXPECT_EQ(boughtIds(), std::vector<int>{40});
    EXPECT_EQ(heldCount(40), 1);
    // 800 less the price of 500.
    EXPECT_EQ(info()["coin"].asInt(), 300);
    EXPECT_EQ(ids(shop), (std::vector<int>{44, 41, 42}));
    EXPECT_EQ(shop->getSelected(), 0);
    EXPECT_FALSE(buyBlocked(shop)) << "200 of 300 coins";

    // Two more 300-coin looks: the first takes the last 300, then the buy button is blocked.
    buy(shop, 41, true);
    ASSERT_TRUE(waitUntil([shop] { return !shop->isBuyUnderWay(); }));
    EXPECT_EQ(info()["coin"].asInt(), 0);
    // With 40 and 41 gone the list is 44, 42, so index 1 is the remaining 300-coin look.
    tap(shop->getCellItems()[1]);
    EXPECT_EQ(shop->getSaleList()[1].id, 42);
    EXPECT_TRUE(buyBlocked(shop));
    EXPECT_EQ(boughtIds(), (std::vector<int>{40, 41}));
}

TEST_F(ShopAvatarSceneTest, ARefusedBuyOrANoLeavesTheLookForSale) {
    for (bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "refused" : "no");
        ShopAvatarScene* shop = open(4, 5000);
        ASSERT_NE(shop, nullptr);
        server_->clearRequests();
        if (refused) fault("BuyItem:result=40,times=1");
        buy(shop, 50, refused);  // "はい" for the refused buy, "いいえ" for the other
        ASSERT_TRUE(waitUntil([shop] { return !shop->isBuyUnderWay(); }));
        // Waits until nothing is under way, so a request sent late would still be counted below.
        ASSERT_TRUE(waitIdle());
        // A refused buy does reach the server once, while a declined confirmation sends nothing.
        EXPECT_EQ(boughtIds(), refused ? std::vector<int>{50} : std::vector<int>{});
        EXPECT_EQ(heldCount(50), 0);
        EXPECT_EQ(ids(shop), (std::vector<int>{51, 50}));
        EXPECT_EQ(info()["coin"].asInt(), 5000);
        TearDown();
        SetUp();
    }
}

TEST_F(ShopAvatarSceneTest, CoinsShortOfThePriceBlockTheBuy) {
    // 300 coins: the 500-coin look cannot be bought, the 300-coin ones can (exactly the price is enough).
    ShopAvatarScene* shop = open(3, 300);
    ASSERT_NE(shop, nullptr);
    const std::vector<int> listed = ids(shop);
    for (size_t i = 0; i < listed.size(); ++i) {
        tap(shop->getCellItems()[i]);
        const int price = shop->getSaleList()[i].price;
        EXPECT_EQ(buyBlocked(shop), price > 300) << listed[i];
    }
    tap(shop->getCellItems()[3]);  // 40 at 500
    driver().tap(engine::testing::Driver::centreOf(button(shop->getBuyButton())));
    // Enough frames for a confirmation to have opened, so a null one means the touch had no
    // effect.
    driver().step(kOpenFrames);
    EXPECT_EQ(shop->getConfirmation(), nullptr);
    EXPECT_FALSE(shop->isBuyUnderWay());
}

}  // namespace
}  // namespace uitest
