/*
 * Drives the boost item shop from its row list to a finished or refused buy, against a loopback
 * server whose item table is written from the same rows as the client's. SetUp starts the server
 * and loads the client table before open() creates the account and enters the shop. From there
 * choose() carries a buy as far as the confirm popup, which the test taps itself, so it can look
 * at the state before and after the server's reply is merged.
 */
#include <gtest/gtest.h>

#include "Util/JsonConverter.h"
#include "shop/ShopItemScene.h"
#include "ui/DialogLayer.h"
#include "ui/PopUpLayer.h"
#include "ui/SelectNumPopLayer.h"
#include "ui/SortPopUpLayer.h"
#include "ui/support/UiTestSupport.h"

namespace uitest {
namespace {

constexpr int kOpenFrames = 14;
constexpr int kCloseFrames = 20;

struct Item {
    int id;
    int type;
    int price;
    int unlock;
};
// Boost items (type 7) by price 300, 100, 100; one locked and one of another type are never listed.
const std::vector<Item> kItems = {
    {12, 7, 300, 1}, {15, 7, 100, 1}, {9, 7, 100, 1}, {20, 7, 50, 0}, {21, 15, 40, 1},
};

class ShopItemSceneTest : public UiServerTest {
protected:
    // One pass over kItems builds the server's JSON and the client's rows, so the two tables agree
    // on id, type, price and lock. The server is started after item.json is written, and init()
    // runs after the client table is set.
    void SetUp() override {
        UiTest::SetUp();
        std::string rows = "[";
        engine::VariantList client;
        for (const Item& it : kItems) {
            // rows starts as "[", length 1, so the first item gets no comma and the later ones do;
            // the closing bracket is added when the file is written.
            rows += (rows.size() > 1 ? "," : "") + std::string("{\"id\":") + std::to_string(it.id) +
                    ",\"type\":" + std::to_string(it.type) + ",\"price\":" + std::to_string(it.price) +
                    ",\"buy_flag\":0,\"unlock_flag\":" + std::to_string(it.unlock) + "}";
            engine::VariantMap row =
                itemRow(it.id, it.type, 1, 0, it.price, 0, "item" + std::to_string(it.id));
            row["unlock_flag"] = it.unlock;
            row["description1"] = "first" + std::to_string(it.id);
            row["description2"] = "second" + std::to_string(it.id);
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

    // Logged in with that many coins on the server (the record says otherwise until a reply is merged);
    // the item shop shown with both of its replies in.
    ShopItemScene* open(int serverCoins) {
        // The account must exist before its coins can be set, and they must be set before the
        // scene change, because the status reply the shop asks for on entry carries them into the
        // client record.
        launch();
        createAccount();
        account([serverCoins](loopback::Account& a) { a.coin = serverCoins; });
        putLayer<ShopItemScene>(ShopItemScene::kSceneId);
        changeScene(ShopItemScene::kSceneId, 0);
        EXPECT_TRUE(waitIdle());
        driver().step(30);
        return currentAs<ShopItemScene>();
    }
    static std::vector<int> ids(const std::vector<itemParamMaster>& list) {
        std::vector<int> out;
        for (const itemParamMaster& m : list) out.push_back(m.id);
        return out;
    }
    // The item row a row's buy button sits in.
    static BaseUI* rowOf(BaseUI* rowButton) {
        // The walk starts at the parent because the button is a BaseUI too and would otherwise
        // come back as its own row. Without a BaseUI above it the result is nullptr.
        for (engine::Node* n = rowButton->getParent(); n; n = n->getParent()) {
            if (auto* ui = dynamic_cast<BaseUI*>(n)) return ui;
        }
        return nullptr;
    }
    std::vector<std::string> rowNames(ShopItemScene* shop) {
        std::vector<std::string> names;
        for (BaseUI* b : shop->getRowButtons()) names.push_back(textOf(rowOf(b), PartText, 0));
        return names;
    }
    int buyItemCount() {
        int n = 0;
        for (const std::string& c : commands()) n += c == "BuyItem" ? 1 : 0;
        return n;
    }
    // Opens the chooser on the row showing `itemId` and chooses `quantity`.
    SelectNumPopLayer* choose(ShopItemScene* shop, int itemId, int quantity) {
        // Row buttons stand in the order of the shown list, so the item's position there is also
        // its button's index: with 9, 15, 12 shown, item 15 is button 1. A missing item gives a
        // failed expectation and nullptr, since the fatal ASSERT macros cannot be used in a
        // function that returns a value.
        const std::vector<int> shown = ids(shop->getShownList());
        const auto at = std::find(shown.begin(), shown.end(), itemId);
        EXPECT_NE(at, shown.end());
        if (at == shown.end()) return nullptr;
        tapButton(shop->getRowButtons()[static_cast<size_t>(at - shown.begin())]);
        driver().step(kOpenFrames);
        SelectNumPopLayer* chooser = shop->getChooser();
        EXPECT_NE(chooser, nullptr);
        if (chooser == nullptr) return nullptr;
        // The count starts at zero, so three taps on plus choose three. The buy button here leads
        // to a confirm popup; the caller taps its button 1 to go through with the buy.
        for (int i = 0; i < quantity; ++i) tapButton(chooser->getPlusButton());
        tapButton(chooser->getBuyButton());
        driver().step(kOpenFrames);
        return chooser;
    }
};

// Items 9 and 15 both cost 100 and are listed by id, although the table holds 15 first; 12 at 300
// comes last. Item 21 is left out for its type and item 20 for its lock, though both are cheaper.
TEST_F(ShopItemSceneTest, TheUnlockedBoostItemsListByPriceAndTheOrderButtonFlipsThem) {
    ShopItemScene* shop = open(1000);
    ASSERT_NE(shop, nullptr);
    Strings sent = commands();
    std::sort(sent.begin(), sent.end());  // both go at once and may arrive in either order
    EXPECT_EQ(sent, (Strings{"GetPlayerStatus", "GetUserAnimalPlant"}));
    EXPECT_FALSE(shown(shop->getLoadingPlainUi())) << "both replies hid the loading cover";
    EXPECT_EQ(ids(shop->getShownList()), (std::vector<int>{9, 15, 12}));
    EXPECT_EQ(rowNames(shop), (Strings{"item9", "item15", "item12"}));
    BaseUI* first = rowOf(shop->getRowButtons()[0]);
    EXPECT_EQ(textOf(first, PartText, 1), "first9");
    EXPECT_EQ(textOf(first, PartBMFont, 1), "100");
    EXPECT_EQ(textOf(shop->getRowButtons()[0], PartText, 0), "購入");
    EXPECT_FALSE(shown(shop->getFrame(), PartText, 2)) << "the empty-list message is hidden";

    struct Step {
        const char* what;
        std::vector<int> order;
        std::string cell;
    };
    const std::string ascending = cellOf(shop->getOrderButton(), 0, "button_01");
    // The flip turns the whole list round, ties included: 9, 15, 12 becomes 12, 15, 9 and not 12,
    // 9, 15.
    tapButton(shop->getOrderButton());
    EXPECT_EQ(ids(shop->getShownList()), (std::vector<int>{12, 15, 9}));
    EXPECT_EQ(rowNames(shop), (Strings{"item12", "item15", "item9"}));
    const std::string descending = cellOf(shop->getOrderButton(), 0, "button_01");
    EXPECT_NE(descending, ascending);

    // The price sort chosen again while descending reloads the list and keeps it descending.
    tapButton(shop->getSortButton());
    driver().step(kOpenFrames);
    ASSERT_NE(shop->getSortPopUp(), nullptr);
    tapButton(shop->getSortPopUp()->getDecideButton());
    driver().step(kCloseFrames);
    EXPECT_EQ(rowNames(shop), (Strings{"item12", "item15", "item9"}));
    EXPECT_EQ(cellOf(shop->getOrderButton(), 0, "button_01"), descending);

    tapButton(shop->getOrderButton());
    EXPECT_EQ(rowNames(shop), (Strings{"item9", "item15", "item12"}));
    EXPECT_EQ(cellOf(shop->getOrderButton(), 0, "button_01"), ascending);
}

// The boost items are locked here and item 21 of the other type is unlocked, so the list is empty
// only if lock and type are both checked.
TEST_F(ShopItemSceneTest, WithNothingUnlockedForSaleTheEmptyMessageShows) {
    engine::VariantList locked;
    for (const Item& it : kItems) {
        engine::VariantMap row = itemRow(it.id, it.type, 1, 0, it.price, 0, "x");
        row["unlock_flag"] = it.type == 7 ? 0 : 1;
        locked.emplace_back(row);
    }
    MasterDataManager::getInstance()->setMasterData(ItemManager::kItemTable, locked);
    ItemManager::getInstance()->init();
    ShopItemScene* shop = open(1000);
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(shop->getRowButtons().empty());
    EXPECT_TRUE(shown(shop->getFrame(), PartText, 2));
    EXPECT_TRUE(shown(shop->getFrame(), PartText, 3));
}

// Three of item 15 at 100 each cost 300, so 1000 coins become 700. The delayed reply leaves a gap
// after the confirm tap in which the held count and the completion dialog must still be untouched.
TEST_F(ShopItemSceneTest, BoughtItemsAreAddedWhenTheAcceptedReplyIsMergedWithItsCoins) {
    ShopItemScene* shop = open(1000);
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(info()["coin"].asInt(), 1000) << "the record holds the coins of the status reply";
    fault("BuyItem:delay=500,times=1");  // what shows before the reply is seen
    SelectNumPopLayer* chooser = choose(shop, 15, 3);
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->getNowMoney(), 1000);
    ASSERT_NE(chooser->getPopUpLayer(), nullptr);
    tapButton(chooser->getPopUpLayer()->getButton(1));
    EXPECT_EQ(heldCount(15), 0) << "nothing held before the server has accepted the buy";
    EXPECT_EQ(chooser->getDialogLayer(), nullptr) << "no completion before the reply";

    ASSERT_TRUE(waitIdle());
    driver().step(kOpenFrames);
    EXPECT_EQ(buyItemCount(), 1);
    EXPECT_EQ(heldCount(15), 3);
    EXPECT_EQ(info()["coin"].asInt(), 700) << "the coins are the reply's";
    ASSERT_NE(chooser->getDialogLayer(), nullptr);
    server_->clearRequests();
    fault("GetPlayerStatus:delay=500,times=1");  // the cover is seen before the reply
    // This tap closes the chooser along with its dialog, so the chooser pointer is not used after
    // it; the shop is asked instead.
    tapButton(chooser->getDialogLayer()->getButtons().at(0));
    driver().step(1);
    EXPECT_TRUE(shown(shop->getLoadingPlainUi())) << "the status is fetched again";
    ASSERT_TRUE(waitIdle());
    driver().step(kCloseFrames);
    EXPECT_EQ(commands(), Strings{"GetPlayerStatus"});
    EXPECT_FALSE(shown(shop->getLoadingPlainUi()));
    EXPECT_EQ(shop->getChooser(), nullptr);
    EXPECT_FALSE(shop->isBuyUnderWay());
}

// Two are held beforehand, so a buy of three added too early would show as 5, and one taken back
// wrongly as something other than 2.
TEST_F(ShopItemSceneTest, ARefusedBuyIsNeverShownAsHeld) {
    ShopItemScene* shop = open(1000);
    ASSERT_NE(shop, nullptr);
    giveItem(15, 2);
    fault("BuyItem:result=40,times=1");
    SelectNumPopLayer* chooser = choose(shop, 15, 3);
    ASSERT_NE(chooser, nullptr);
    // Keeps the chooser alive for the checks below, even if the shop were to let go of it after
    // the refusal.
    engine::RefPtr<SelectNumPopLayer> keep(chooser);
    tapButton(chooser->getPopUpLayer()->getButton(1));
    EXPECT_EQ(heldCount(15), 2);
    ASSERT_TRUE(waitIdle());
    driver().step(kCloseFrames + 2);
    EXPECT_EQ(buyItemCount(), 1);
    EXPECT_EQ(heldCount(15), 2) << "the refused buy added nothing";
    EXPECT_EQ(info()["coin"].asInt(), 1000);
    EXPECT_EQ(chooser->getDialogLayer(), nullptr) << "no completion for a refused buy";
    EXPECT_TRUE(current()->getIsAlertShown()) << "the refusal is reported";
    account([](loopback::Account& a) { EXPECT_EQ(a.coin, 1000); });
    EXPECT_EQ(shop->getChooser(), chooser) << "the chooser stays, to try again or close";
}

// Three of item 9 cost 300 against 250 coins. The chooser still gives its popup for a total over
// the purse, so what counts is that tapping button 1 there sends no BuyItem.
TEST_F(ShopItemSceneTest, TheChooserCountsTheCoinsTheServerGave) {
    // The record starts with far more coins than the account holds; the status reply brings 250.
    ShopItemScene* shop = open(250);
    ASSERT_NE(shop, nullptr);
    SelectNumPopLayer* chooser = choose(shop, 9, 3);
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->getNowMoney(), 250);
    ASSERT_NE(chooser->getPopUpLayer(), nullptr);
    driver().tap(engine::testing::Driver::centreOf(button(chooser->getPopUpLayer()->getButton(1))));
    driver().step(2);
    EXPECT_EQ(buyItemCount(), 0) << "300 coins are more than 250";
    EXPECT_EQ(heldCount(9), 0);
}

}  // namespace
}  // namespace uitest
