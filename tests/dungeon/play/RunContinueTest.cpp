// A lost run's continue offer and the pause menu on the running dungeon, through the driver against the
// loopback server: give up to the game-over screen and on to the result, continue with an item, continue
// for diamonds after the diamond shop, pause and close, pause and give up.
#include "data/RecoveryManager.h"
#include "dungeon/GameOverScene.h"
#include "dungeon/GameResultScene.h"
#include "dungeon/continue/ContinueLayer.h"
#include "dungeon/continue/PauseLayer.h"
#include "dungeon/play/RunFixture.h"
#include "dungeon/screens/UseItemSelectLayer.h"
#include "shop/ShopDiamondLayer.h"
#include "ui/DialogLayer.h"
#include "ui/PopUpLayer.h"

namespace runtest {
namespace {

class RunContinueTest : public RunTest {
protected:
    void SetUp() override {
        // The server prices a diamond continue from the same tables as the client.
        serverAssets_.write("master/recover_diamond.json", R"([{"id": 0, "recovery_id": 0, "use_num": 5}])");
        serverAssets_.write(
            "master/recover.json",
            R"([{"id": 0, "type": 2, "life": 10, "stamina": 0, "dungeon_mana": 50, "world_mana": 0}])");
        RunTest::SetUp();
        std::vector<PopupTextRow> rows = popupTextRows();
        for (const PopupTextRow& row : std::vector<PopupTextRow>{
                 {30,
                  {"ゲームオーバー", "集めたもの"},
                  {"つづけますか", "", ""},
                  {"あきらめる", "アイテム", "ダイヤ"},
                  {2, 0, 1}},
                 {31,
                  {"ゲームオーバー", "集めたもの"},
                  {"つづけますか", "", ""},
                  {"あきらめる", "アイテム", "ダイヤ"},
                  {2, 0, 1}},
                 {32, {"ギブアップ"}, {"本当に", "あきらめますか", ""}, {"いいえ", "あきらめる"}, {2, 1}},
                 {41,
                  {"ダイヤでつづける"},
                  {"ダイヤ", "個で", "ライフ", "とマナ", ""},
                  {"やめる", "つかう"},
                  {2, 1}},
                 {42, {"復活"}, {"ライフ", "とマナ", ""}, {"OK"}, {1}},
                 {44,
                  {"ダイヤ不足"},
                  {"ダイヤが", "個必要", "ライフ", "とマナ", ""},
                  {"やめる", "ショップへ"},
                  {2, 1}},
             })
            rows.push_back(row);
        // The package tables (the pause menu's command rows) from the fixture package the run added.
        StringManager::getInstance()->init();
        StringManager::getInstance()->setMasterTables(popupTextTable(rows), {}, {});
        MasterDataManager* master = MasterDataManager::getInstance();
        master->setMasterData(RecoveryManager::kRecoverDiamondTable,
                              {engine::VariantMap{{"recovery_id", 0}, {"use_num", 5}}});
        master->setMasterData(RecoveryManager::kRecoverTable,
                              {engine::VariantMap{{"type", 2}, {"life", 10}, {"dungeon_mana", 50}}});
        RecoveryManager::getInstance()->init();
        putLayer<GameOverScene>(GameManager::kGameOverScene);
        putLayer<GameResultScene>(GameManager::kResultScene);
        account([](loopback::Account& a) {
            a.questStage = 0;
            a.questFloor = 0;
        });
    }

    // A run whose pickaxe breaks on its first dig: the offer fades in and holds open.
    ContinueLayer* die() {
        enter(avatartest::topRow(), 3, 0, 1);
        startPlay();
        tapChip(3, 1);
        EXPECT_TRUE(runUntilState(GameManager::StateDead, 600));
        auto* offer = dynamic_cast<ContinueLayer*>(game()->getContinueLayer());
        EXPECT_NE(offer, nullptr);
        if (!offer) return nullptr;
        EXPECT_TRUE(waitUntil([offer] { return offer->getOpenings() > 0; }));
        driver().step(30);
        return offer;
    }
    void settleAndTap(const BaseUI* ui, int i = 0, engine::testing::CallSite where = {}) {
        driver().step(30);
        tapButton(ui, i, where);
    }
    void setStones(int n) {
        setInfo({{"free_stone", n}, {"payment_stone", 0}});
        account([n](loopback::Account& a) {
            a.freeStone = n;
            a.paymentStone = 0;
        });
    }
};

TEST_F(RunContinueTest, ADefeatOpensTheOfferAndGivingUpLeadsToTheGameOverScreenAndTheDefeatResult) {
    ContinueLayer* offer = die();
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->maxMana, GuardianManager::getInstance()->guardian->maxMana);
    // The HUD's pause button lies under the offer.
    tapCoveredButton(hud()->getControlBar(), 0);
    EXPECT_EQ(game()->getGameState(), GameManager::StateDead);
    tapButton(offer->getGiveUpButton());
    settleAndTap(offer->getEndCheckDialog()->getButtons().at(1));
    ASSERT_TRUE(waitUntil([] { return currentId() == GameManager::kGameOverScene; }));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(countOf("SendContinueResult"), 1);
    EXPECT_EQ(countOf("GiveUpQuest"), 1);
    driver().step(100);
    driver().tap(Vec2(375.0f, 667.0f));
    ASSERT_TRUE(waitUntil([] { return currentId() == GameManager::kResultScene; }));
    auto* result = currentAs<GameResultScene>();
    ASSERT_NE(result, nullptr);
    ASSERT_TRUE(waitUntil([result] { return result->getHoldCount() > 0; }));
    EXPECT_EQ(result->getIsDefeat(), 1);
    // The guardian keeps nothing of the run's layers once the dungeon scene has gone.
    EXPECT_EQ(GuardianManager::getInstance()->gameLayer, nullptr);
    EXPECT_EQ(GuardianManager::getInstance()->guardianWindow, nullptr);
}

TEST_F(RunContinueTest, AnItemContinueResurrectsTheAvatarWithTheRecoveryLifeOnceTheServerTookTheItem) {
    giveItem(kContinueFruit, 1);
    account([](loopback::Account& a) { a.items[kContinueFruit] = 1; });
    ContinueLayer* offer = die();
    ASSERT_NE(offer, nullptr);
    // The recovery row gives back half the guardian's mana, whatever was left.
    Guardian* guardian = GuardianManager::getInstance()->guardian;
    guardian->maxMana = 30;
    guardian->mana = 1;
    tapButton(offer->getItemButton());
    UseItemSelectLayer* chooser = offer->getItemSelect();
    ASSERT_NE(chooser, nullptr);
    settleAndTap(chooser->getRowButtons().at(0));
    ASSERT_TRUE(waitUntil([offer] { return offer->getUseEndPopUp() != nullptr; }));
    EXPECT_EQ(game()->getGameState(), GameManager::StateDead) << "not before the result's button";
    EXPECT_EQ(heldCount(kContinueFruit), 0);
    settleAndTap(offer->getUseEndPopUp()->getButton(0));
    EXPECT_EQ(game()->getGameState(), GameManager::StatePlaying);
    EXPECT_FALSE(avatar()->isDead);
    EXPECT_EQ(avatar()->getWeapon()->life, std::min(10, avatar()->getWeapon()->maxLife));
    EXPECT_EQ(guardian->mana, 15);
    ASSERT_TRUE(waitUntil([this] { return driver().findAllByType("ContinueLayer").empty(); }));
    EXPECT_FALSE(gameLayer()->isPaused());
}

TEST_F(RunContinueTest, ADiamondShortfallOpensTheShopAndTheDiamondsBoughtThereBuyTheContinue) {
    setStones(4);
    ContinueLayer* offer = die();
    ASSERT_NE(offer, nullptr);
    tapButton(offer->getDiamondButton());
    PopUpLayer* shortfall = offer->getDiamondPopUp();
    ASSERT_NE(shortfall, nullptr);
    EXPECT_TRUE(shortfall->getIsSecondPanel());
    settleAndTap(shortfall->getButton(1));
    ShopDiamondLayer* shop = offer->getDiamondShop();
    ASSERT_NE(shop, nullptr);
    // Bought in the shop: the record and the server hold the diamonds.
    setStones(6);
    driver().step(30);
    // The spending-limit notice an unknown age brings comes first.
    if (shop->getNoticeOkButton() && driver().whyUnreachable(shop->getCloseButton()) != "")
        settleAndTap(shop->getNoticeOkButton());
    settleAndTap(shop->getCloseButton());
    ASSERT_TRUE(waitUntil([this] { return driver().findAllByType("ShopDiamondLayer").empty(); }));
    tapButton(offer->getDiamondButton());
    PopUpLayer* confirm = offer->getDiamondPopUp();
    ASSERT_NE(confirm, shortfall);
    EXPECT_FALSE(confirm->getIsSecondPanel());
    EXPECT_EQ(offer->getNextStone(), 1);
    settleAndTap(confirm->getButton(1));
    ASSERT_TRUE(waitUntil([offer] { return offer->getUseEndPopUp() != nullptr; }));
    int stones = 0;
    account([&stones](loopback::Account& a) { stones = a.stones(); });
    EXPECT_EQ(stones, 1);
    settleAndTap(offer->getUseEndPopUp()->getButton(0));
    EXPECT_EQ(game()->getGameState(), GameManager::StatePlaying);
}

TEST_F(RunContinueTest, ThePauseMenuClosesBackIntoPlayOrGivesUpToTheGameOverScreen) {
    enter(avatartest::topRow(), 3, 0, 20);
    startPlay();
    tapButton(hud()->getControlBar(), 0);
    ASSERT_EQ(game()->getGameState(), GameManager::StatePaused);
    auto* pause = dynamic_cast<PauseLayer*>(game()->getPauseLayer());
    ASSERT_NE(pause, nullptr);
    settleAndTap(pause->getCommandButtons().at(PauseLayer::CLOSE));
    ASSERT_TRUE(runUntilState(GameManager::StatePlaying, 200));
    EXPECT_FALSE(gameLayer()->isPaused());
    ASSERT_TRUE(waitUntil([this] { return driver().findAllByType("PauseLayer").empty(); }));

    tapButton(hud()->getControlBar(), 0);
    pause = dynamic_cast<PauseLayer*>(game()->getPauseLayer());
    ASSERT_NE(pause, nullptr);
    settleAndTap(pause->getCommandButtons().at(PauseLayer::GIVE_UP));
    settleAndTap(pause->getEndCheckDialog()->getButtons().at(1));
    ASSERT_TRUE(waitUntil([] { return currentId() == GameManager::kGameOverScene; }));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(countOf("GiveUpQuest"), 1);
    EXPECT_EQ(countOf("SendContinueResult"), 0);
}

}  // namespace
}  // namespace runtest
