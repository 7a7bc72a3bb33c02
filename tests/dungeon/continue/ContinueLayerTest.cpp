// The continue offer against the loopback server: the gathered grid and texts, the open pose marked once,
// the give-up confirmation, the continue by item and by diamonds that resurrects only on a continue the
// server accepted (the item leaving the holdings with the merged reply), the shortfall road to the
// diamond shop, the first-defeat guide and its bonus item, and the gathered-items view.
#include "dungeon/continue/ContinueTestSupport.h"
#include "dungeon/guardian/GuardianManager.h"
#include "engine/testing/Driver.h"

namespace continuetest {
namespace {

// These tests drive the continue offer from button tap to server reply and compare three views of
// the outcome: the layer's own getters and texts, the requests the loopback server recorded, and
// the account it keeps. Items and diamonds are set on the client and in the account alike, before
// the tap that spends them. Where a test compares requests, the tap's replies are awaited first,
// so that late ones are counted too. Resurrecting and giving up show only as the fixture's two
// counters, which the offer's callbacks raise.
class ContinueLayerTest : public ContinueTest {};

TEST_F(ContinueLayerTest, TheOfferShowsTheGatheredCapsulesInKindOrderAndItsTexts) {
    // The expected icons run animals, plants, treasure, whatever the length of each list: in the
    // first row 8 and 10 belong to animals 1 and 2, and 7 to treasure 3.
    struct Case {
        const char* what;
        std::vector<int32_t> animals, plants, treasure;
        std::vector<int> animes;
        const char* line;
    };
    const Case cases[] = {
        {"two animal capsules and a treasure box", {1, 2}, {}, {3}, {8, 10, 7}, "これを失います"},
        {"a plant before the boxes", {}, {0}, {0}, {16, 1}, "これを失います"},
        {"nothing", {}, {}, {}, {}, "なにもありません"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The gathered lists must be in place before offer() builds the layer. The sounds are
        // cleared in between, so the count of one below covers this offer alone and not the
        // earlier rounds of the loop.
        leave({0, 40, 0, c.animals, c.plants, c.treasure});
        clearSounds();
        ContinueLayer* layer = offer();
        ASSERT_NE(layer, nullptr);
        std::vector<int> animes;
        for (AnimeSprite* sprite : layer->getIconSprites()) {
            animes.push_back(sprite->getAnimeIndex());
            EXPECT_EQ(sprite->getAnimeStep(), 0.0f) << "held on its first frame";
        }
        EXPECT_EQ(animes, c.animes);
        BaseUI* menu = layer->getMenuUi();
        EXPECT_EQ(text(menu, 0), "ゲームオーバー");
        EXPECT_EQ(text(menu, 1), "つづけますか");
        EXPECT_EQ(text(menu, 3), "集めたもの");
        // Texts 4 and 5 exclude each other: the loss line shows when something was gathered, the
        // other when the grid is empty. That is why text 4 is compared only in the first case.
        EXPECT_EQ(shown(menu, PartText, 4), !c.animes.empty());
        EXPECT_EQ(shown(menu, PartText, 5), c.animes.empty());
        if (!c.animes.empty()) {
            EXPECT_EQ(text(menu, 4), c.line);
        }
        EXPECT_EQ(text(layer->getGiveUpButton(), 0), "あきらめる");
        EXPECT_EQ(text(layer->getItemButton(), 0), "アイテム");
        EXPECT_EQ(text(layer->getDiamondButton(), 0), "ダイヤ");
        // offer() returns soon after the first opening mark. The further 60 frames give a second
        // mark or a second sound time to appear before both are counted.
        driver().step(60);
        EXPECT_EQ(layer->getOpenings(), 1) << "trigger and frame check mark one open pose";
        EXPECT_EQ(playCount(ModalLayer::kOpenSound), 1);
        EXPECT_EQ(layer->getFirstActionLayer(), nullptr) << "guide 24 is done";
        // Each round takes its offer down itself, so the next one stands alone over the host
        // scene.
        layer->removeFromParentAndCleanup(true);
    }
}

TEST_F(ContinueLayerTest, SevenCapsulesMakeTwoRowsWithThreeEmptyCells) {
    // Four animals, two plants and one treasure make seven icons: five fill the first row and two
    // begin the second, which leaves three cells empty.
    leave({0, 40, 0, {0, 0, 0, 0}, {0, 0}, {0}});
    ContinueLayer* layer = offer();
    ASSERT_EQ(layer->getIconSprites().size(), 7u);
    // The sprite lies somewhere below its cell, so the walk climbs to the nearest MenuItem. It
    // also stops at the root, where the null cell fails the assertion instead of being read.
    engine::Node* cell = layer->getIconSprites().back();
    while (cell && cell->getDescription() != "MenuItem") cell = cell->getParent();
    ASSERT_NE(cell, nullptr);
    // Cell tags count from zero across the rows, so the seventh icon sits in cell 6.
    EXPECT_EQ(cell->getTag(), 6);
    ASSERT_NE(cell->getParent(), nullptr);
    EXPECT_EQ(cell->getParent()->getChildren().size(), 5u) << "the last row keeps five cells";
}

TEST_F(ContinueLayerTest, TheGatheredCellsStandApartInsideTheGridsViewForOneRowAndForTwo) {
    // The grid's rows are centred on its view: every cell of a full row or a short one, empty or not,
    // lies within the view the offer's window holds, none over another.
    const std::vector<std::vector<int32_t>> gathered = {{0, 1}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 1, 2}};
    // Two, five and seven animals give a short row, an exactly full row, and a full row with a
    // short one after it.
    for (const std::vector<int32_t>& animals : gathered) {
        SCOPED_TRACE(std::to_string(animals.size()) + " gathered");
        leave({0, 40, 0, animals, {}, {}});
        ContinueLayer* layer = offer();
        ASSERT_NE(layer, nullptr);
        const engine::Node* grid = layer->getMenuUi()->getWidget(PartNode, ContinueLayer::kListNode);
        ASSERT_NE(grid, nullptr);
        const engine::Rect view = engine::testing::Driver::worldRect(grid);
        std::vector<engine::Rect> cells;
        // The cells are nested below the grid, not directly in it, so the whole subtree is walked
        // with an explicit stack. The order of the visit does not matter, as the checks compare
        // each cell with the view and each pair once.
        std::vector<const engine::Node*> pending(grid->getChildren().begin(), grid->getChildren().end());
        while (!pending.empty()) {
            const engine::Node* node = pending.back();
            pending.pop_back();
            // Menu items without a width cover no area and would spoil the count, so only those
            // with a real size are taken as cells.
            if (node->getDescription() == "MenuItem" && node->getContentSize().width > 0.0f)
                cells.push_back(engine::testing::Driver::worldRect(node));
            pending.insert(pending.end(), node->getChildren().begin(), node->getChildren().end());
        }
        // This rounds up to whole rows: 2 gives 1 / 5 + 1 = 1, 5 gives 4 / 5 + 1 = 1 and 7 gives 6
        // / 5 + 1 = 2, so 5, 5 and 10 cells are expected. The list must not be empty, because the
        // unsigned size would wrap below zero.
        const size_t rows = (animals.size() - 1) / ContinueLayer::kColumns + 1;
        EXPECT_EQ(cells.size(), rows * ContinueLayer::kColumns);
        for (size_t i = 0; i < cells.size(); ++i) {
            const engine::Rect& a = cells[i];
            // The half unit on every side absorbs rounding in the world coordinates.
            EXPECT_TRUE(a.getMinX() >= view.getMinX() - 0.5f && a.getMaxX() <= view.getMaxX() + 0.5f &&
                        a.getMinY() >= view.getMinY() - 0.5f && a.getMaxY() <= view.getMaxY() + 0.5f)
                << "a cell at (" << a.getMinX() << ", " << a.getMinY() << ") lies off the grid's view at ("
                << view.getMinX() << ", " << view.getMinY() << ") " << view.size.width << " x "
                << view.size.height;
            for (size_t j = i + 1; j < cells.size(); ++j) {
                const engine::Rect& b = cells[j];
                // Two cells are apart once they are separated along one axis, either way round.
                // Neighbours may share an edge, or cross it by up to half a unit.
                const bool apart = a.getMaxX() <= b.getMinX() + 0.5f || b.getMaxX() <= a.getMinX() + 0.5f ||
                                   a.getMaxY() <= b.getMinY() + 0.5f || b.getMaxY() <= a.getMinY() + 0.5f;
                EXPECT_TRUE(apart) << "cells " << i << " and " << j << " overlap";
            }
        }
        layer->removeFromParentAndCleanup(true);
    }
}

TEST_F(ContinueLayerTest, GivingUpAsksFirstAndCancellingLeavesEveryButtonUsable) {
    ContinueLayer* layer = offer();
    tapButton(layer->getGiveUpButton());
    DialogLayer* dialog = layer->getEndCheckDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(driver().hasLogLine("-- showEndCheck --"));
    // Button 0 of the dialog is いいえ and button 1 あきらめる, in the order of text row 32.
    tapDialogButton(dialog, 0);
    driver().step(kSettleFrames);
    EXPECT_EQ(giveUps_, 0);
    EXPECT_TRUE(driver().findAllByType("DialogLayer").empty());
    // The item button still answers: its chooser opens and closes.
    tapButton(layer->getItemButton());
    ASSERT_NE(layer->getItemSelect(), nullptr);
    driver().step(kSettleFrames);
    // The chooser is closed and settled before the next press, so that the give-up button is
    // tapped with nothing over it.
    tapButton(layer->getItemSelect()->getCloseButton());
    driver().step(kSettleFrames);
    tapButton(layer->getGiveUpButton());
    // The dialog is fetched again here, because the cancelled one has left the scene and the
    // earlier pointer must not be used any more.
    tapDialogButton(layer->getEndCheckDialog(), 1);
    EXPECT_EQ(giveUps_, 1);
    EXPECT_EQ(resurrections_, 0);
}

TEST_F(ContinueLayerTest, AnItemContinueSendsTheResultThenTheUseAndResurrectsOnceTheServerTookTheItem) {
    giveItem(kContinueFruit, 2);
    // Client and account both start at two, so a count of one on each side later shows that
    // exactly one fruit was taken.
    mine([](loopback::Account& a) { a.items[kContinueFruit] = 2; });
    ContinueLayer* layer = offer();
    // Requests and log are cleared after the offer stands open, so sent() lists only what the
    // continue itself causes.
    server_->clearRequests();
    driver().clearLog();
    // The delayed reply holds the layer in its waiting state long enough for the checks before the
    // result popup.
    fault("UseItem:delay=300");
    tapButton(layer->getItemButton());
    UseItemSelectLayer* chooser = layer->getItemSelect();
    ASSERT_NE(chooser, nullptr);
    driver().step(kSettleFrames);
    ASSERT_EQ(chooser->getRowButtons().size(), 1u);
    tapButton(chooser->getRowButtons()[0]);
    EXPECT_EQ(layer->getUseItemId(), kContinueFruit);
    EXPECT_EQ(heldCount(kContinueFruit), 2) << "not before the server took it";
    EXPECT_TRUE(layer->getIsWaitingReply());
    driver().step(5);
    EXPECT_EQ(layer->getUseEndPopUp(), nullptr) << "no result before the replies";
    ASSERT_TRUE(waitUntil([layer] { return layer->getUseEndPopUp() != nullptr; }));
    // The order matters as well as the set: the continue is reported first and the item is used
    // only after that.
    EXPECT_EQ(sent(), (Strings{"SendContinueResult", "UseItem"}));
    const auto result = requestsOf("SendContinueResult");
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(engine::valueOf(result[0].second, "continue").asInt(), 1);
    // Type 0 marks the item road; the diamond test below expects type 1 in the same field.
    EXPECT_EQ(engine::valueOf(result[0].second, "type").asInt(), 0);
    EXPECT_EQ(engine::valueOf(result[0].second, "stage").asInt(), 1);
    EXPECT_EQ(heldCount(kContinueFruit), 1) << "the merged reply's count";
    EXPECT_EQ(serverItems(kContinueFruit), 1);
    EXPECT_EQ(layer->getRecoveryLife(), 10);
    EXPECT_EQ(layer->getRecoveryMana(), 50);
    EXPECT_EQ(layer->getRecoveryType(), 2);
    // The sentence joins the three pieces of text row 42 around the two values: ライフ, 10, とマナ, 50%,
    // で復活しました.
    EXPECT_EQ(text(layer->getUseEndPopUp()->getFrame(), 1), "ライフ10とマナ50%で復活しました");
    // Accepted replies alone do not resurrect. The callback runs when the player confirms the
    // result popup, and then once.
    EXPECT_EQ(resurrections_, 0);
    tapPopupButton(layer->getUseEndPopUp(), 0);
    EXPECT_EQ(resurrections_, 1);
    ASSERT_TRUE(waitUntil([this] { return driver().findAllByType("ContinueLayer").empty(); }))
        << "the frame closes and the offer goes";
}

TEST_F(ContinueLayerTest, ASecondTapOnTheClosingChooserSendsNothingMore) {
    giveItem(kContinueFruit, 2);
    mine([](loopback::Account& a) { a.items[kContinueFruit] = 2; });
    ContinueLayer* layer = offer();
    server_->clearRequests();
    driver().clearLog();
    tapButton(layer->getItemButton());
    UseItemSelectLayer* chooser = layer->getItemSelect();
    ASSERT_NE(chooser, nullptr);
    driver().step(kSettleFrames);
    BaseUI* row = chooser->getRowButtons().at(0);
    tapButton(row);
    // The second tap has to land while the chooser is still closing. Two frames later its row
    // still exists, so the pointer taken before the first tap can be used again.
    ASSERT_TRUE(chooser->getIsClosing());
    driver().step(2);
    tapButton(row);
    ASSERT_TRUE(waitUntil([layer] { return layer->getUseEndPopUp() != nullptr; }));
    // A wrongly sent second use would arrive late, so the test waits for the traffic to end and
    // the windows to settle before it counts. A second use would also leave zero fruits on the
    // server instead of one.
    ASSERT_TRUE(waitIdle());
    driver().step(kSettleFrames);
    EXPECT_EQ(sent(), (Strings{"SendContinueResult", "UseItem"}));
    EXPECT_EQ(driver().findAllByType("PopUpLayer").size(), 1u) << "one result popup";
    EXPECT_EQ(serverItems(kContinueFruit), 1);
}

// The result popup's mana is the mana the resurrection gives the guardian, figured the same way; the
// integer share of the maximum is one more in some cases (30% of 10 is 3 in integers, 2 as applied).
TEST_F(ContinueLayerTest, TheResultPopupShowsTheManaTheRefillApplies) {
    struct Case {
        int maxMana;
        int type;
        int mana;
    };
    // The cases run through types 0, 1 and 2, with small maximums, where rounding shows, and a
    // large one, where 50% of 200 is a plain 100.
    for (const Case c : {Case{10, 2, 30}, Case{10, 0, 20}, Case{200, 2, 50}, Case{40, 1, 100}}) {
        SCOPED_TRACE(std::to_string(c.maxMana) + " " + std::to_string(c.type) + " " + std::to_string(c.mana));
        // The one-row table replaces the fixture's, and init() follows it as in SetUp, so that the
        // manager works from the new row.
        MasterDataManager::getInstance()->setMasterData(
            RecoveryManager::kRecoverTable,
            {engine::VariantMap{{"type", c.type}, {"life", 10}, {"dungeon_mana", c.mana}}});
        RecoveryManager::getInstance()->init();
        // Every round uses up its fruit, so one is given afresh on both sides.
        giveItem(kContinueFruit, 1);
        mine([](loopback::Account& a) { a.items[kContinueFruit] = 1; });
        ContinueLayer* layer = offer();
        // This replaces the 200 set by offer(), and has to happen before the item is chosen, since
        // the popup's figure depends on the maximum.
        layer->maxMana = c.maxMana;
        tapButton(layer->getItemButton());
        driver().step(kSettleFrames);
        tapButton(layer->getItemSelect()->getRowButtons().at(0));
        ASSERT_TRUE(waitUntil([layer] { return layer->getUseEndPopUp() != nullptr; }));
        Guardian* guardian = GuardianManager::getInstance()->guardian;
        ASSERT_NE(guardian, nullptr);
        guardian->maxMana = c.maxMana;
        // Starting from zero mana makes the guardian's value after the refill equal to the amount
        // refilled, which is the number the popup must show.
        guardian->mana = 0;
        GuardianManager::getInstance()->refreshMana(layer->getRecoveryType(), layer->getRecoveryMana());
        EXPECT_EQ(textOf(layer->getUseEndPopUp()->getFrame(), PartBMFont, 2), std::to_string(guardian->mana));
        layer->removeFromParentAndCleanup(true);
        driver().step(kSettleFrames);
    }
}

struct Refusal {
    // This text becomes the test's name in the suite below, so it must be unique and hold only
    // letters, digits or underscores.
    const char* what;
    const char* faultText;
    // Chooses the road: true presses the diamond button and confirms, false picks the fruit in the
    // chooser.
    bool diamonds;
    Strings sent;  // a refused report sends no payment; a failed payment is followed by a read-back
};

// Each refusal runs as a test of its own with a fresh fixture, so no fault or open dialog carries
// over to the next.
class RefusedContinueTest : public ContinueTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusedContinueTest, ARefusedContinueLeavesTheOfferUpWithoutResurrecting) {
    const Refusal& c = GetParam();
    // The player can afford either road, with one fruit and exactly the five diamonds needed, so
    // the injected fault is the one reason for the continue to fail.
    giveItem(kContinueFruit, 1);
    mine([](loopback::Account& a) { a.items[kContinueFruit] = 1; });
    setStones(5, 0);
    ContinueLayer* layer = offer();
    fault(c.faultText);
    driver().clearLog();
    if (c.diamonds) {
        tapButton(layer->getDiamondButton());
        tapPopupButton(layer->getDiamondPopUp(), 1);
    } else {
        tapButton(layer->getItemButton());
        driver().step(kSettleFrames);
        tapButton(layer->getItemSelect()->getRowButtons().at(0));
    }
    // One command's round trip, or two when the first went through.
    ASSERT_TRUE(waitUntil([layer] { return !layer->getIsWaitingReply(); }));
    // The layer can stop waiting while the read-back after a failed payment is still under way.
    // The request list is complete only once the traffic has ended.
    ASSERT_TRUE(waitIdle());
    driver().step(60);
    EXPECT_EQ(layer->getUseEndPopUp(), nullptr);
    EXPECT_EQ(resurrections_, 0);
    // The scene's error watch shows the refusal; the offer stays up under it.
    EXPECT_EQ(driver().findAllByType("DialogLayer").size(), 1u);
    EXPECT_EQ(driver().findAllByType("ContinueLayer").size(), 1u);
    EXPECT_EQ(sent(), c.sent);
    if (!c.diamonds) {
        EXPECT_EQ(heldCount(kContinueFruit), 1) << "a refused continue keeps the item";
    }
    if (c.diamonds) {
        EXPECT_EQ(serverStones(), 5) << "no diamonds go without their continue";
    }
}

// Both roads are crossed with both steps that can be refused. A refused report ends after one
// request, while a refused payment makes three: the report, the payment and the read-back.
INSTANTIATE_TEST_SUITE_P(
    Roads, RefusedContinueTest,
    ::testing::Values(
        Refusal{
            "ItemUseRefused", "UseItem:result=7", false, {"SendContinueResult", "UseItem", "GetItemList"}},
        Refusal{"ItemRoadResultRefused", "SendContinueResult:result=7", false, {"SendContinueResult"}},
        Refusal{"DiamondsRefused",
                "UseStone:result=7",
                true,
                {"SendContinueResult", "UseStone", "GetPlayerStatus"}},
        Refusal{"DiamondRoadResultRefused", "SendContinueResult:result=7", true, {"SendContinueResult"}}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.what); });

TEST_F(ContinueLayerTest, ADiamondContinueAtTheExactPriceReportsThenPaysAndResurrectsAfterBothReplies) {
    // Three free and two paid diamonds add up to exactly the price of five. The remainder of 0
    // still counts as enough, which is the edge between confirmation and shortfall.
    setStones(3, 2);
    ContinueLayer* layer = offer();
    server_->clearRequests();
    driver().clearLog();
    tapButton(layer->getDiamondButton());
    EXPECT_EQ(layer->getNowStone(), 5);
    EXPECT_EQ(layer->getNeedStone(), 5);
    EXPECT_EQ(layer->getNextStone(), 0);
    EXPECT_TRUE(driver().hasLogLine("nowStone:5 needStone:5 nextStone:0"));
    PopUpLayer* confirm = layer->getDiamondPopUp();
    ASSERT_NE(confirm, nullptr);
    EXPECT_FALSE(confirm->getIsSecondPanel()) << "the confirmation, not the shortfall";
    EXPECT_EQ(text(confirm->getFrame(), 1), "ダイヤ5個で");
    // Button 1 is つかう, the one that pays; button 0 is やめる.
    tapPopupButton(confirm, 1);
    ASSERT_TRUE(waitUntil([layer] { return layer->getUseEndPopUp() != nullptr; }));
    EXPECT_EQ(sent(), (Strings{"SendContinueResult", "UseStone"}));
    EXPECT_EQ(engine::valueOf(requestsOf("UseStone")[0].second, "use_type").asInt(), 1);
    EXPECT_EQ(engine::valueOf(requestsOf("SendContinueResult")[0].second, "type").asInt(), 1);
    EXPECT_EQ(serverStones(), 0);
    // Client and server must agree after the payment, so the free and paid diamonds held on the
    // client are summed as well.
    EXPECT_EQ(
        engine::valueOf(info(), "free_stone").asInt() + engine::valueOf(info(), "payment_stone").asInt(), 0)
        << "the reply's diamonds";
    tapPopupButton(layer->getUseEndPopUp(), 0);
    EXPECT_EQ(resurrections_, 1);
}

TEST_F(ContinueLayerTest, TwoLargeDiamondCountsAreAddedBeyondAnIntAndTheOfferIsTheConfirmation) {
    // Each count fits a 32-bit int but the sum of 4,000,000,000 does not: wrapped, it would be
    // -294,967,296 and look like a shortfall. The remainder is 3,999,999,995, also above the int
    // limit.
    setStones(2'000'000'000, 2'000'000'000);
    ContinueLayer* layer = offer();
    tapButton(layer->getDiamondButton());
    EXPECT_EQ(layer->getNowStone(), 4'000'000'000);
    EXPECT_EQ(layer->getNextStone(), 4'000'000'000 - 5);
    PopUpLayer* confirm = layer->getDiamondPopUp();
    ASSERT_NE(confirm, nullptr);
    EXPECT_FALSE(confirm->getIsSecondPanel()) << "enough diamonds, not the shortfall";
    // The two number labels are capped at the largest int, 2,147,483,647, although the layer's own
    // figures stay exact.
    EXPECT_EQ(textOf(confirm->getFrame(), PartBMFont, 2), "2147483647") << "held, saturated";
    EXPECT_EQ(textOf(confirm->getFrame(), PartBMFont, 3), "2147483647") << "left, saturated";
}

TEST_F(ContinueLayerTest, OneDiamondShortOpensTheShortfallWhoseShopLeadsToANewPrice) {
    // Four diamonds against a price of five leave -1, the smallest shortfall.
    setStones(4, 0);
    ContinueLayer* layer = offer();
    server_->clearRequests();
    tapButton(layer->getDiamondButton());
    PopUpLayer* shortfall = layer->getDiamondPopUp();
    ASSERT_NE(shortfall, nullptr);
    EXPECT_TRUE(shortfall->getIsSecondPanel());
    EXPECT_EQ(layer->getNextStone(), -1);
    tapPopupButton(shortfall, 1);
    ASSERT_NE(layer->getDiamondShop(), nullptr);
    EXPECT_EQ(driver().findAllByType("ShopDiamondLayer").size(), 1u);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(countOf("UseStone"), 0) << "nothing is paid on a shortfall";
    // A purchase in the shop raises the diamonds; the next press prices the continue again.
    layer->getDiamondShop()->removeFromParentAndCleanup(true);
    // Client and account are raised together, as a purchase would leave them. The next press must
    // work from the new count, 9 - 5 = 4, and not from the earlier -1.
    setStones(9, 0);
    driver().step(kSettleFrames);
    tapButton(layer->getDiamondButton());
    EXPECT_EQ(layer->getNextStone(), 4);
    EXPECT_FALSE(layer->getDiamondPopUp()->getIsSecondPanel());
}

TEST_F(ContinueLayerTest, TheFirstDefeatsGuideOpensOnceAndItsTapAsksForTheBonusItemOnce) {
    // The guide opens only while its flag is unset, so the flag is cleared before the offer is
    // built.
    TutorialManager::getInstance()->setIsFirstAction(ContinueLayer::kBonusGuide, false);
    const int before = heldCount(kLifeBoost);
    ContinueLayer* layer = offer();
    driver().step(60);
    EXPECT_EQ(layer->getOpenings(), 1);
    EXPECT_EQ(driver().findAllByType("FirstActionLayer").size(), 1u);
    FirstActionLayer* guide = layer->getFirstActionLayer();
    ASSERT_NE(guide, nullptr);
    server_->clearRequests();
    // The two taps follow each other with no wait for a reply between them, so the guide must
    // ignore the second by itself. Both request counts below would otherwise reach two.
    tapButton(guide->getLayout());
    tapButton(guide->getLayout());
    ASSERT_TRUE(waitIdle());
    driver().step(60);
    EXPECT_EQ(countOf("GetBonusItem"), 1);
    EXPECT_EQ(countOf("SetWordTutorial"), 1);
    EXPECT_EQ(engine::valueOf(requestsOf("GetBonusItem")[0].second, "bonus_item_id").asInt(), 1);
    EXPECT_EQ(heldCount(kLifeBoost), before + 1) << "the bonus is listed from the merged reply";
    EXPECT_EQ(layer->getFirstActionLayer(), nullptr);
    // The flag is set again by the tap, which keeps the guide from opening at a later defeat.
    EXPECT_TRUE(TutorialManager::getInstance()->getFirstAction(ContinueLayer::kBonusGuide));
}

TEST_F(ContinueLayerTest, TheGatheredViewShowsThePlaceAndClosesWithItsOneButton) {
    // The view is built by hand, without offer(): it gets no callbacks and no continue mode, and
    // is made visible through its opacity. The leading 2 appears in the place text as 地下3, one
    // higher.
    leave({2, 40, 0, {1}, {}, {}});
    ContinueLayer* view = engine::createAutoreleased<ContinueLayer>();
    host_->addChildUi(view, -800);
    view->initMenu();
    view->setOpacity(255);
    driver().step(kSettleFrames);
    EXPECT_EQ(view->getFirstActionLayer(), nullptr);
    BaseUI* menu = view->getMenuUi();
    EXPECT_EQ(text(menu, 0), "集めたアイテム");
    EXPECT_EQ(text(menu, 2), "みどりの洞窟 みどりの洞窟 地下3");
    EXPECT_FALSE(shown(menu, PartText, 4));
    EXPECT_FALSE(shown(menu, PartText, 5));
    // Nothing can be continued from this view, so it has no item button, and the give-up button
    // serves as its close button under the label とじる.
    EXPECT_EQ(view->getItemButton(), nullptr);
    EXPECT_EQ(text(view->getGiveUpButton(), 0), "とじる");
    tapButton(view->getGiveUpButton());
    EXPECT_TRUE(driver().hasLogLine("-- button exit --"));
    ASSERT_TRUE(waitUntil([this] { return driver().findAllByType("ContinueLayer").empty(); }));
}

}  // namespace
}  // namespace continuetest
