// A lost run's continue offer and the pause menu on the running dungeon, through the driver against the
// loopback server: give up to the game-over screen and on to the result, continue with an item, continue
// for diamonds after the diamond shop, pause and close, pause and give up.
#include "Util/JsonConverter.h"
#include "data/RecoveryManager.h"
#include "dungeon/GameOverScene.h"
#include "dungeon/GameResultScene.h"
#include "dungeon/continue/ContinueLayer.h"
#include "dungeon/continue/PauseLayer.h"
#include "dungeon/play/RunContinueFixture.h"
#include "dungeon/run/ProgressBar.h"
#include "dungeon/screens/UseItemSelectLayer.h"
#include "shop/ShopDiamondLayer.h"
#include "ui/DialogLayer.h"
#include "ui/PopUpLayer.h"

namespace runtest {
namespace {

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

// The offer keeps the run's progress where the defeat came, and the give-up pays that share of the floor's
// experience (not the share a run before it left in the record).
TEST_F(RunContinueTest, TheGiveUpPaysTheShareOfExperienceOfTheProgressAtTheDefeat) {
    engine::VariantMap stage{{"stage_name", engine::Variant("しれんの洞窟 ")},
                             {"floor", engine::Variant(1)},
                             {"exp", engine::VariantList{engine::Variant(80)}},
                             {"map_file_name", engine::VariantList{engine::Variant(kFloorName)}},
                             {"dungeon_back_ground_id", engine::VariantList{engine::Variant(kBackGroundId)}}};
    FloorPackage::setMaster(StageManager::kStageTable, floortest::rowsOf({stage, stage}));
    StageManager::getInstance()->init();
    // The last run was won: its progress, 100, is still in the record.
    record()->gameProgress = 100;
    enter(avatartest::topRow(floortest::filled(1, kRoad), 8), 3, 0, 2);
    startPlay();
    tapChip(3, 1);
    ASSERT_TRUE(driver().runUntil([] { return avatar()->row == 1 && !avatar()->isMoving; }, 600));
    tapChip(3, 2);
    ASSERT_TRUE(runUntilState(GameManager::StateDead, 600));
    auto* offer = dynamic_cast<ContinueLayer*>(game()->getContinueLayer());
    ASSERT_NE(offer, nullptr);
    ASSERT_TRUE(waitUntil([offer] { return offer->getOpenings() > 0; }));
    const int progress = game()->getProgressBar()->getProgress();
    ASSERT_LT(progress, 100);
    EXPECT_EQ(record()->gameProgress, progress);
    server_->clearRequests();
    settleAndTap(offer->getGiveUpButton());
    settleAndTap(offer->getEndCheckDialog()->getButtons().at(1));
    ASSERT_TRUE(waitUntil([this] { return countOf("GiveUpQuest") == 1; }));
    for (const auto& request : server_->requests()) {
        if (request.command != "GiveUpQuest") continue;
        const engine::VariantMap body = JsonConverter::getInstance()->convertToValueMap(request.json.c_str());
        EXPECT_EQ(engine::valueOf(engine::valueOf(body, "data").asVariantMap(), "exp").asInt(),
                  static_cast<int>(80.0f * (static_cast<float>(progress) / 100.0f)));
    }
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
