// The world map scene through the driver against the loopback server: entering at the last played town,
// scrolling, the popup queue, the harvest, the advertisement offer, the town and guardian commands, the
// icon bar and a visit.
#include <functional>

#include "Util/CustomMenu.h"
#include "anime/AnimeSprite.h"
#include "dungeon/avatar/CharacterManager.h"
#include "dungeon/screens/DungeonSettingLayer.h"
#include "dungeon/screens/StageDetailScene.h"
#include "engine/scene/MenuItem.h"
#include "event/BingoGetLayer.h"
#include "startup/LoginBonusLayer.h"
#include "startup/TutorialManager.h"
#include "startup/WorldLoadScene.h"
#include "startup/platform/SessionUnityAds.h"
#include "ui/DialogLayer.h"
#include "ui/PopUpLayer.h"
#include "ui/support/UiTestSupport.h"
#include "world/CommandLayer.h"
#include "world/TownClearLayer.h"
#include "world/TradePopUpLayer.h"
#include "world/WorldMapScene.h"
#include "world/parts/WorldGuardian.h"
#include "world/support/WorldTestSupport.h"
#include "world/town/TownJumpLayer.h"

namespace worldtest {
namespace {

class WorldMapSceneTest : public uitest::UiServerTest {
protected:
    void SetUp() override {
        UiServerTest::SetUp();
        // The server again, with the package's fruit table beside the tests' items, so a harvest pays.
        serverAssets_.write("master/fruit.json",
                            R"([{"id": 1, "harvest_gold": 10}, {"id": 2, "harvest_gold": 20}])");
        server_.stop();
        loopback::LoopbackServerOptions options;
        options.key = kKey;
        options.assetsDir = serverAssets_.path();
        ASSERT_TRUE(server_.start(options));
        MasterDataManager* master = MasterDataManager::getInstance();
        for (const MasterFile& m : kMasterFiles)
            master->setMasterData(m.table, JsonConverter::getInstance()->loadLocalJsonDataVV(m.file));
        VariantList titles = uitest::titleTable();
        titles.resize(40, Variant(VariantMap{{"title", "見出し"}, {"info", "説明"}}));
        master->setMasterData(WorldSceneLayer::kTitleTable, titles);
        StageManager::getInstance()->init();
        std::vector<uitest::PopupTextRow> texts = uitest::popupTextRows();
        texts.push_back({6, {"お知らせ"}, {"今日は表示しない"}, {}, {}});
        texts.push_back({50, {"動画ボーナス"}, {"ありがとう", "XXXをゲット"}, {"OK"}, {1}});
        texts.push_back({51, {"動画"}, {"動画を見てアイテムをもらう？"}, {"とじる", "見る"}, {2, 1}});
        texts.push_back({52, {"予約特典"}, {"ありがとう", "特典です", "三行目"}, {"OK"}, {1}});
        StringManager::getInstance()->setMasterTables(uitest::popupTextTable(texts), {}, {});
        resetWorldSingletons();
        layers_[WorldMapScene::kSceneId] = [] { return engine::createAutoreleased<WorldMapScene>(); };
        // No advertisement can be shown unless a test says so.
        fakes_.videoAds().setCanShow(0);
        launch();
        createAccount();
        account([](loopback::Account& a) { a.tutorialStep = 20; });
        // Nothing due unless a test makes it so.
        PlayerManager::getInstance()->setNotification(true);
        setInfo({{"tutorial_step", 20}, {"max_present_count", 0}});
        // As the login hands the manager the player's step: the tutorial is long done.
        TutorialManager::getInstance()->setStep(20);
    }
    void TearDown() override {
        UiServerTest::TearDown();
        TutorialManager::getInstance()->init();
        resetWorldSingletons();
        PlayerManager::getInstance()->visitUserId = 0;
        PlayerManager::getInstance()->isWorldRefresh = false;
        StageManager::getInstance()->init();
    }

    // One plant on the server bearing fruits 1 and 2 (10 and 20 gold).
    void givePlantWithFruit() {
        account([](loopback::Account& a) {
            loopback::WorldPlant plant;
            plant.id = 700;
            plant.stage = 1;
            plant.plantId = 1;
            plant.fruit = {1, 2};
            a.worldPlants = {plant};
        });
    }

    // The world of the account, as the world loading scene fetches it, then the world map.
    WorldMapScene* enter() {
        ServerApiCalls* api = ServerApiCalls::getInstance();
        EXPECT_TRUE(api->serverApi_GetUserWorld(PlayerManager::getInstance()->visitUserId));
        EXPECT_TRUE(waitIdle());
        PlayerManager::getInstance()->serverDataUpdate();
        PlayerManager::getInstance()->updateWorldMap();
        server_->clearRequests();
        changeScene(WorldMapScene::kSceneId, 0);
        return currentAs<WorldMapScene>();
    }
    static Player::PlayerParam& record() { return PlayerManager::getInstance()->player->playerParam; }
    // The tap target of the tower standing at the centre block `block`.
    static engine::MenuItem* towerTarget(int block) {
        engine::Node* anchor = PartsManager::getInstance()->getGround()->getPartAnchor(block % 7, 11);
        for (engine::Node* child : anchor->getChildren())
            if (dynamic_cast<CustomMenu*>(child) && !child->getChildren().empty())
                return dynamic_cast<engine::MenuItem*>(child->getChildren().front());
        return nullptr;
    }
    template <class T>
    T* popup() {
        return driver().findFirst<T>(current()->getUiLayer());
    }
    int count(const std::string& command) const {
        int n = 0;
        for (const std::string& c : commands()) n += c == command;
        return n;
    }
    // Whether a text shows on screen: a node showing it with every node above it visible.
    bool showsText(const std::string& text) const {
        bool found = false;
        const std::function<void(const engine::Node*)> visit = [&](const engine::Node* node) {
            if (found || !node->isVisible()) return;
            if (engine::testing::Driver::textOf(node).find(text) != std::string::npos) found = true;
            for (const engine::Node* child : node->getChildren()) visit(child);
        };
        visit(current());
        return found;
    }
    // From the world loading scene, past the one alert it shows, to the world map; `atStart` runs once the
    // loading scene is in place, before its first frame.
    WorldMapScene* loadPastAnAlert(const std::function<void()>& atStart = nullptr) {
        putLayer<WorldLoadScene>(24);
        changeScene(24, 0);
        if (atStart) atStart();
        EXPECT_TRUE(waitUntil([] {
            auto* load = currentAs<WorldLoadScene>();
            return load != nullptr && load->getIsAlertShown();
        }));
        DialogLayer* alert = driver().findFirst<DialogLayer>(current());
        EXPECT_NE(alert, nullptr);
        if (alert == nullptr) return nullptr;
        driver().step(30);
        tapButton(alert->getButtons().at(0));
        EXPECT_TRUE(waitUntil([] { return currentId() == WorldMapScene::kSceneId; }));
        return currentAs<WorldMapScene>();
    }
    // Slides a finger from x0 to x1 on open ground (below the towers' tap targets), holds it there for
    // `frames`, and lets go.
    void slide(float x0, float x1, int frames) {
        driver().press(engine::Vec2(x0, 400));
        driver().move(engine::Vec2(x1, 400));
        driver().step(frames);
        driver().release(engine::Vec2(x1, 400));
    }
};

TEST_F(WorldMapSceneTest, OpensAtTheLastPlayedTownAndScrollsWhileAFingerIsHeldAtTheSide) {
    account([](loopback::Account& a) {
        a.clearStage = 2;
        a.clearFloor = 4;
        a.lastPlayStage = 2;
    });
    WorldMapScene* map = enter();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(StageManager::getInstance()->selectStage, 2);
    EXPECT_EQ(map->getCurrentBlock(), 10);
    EXPECT_EQ(PartsManager::getInstance()->_worldBlock, 21) << "three towns open";
    // The middle band does not scroll; the left band walks left.
    slide(375, 380, 30);
    EXPECT_EQ(map->getCurrentBlock(), 10);
    slide(375, 40, 90);
    EXPECT_EQ(map->getMoveState(), WorldMapScene::kStill);
    EXPECT_LT(map->getCurrentBlock(), 10);
    const int after = map->getCurrentBlock();
    slide(375, 720, 60);
    EXPECT_GT(map->getCurrentBlock(), after);
    EXPECT_EQ(record().isAdmissionTown, PartsManager::getInstance()->isAdmissionTown(map->getCurrentBlock()));
}

TEST_F(WorldMapSceneTest, ShowsTheQueuedPopupsOneAtATimeInOrderAndClearsTheBonusFlagsOnThePassedSlots) {
    PlayerManager::getInstance()->isNotificationClosed = false;
    engine::UserDefault::getInstance()->setStringForKey("notificationDate", "");
    Player::PlayerParam& p = record();
    p.isLoginBonus = true;
    p.totalLoginBonus = VariantMap{{"item_id", uitest::kStaminaDrink}};
    p.totalLoginBonusNext = VariantMap{{"item_id", 999}};  // not in the item table: its slot is skipped
    StageManager::getInstance()->stageClearFlags[1] = true;
    account([](loopback::Account& a) {
        a.clearStage = 1;
        a.clearFloor = 3;
        a.lastPlayStage = 1;
    });
    WorldMapScene* map = enter();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getTowerBuildingStep(), 2) << "the tower of the just cleared town is built first";
    EXPECT_EQ(popup<TownClearLayer>(), nullptr);
    ASSERT_TRUE(waitUntil([map] { return map->getTowerBuildingStep() == 0; }));
    EXPECT_EQ(map->getRideState(), WorldMapScene::kOnFoot);

    driver().step(2);
    TownClearLayer* clear = popup<TownClearLayer>();
    ASSERT_NE(clear, nullptr) << "then the town clear popup";
    EXPECT_EQ(map->getCurrentPopupSlot(), 3);
    EXPECT_EQ(popup<LoginBonusLayer>(), nullptr) << "one at a time";
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(count("SetTownClear"), 1);
    clear->okCallback(clear);
    driver().step(90);  // the popup's closing animation
    LoginBonusLayer* bonus = popup<LoginBonusLayer>();
    ASSERT_NE(bonus, nullptr) << "then the login bonus";
    EXPECT_EQ(bonus->getMode(), 0);
    EXPECT_EQ(bonus->getRewardIds(), std::vector<int>{uitest::kStaminaDrink});
    // Its OK closes it; the queue goes on once the closing animation has ended.
    driver().step(30);
    tapButton(bonus->getCloseButton());
    driver().step(60);
    EXPECT_EQ(popup<LoginBonusLayer>(), nullptr) << "the next bonus names no item: nothing shows";
    EXPECT_EQ(map->getCurrentPopupSlot(), WorldMapScene::kNoSlot);
    EXPECT_FALSE(p.isLoginBonus) << "passing the last bonus slot clears its flag";
    EXPECT_EQ(count("SetTownClear"), 1) << "each popup once";
}

TEST_F(WorldMapSceneTest, TheTodayAndContinuedLoginBonusPopupsShowWhatTheirRecordGivesByItsKind) {
    PlayerManager::getInstance()->isNotificationClosed = true;
    // In the tests' item table 12 is a stamina drink, 13 stands for money and 14 for free diamonds.
    const struct {
        bool continued;  // the continued-login popup (slot 9) rather than today's (slot 8)
        const char* record;
        int rewardId;
        std::string text;
    } cases[] = {
        {false, R"({"free_gem_count":5,"money_count":0})", uitest::kManaDrink, "5マナドリンク"},
        {false, R"({"money_count":500})", uitest::kContinueFruit, "500コンティニューの実"},
        {false, R"({"item_id":12,"money_count":500})", uitest::kStaminaDrink, "スタミナドリンク"},
        {false, R"({"animal_id":3})", 0, ""},
        {true, R"({"free_gem_count":1})", uitest::kManaDrink, "1マナドリンク"},
        {true, R"({"item_id":12})", uitest::kStaminaDrink, "スタミナドリンク"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        changeScene(19, 0);
        Player::PlayerParam& p = record();
        const VariantMap bonus = JsonConverter::getInstance()->convertToValueMap(c.record);
        p.isLoginBonus = !c.continued;
        p.isLoginBonusPopup = c.continued;
        p.totalLoginBonus = c.continued ? VariantMap{} : bonus;
        p.loginBonus = c.continued ? bonus : VariantMap{};
        WorldMapScene* map = enter();
        ASSERT_NE(map, nullptr);
        driver().step(2);
        LoginBonusLayer* shown = popup<LoginBonusLayer>();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->getMode(), c.continued ? 1 : 0);
        EXPECT_EQ(shown->getRewardIds(), std::vector<int>{c.rewardId});
        EXPECT_EQ(uitest::UiTest::textOf(shown->getWindow(), PartText, 1), c.text);
    }
}

TEST_F(WorldMapSceneTest, AContinuedLoginBonusFromTheServerShowsItsOwnPopupAndNoTodayBonus) {
    putLayer<WorldLoadScene>(24);
    PlayerManager::getInstance()->isNotificationClosed = true;
    // The day's first login: the server's first daily bonus is 500 money; no total bonus is due.
    account([](loopback::Account& a) {
        a.lastBonusDay = -1;
        a.loginDays = 0;
    });
    setInfo({{"first_login", true}});
    changeScene(24, 0);
    ASSERT_TRUE(waitUntil([] { return currentId() == WorldMapScene::kSceneId; }));
    WorldMapScene* map = currentAs<WorldMapScene>();
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(waitUntil([this] { return popup<LoginBonusLayer>() != nullptr; }));
    LoginBonusLayer* shown = popup<LoginBonusLayer>();
    EXPECT_EQ(map->getCurrentPopupSlot(), 9);
    EXPECT_EQ(shown->getMode(), 1) << "the continued-login popup";
    EXPECT_EQ(shown->getRewardIds(), std::vector<int>{uitest::kContinueFruit});
    EXPECT_EQ(uitest::UiTest::textOf(shown->getWindow(), PartText, 1), "500コンティニューの実");
    EXPECT_FALSE(record().isLoginBonusPopup) << "shown once";

    driver().step(30);
    tapButton(shown->getCloseButton());
    driver().step(90);
    EXPECT_EQ(popup<LoginBonusLayer>(), nullptr) << "no today or next bonus follows without a total bonus";
    EXPECT_EQ(map->getCurrentPopupSlot(), WorldMapScene::kNoSlot);
}

// The tutorial's closing step report is refused while the day's login bonus is fetched: the bonus the
// server paid still shows once the refusal's alert has gone.
TEST_F(WorldMapSceneTest, TheLoginBonusShowsAfterAnotherCommandsAlert) {
    PlayerManager::getInstance()->isNotificationClosed = true;
    account([](loopback::Account& a) {
        a.lastBonusDay = -1;
        a.loginDays = 0;
    });
    setInfo({{"first_login", true}});
    fault("SendTutorial:result=35,times=1");
    // The step report goes out first, so the bonus's command waits behind it.
    WorldMapScene* map =
        loadPastAnAlert([] { EXPECT_TRUE(ServerApiCalls::getInstance()->serverApi_UpdateTutorial(20)); });
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(waitUntil([this] { return popup<LoginBonusLayer>() != nullptr; }))
        << "the daily bonus the server paid is shown";
    EXPECT_TRUE(showsText("500コンティニューの実"));
    EXPECT_FALSE(driver().hasLogLine("-- WorldLoadScene: login bonus failed, going on --"));
    int loginDays = 0;
    account([&loginDays](loopback::Account& a) { loginDays = a.loginDays; });
    EXPECT_EQ(loginDays, 1);
}

// A harvest the world loading could not fetch (its check or its history refused) shows no harvest result:
// the map opens on the world with the popup queue going on, and the harvest icon offers the fruit.
TEST_F(WorldMapSceneTest, NoHarvestResultShowsAfterARefusedHarvestStep) {
    for (const char* refused : {"CheckHarvest", "GetHarvestHistory"}) {
        SCOPED_TRACE(refused);
        givePlantWithFruit();
        record().harvest_check_info.clear();
        PlayerManager::getInstance()->isNotificationClosed = true;
        setInfo({{"first_login", false}});
        fault(std::string(refused) + ":result=35,times=1");
        server_->clearRequests();
        WorldMapScene* map = loadPastAnAlert();
        ASSERT_NE(map, nullptr);
        driver().step(60);
        EXPECT_EQ(map->getHarvestPopUp(), nullptr);
        EXPECT_FALSE(showsText("ゴールドをゲットしました！")) << "no result of a harvest never fetched";
        EXPECT_EQ(map->getCurrentPopupSlot(), WorldMapScene::kNoSlot) << "the queue is not held";
        // The fruit still waits: the icon bar offers it.
        ASSERT_TRUE(waitUntil([map] { return map->getIsHarvestReady(); }));
        EXPECT_EQ(map->getIconIds(),
                  (std::vector<int>{WorldMapScene::kPresentIcon, WorldMapScene::kHarvestIcon}));
        EXPECT_FALSE(showsText("ゴールドをゲットしました！"));
        server_->clearFaults();
    }
}

TEST_F(WorldMapSceneTest, AnOverflowTradePopupHoldsTheRestOfTheQueue) {
    Player* player = PlayerManager::getInstance()->player;
    player->isOverFlowAnimal = true;
    player->playerParam.overFlowAnimals = {VariantMap{{"type", 2}, {"get", 2}}};
    record().isLoginBonus = true;
    record().totalLoginBonus = VariantMap{{"item_id", uitest::kStaminaDrink}};
    WorldMapScene* map = enter();
    driver().step(2);
    TradePopUpLayer* trade = popup<TradePopUpLayer>();
    ASSERT_NE(trade, nullptr);
    EXPECT_EQ(trade->mode, 1) << "animals";
    EXPECT_EQ(trade->list.size(), 1u) << "read before the list is cleared";
    EXPECT_FALSE(player->isOverFlowAnimal);
    driver().step(30);
    EXPECT_EQ(popup<LoginBonusLayer>(), nullptr);
    EXPECT_TRUE(map->getIsPopupOpen());
}

TEST_F(WorldMapSceneTest, OffersAReadyHarvestAndCollectsItsGold) {
    givePlantWithFruit();
    WorldMapScene* map = enter();
    ASSERT_TRUE(waitUntil([map] { return map->getIsHarvestReady(); }));
    EXPECT_EQ(count("CheckHarvest"), 1);
    ASSERT_EQ(map->getIconIds(),
              (std::vector<int>{WorldMapScene::kPresentIcon, WorldMapScene::kHarvestIcon}));
    // Meanwhile the server's world gains a plant: the collection's world reply brings it.
    int coinsBefore = 0;
    account([&coinsBefore](loopback::Account& a) {
        coinsBefore = a.coin;
        loopback::WorldPlant sprout;
        sprout.id = 701;
        sprout.stage = sprout.block = 1;
        sprout.plantId = 2;
        a.worldPlants.push_back(sprout);
    });
    const auto plantsShown = [this] { return driver().findAllByType("WorldPlant", current()).size(); };
    ASSERT_EQ(plantsShown(), 1u);
    tapButton(map->getIconBar(), 1);
    ASSERT_TRUE(waitUntil([map] { return map->getHarvestPopUp() != nullptr; }));
    EXPECT_EQ(count("GetHarvestHistory"), 1);
    EXPECT_EQ(count("GetUserWorld"), 1);
    EXPECT_EQ(map->getHarvestGold(), 30) << "fruit 1 and 2 of the fixture: 10 + 20 gold";
    EXPECT_EQ(map->getGoldNow() - map->getGoldBefore(), 30);
    EXPECT_EQ(map->getGoldNow(), info()["coin"].asInt());
    PopUpLayer* result = map->getHarvestPopUp();
    // What the popup shows: the gold gained, and the coins before and after it.
    EXPECT_EQ(uitest::UiTest::textOf(result->getFrame(), PartBMFont, 0), "30");
    EXPECT_EQ(uitest::UiTest::textOf(result->getFrame(), PartBMFont, 2), std::to_string(coinsBefore));
    EXPECT_EQ(uitest::UiTest::textOf(result->getFrame(), PartBMFont, 3), std::to_string(coinsBefore + 30));
    ASSERT_TRUE(waitUntil([result] { return result->getButton(0) && result->getButton(0)->isVisible(); }));
    driver().step(30);
    tapButton(result->getButton(0));
    ASSERT_TRUE(waitUntil([map] { return map->getHarvestPopUp() == nullptr; }));
    // The world is built again from the world the collection fetched.
    EXPECT_TRUE(
        driver().runUntil([&plantsShown] { return plantsShown() == 2u; }, 60, std::chrono::seconds(5)))
        << "the new plant stands on the world";
    EXPECT_FALSE(map->getIsHarvestReady());
    EXPECT_EQ(map->getIconIds(), std::vector<int>{WorldMapScene::kPresentIcon}) << "the harvest icon is gone";
    ASSERT_TRUE(waitUntil([this] { return count("CheckHarvest") == 2; })) << "checking starts again";
}

TEST_F(WorldMapSceneTest, AHarvestTheLoadingSceneCollectedShowsItsGoldFromTheIcon) {
    givePlantWithFruit();
    // As the world loading scene does: the check finds the fruit, the history collects it, and the check
    // record keeps the harvest for the world map.
    ServerApiCalls* api = ServerApiCalls::getInstance();
    ASSERT_TRUE(api->serverApi_CheckHarvest());
    ASSERT_TRUE(waitIdle());
    PlayerManager::getInstance()->serverDataUpdate();
    ASSERT_TRUE(engine::valueOf(record().harvest_check_info, "is_harvest").asBool());
    ASSERT_TRUE(api->serverApi_GetHarvestHistory());
    ASSERT_TRUE(waitIdle());
    PlayerManager::getInstance()->serverDataUpdate();
    record().harvest_check_info["is_harvest"] = true;
    const int coins = info()["coin"].asInt();
    WorldMapScene* map = enter();
    ASSERT_TRUE(waitUntil([map] { return map->getIsHarvestReady(); }));
    EXPECT_EQ(count("CheckHarvest"), 0) << "a harvest waits already";
    ASSERT_EQ(map->getIconIds(),
              (std::vector<int>{WorldMapScene::kPresentIcon, WorldMapScene::kHarvestIcon}));
    tapButton(map->getIconBar(), 1);
    ASSERT_TRUE(waitUntil([map] { return map->getHarvestPopUp() != nullptr; }));
    EXPECT_EQ(count("GetHarvestHistory"), 1);
    // The gold collected while loading, not the nothing the second call found; paid once.
    EXPECT_EQ(map->getHarvestGold(), 30);
    EXPECT_EQ(map->getGoldNow(), coins);
    EXPECT_EQ(map->getGoldBefore(), coins - 30);
    EXPECT_EQ(info()["coin"].asInt(), coins);
    EXPECT_EQ(uitest::UiTest::textOf(map->getHarvestPopUp()->getFrame(), PartBMFont, 0), "30");
}

TEST_F(WorldMapSceneTest, WithNoHarvestReadyTheNextCheckGoesOutFiveSecondsAfterTheAnswer) {
    account([](loopback::Account& a) { a.worldPlants.clear(); });
    WorldMapScene* map = enter();
    ASSERT_NE(map, nullptr);
    const double entered = driver().getTime();
    // The first check is read 1.5 s on (a second later for each poll that finds it still out), then
    // 5 s pass before the next one.
    const auto secondCheck = [this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return count("CheckHarvest") >= 2;
    };
    ASSERT_TRUE(driver().runUntil(secondCheck, 60 * 12, std::chrono::seconds(20))) << "no second check";
    const double waited = driver().getTime() - entered;
    EXPECT_GE(waited, 6.5) << "sent before its wait was over";
    EXPECT_LT(waited, 8.6) << "the wait was longer than 5 s";
    EXPECT_FALSE(map->getIsHarvestReady());
}

TEST_F(WorldMapSceneTest, TheTownCommandDigsTheDungeonOrOpensTheTownDetail) {
    WorldMapScene* map = enter();
    driver().step(2);
    engine::MenuItem* target = towerTarget(3);
    ASSERT_NE(target, nullptr);
    tap(target);
    CommandLayer* command = map->getCommandLayer();
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(map->getIsCommandOpen());
    ASSERT_EQ(command->getButtons().size(), 3u);
    map->onTouchTower(target);
    EXPECT_EQ(map->getCommandLayer(), command) << "one command at a time";
    driver().step(30);
    const int stage = StageManager::getInstance()->selectStage;
    PlayerManager::getInstance()->player->playerParam.stageOpenFloor[stage] = 2;
    TutorialManager::getInstance()->setIsFirstAction(StageDetailScene::kGuide,
                                                     true);  // the list's guide seen
    tapButton(command->getButtons()[0]);
    driver().step(14);

    // The floor list stands over the hidden command, on the world map itself.
    StageDetailScene* list = map->getStageDetailLayer();
    ASSERT_NE(list, nullptr) << "digging opens the floor list";
    EXPECT_EQ(currentId(), 5);
    EXPECT_FALSE(command->isVisible());

    ASSERT_EQ(list->getRowButtons().size(), 2u) << "the open floors of the tapped town's stage";

    // The list's way back brings the command back.
    tapButton(list->getHeadLine(), 0);
    driver().step(32);  // a headline return waits 0.5 s
    EXPECT_EQ(map->getStageDetailLayer(), nullptr);
    EXPECT_TRUE(command->isVisible());

    // Digging again, a floor leads to the setting screen over the hidden list.
    tapButton(command->getButtons()[0]);
    driver().step(14);
    list = map->getStageDetailLayer();
    ASSERT_NE(list, nullptr);
    tapButton(list->getRowButtons()[0]);
    driver().step(14);
    ASSERT_NE(map->getDungeonSettingLayer(), nullptr);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(currentId(), 5);
}

TEST_F(WorldMapSceneTest, TheFloorListsCloseRemovesItAndTheTownCommand) {
    WorldMapScene* map = enter();
    driver().step(2);
    engine::MenuItem* target = towerTarget(3);
    ASSERT_NE(target, nullptr);
    tap(target);
    CommandLayer* command = map->getCommandLayer();
    ASSERT_NE(command, nullptr);
    driver().step(30);
    TutorialManager::getInstance()->setIsFirstAction(StageDetailScene::kGuide,
                                                     true);  // the list's guide seen
    tapButton(command->getButtons()[0]);
    driver().step(14);
    ASSERT_NE(map->getStageDetailLayer(), nullptr);
    tapButton(map->getStageDetailLayer()->getHeadLine(), 1);
    driver().step(32);
    EXPECT_EQ(map->getStageDetailLayer(), nullptr);
    ASSERT_TRUE(waitUntil([map] { return !map->getIsCommandOpen(); }));
}

TEST_F(WorldMapSceneTest, TheTownInformationOpensTheTownDetailOfTheTappedTown) {
    WorldMapScene* map = enter();
    driver().step(2);
    tap(towerTarget(3));
    CommandLayer* command = map->getCommandLayer();
    ASSERT_NE(command, nullptr);
    driver().step(30);
    tapButton(command->getButtons()[1]);
    driver().step(3);
    EXPECT_EQ(currentId(), 31);
    EXPECT_EQ(record().townDetailIndex, 0);
}

TEST_F(WorldMapSceneTest, AnotherScreensChangeRebuildsTheWorldOnceAndClearsTheFlag) {
    WorldMapScene* map = enter();
    driver().step(2);
    ASSERT_NE(map, nullptr);
    PlayerManager::getInstance()->isWorldRefresh = true;
    driver().clearLog();
    driver().step(2);
    EXPECT_FALSE(PlayerManager::getInstance()->isWorldRefresh);
    EXPECT_EQ(logCount("PartsManager destroy"), 1);
    EXPECT_EQ(logCount("nullPartsDestroy destroy"), 1);
    driver().step(5);
    EXPECT_EQ(logCount("PartsManager destroy"), 1) << "once";
}

TEST_F(WorldMapSceneTest, TheGuardianCommandLetsTheAvatarRideAndJump) {
    account([](loopback::Account& a) {
        a.clearStage = 2;
        a.clearFloor = 4;  // three towns open
    });
    WorldMapScene* map = enter();
    driver().step(2);
    map->onTouchGuardian(nullptr);
    CommandLayer* command = map->getCommandLayer();
    ASSERT_NE(command, nullptr);
    driver().step(30);
    EXPECT_EQ(uitest::UiTest::textOf(command->getButtons()[1], PartText, 0), "巨人に乗る");
    tapButton(command->getButtons()[1]);
    ASSERT_TRUE(waitUntil([map] { return map->getRideState() == WorldMapScene::kRiding; }));
    ASSERT_TRUE(waitUntil([map] { return !map->getIsCommandOpen(); }));
    map->onTouchGuardian(nullptr);
    command = map->getCommandLayer();
    ASSERT_NE(command, nullptr);
    driver().step(30);
    EXPECT_EQ(uitest::UiTest::textOf(command->getButtons()[1], PartText, 0), "巨人から降りる");
    tapButton(command->getButtons()[0]);
    driver().step(2);
    TownJumpLayer* jump = driver().findFirst<TownJumpLayer>(current());
    ASSERT_NE(jump, nullptr);
    jump->jumpCallback(2);
    EXPECT_EQ(map->getRideState(), WorldMapScene::kJumping);
    ASSERT_TRUE(waitUntil([map] { return map->getRideState() == WorldMapScene::kOnFoot; }));
    EXPECT_EQ(map->getCurrentBlock(), 17) << "landed at town 3";
    EXPECT_TRUE(map->headerFooter->isButtonEnabled);
}

TEST_F(WorldMapSceneTest, AJumpTheGuardianRefusesWhileWalkingBackLeavesTheBarsToAFinger) {
    account([](loopback::Account& a) {
        a.clearStage = 2;
        a.clearFloor = 4;  // three towns open
    });
    WorldMapScene* map = enter();
    ASSERT_NE(map, nullptr);
    driver().step(2);
    WorldGuardian* guardian = WorldGuardianManager::getInstance()->getGuardian();
    ASSERT_NE(guardian, nullptr);
    // A scroll to the right leaves the guardian behind on the left; once the finger is up it walks back.
    slide(375, 720, 60);
    auto* target = dynamic_cast<engine::MenuItem*>(
        driver().findFirst<CustomMenu>(guardian->getSprite())->getChildren().front());
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(waitUntil([this, guardian, target] {
        return guardian->isReturning() && driver().whyUnreachable(target).empty();
    })) << "the guardian walks back into a finger's reach";

    // A firm press on it: no command (it is busy), but the town jump opens all the same.
    const engine::Vec2 at = engine::testing::Driver::centreOf(target);
    driver().press(at);
    driver().move(at, 0, 4.0f);
    driver().release(at);
    EXPECT_EQ(map->getCommandLayer(), nullptr);
    driver().step(2);
    TownJumpLayer* jump = driver().findFirst<TownJumpLayer>(current());
    ASSERT_NE(jump, nullptr);
    driver().step(20);
    ASSERT_GT(jump->getRowButtons().size(), 2u);
    ASSERT_TRUE(guardian->isReturning() || guardian->isWalking())
        << "the choice must come while the guardian is still busy";
    tapButton(jump->getRowButtons()[2]);

    // Refused: no jump, and within a second the bars take a finger again.
    driver().step(60);
    EXPECT_EQ(map->getRideState(), WorldMapScene::kOnFoot);
    EXPECT_EQ(driver().findFirst<TownJumpLayer>(current()), nullptr) << "the jump popup has gone";
    EXPECT_TRUE(map->headerFooter->isButtonEnabled);
    ASSERT_EQ(map->getIconIds().front(), WorldMapScene::kPresentIcon);
    tapButton(map->getIconBar(), 0);
    driver().step(3);
    EXPECT_EQ(currentId(), 29) << "the present box icon opens the present box";
}

TEST_F(WorldMapSceneTest, TheAvatarAndTheGuardiansRidersWearTheCellOfTheChosenCostumeAndGender) {
    MasterDataManager::getInstance()->setMasterData(
        CharacterManager::kAvatarTable,
        JsonConverter::getInstance()->loadLocalJsonDataVV("master/character_avatar.json"));
    CharacterManager::getInstance()->init();
    // The costume is an item the player holds; item 3 is of costume row 3, whose cells are 6 (male) and 7
    // (female) in the fixture.
    giveItem(uitest::kUnbuyableItem, 1);
    const struct {
        int gender;
        size_t cell;
    } cases[] = {{0, 6}, {1, 7}};
    // All four figures play the avatar's animation.
    static_assert(WorldVuzo::kAnimeId == WorldGuardian::kFigureAnimeId);
    const anime_data& data =
        AnimeManager::getInstance()->getAnimeDataList().at(static_cast<size_t>(WorldVuzo::kAnimeId));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gender);
        record().customize_user_info =
            VariantMap{{"user_gender", c.gender}, {"user_costume_id", uitest::kUnbuyableItem}};
        changeScene(19, 0);
        ASSERT_NE(enter(), nullptr);
        WorldGuardian* guardian = WorldGuardianManager::getInstance()->getGuardian();
        ASSERT_NE(guardian, nullptr);
        const AnimeSprite* figures[] = {WorldCharaManager::getInstance()->getVuzo()->getSprite(),
                                        guardian->getFigure(0), guardian->getFigure(1),
                                        guardian->getWalker()};
        for (const AnimeSprite* figure : figures) {
            ASSERT_NE(figure, nullptr);
            int checked = 0;
            for (size_t part = 0; part < data.partNames.size() && part < data.cellLists.size(); ++part) {
                if (data.cellLists[part].size() <= c.cell || data.ssceLists.size() <= part ||
                    data.ssceLists[part].empty())
                    continue;
                const ss::CellRef worn = figure->getPlayer()->getPartCell(data.partNames[part]);
                EXPECT_EQ(worn.cell, data.cellLists[part][c.cell]) << data.partNames[part];
                EXPECT_EQ(worn.map, data.ssceLists[part][0]) << "costume 3 is in the first cell map";
                ++checked;
            }
            EXPECT_GT(checked, 0) << "the figure has parts to dress";
        }
    }
}

TEST_F(WorldMapSceneTest, AVisitShowsOnlyTheWayHomeEvenBeforeTheTutorialsLastStep) {
    setInfo({{"tutorial_step", 10}});
    record().isLoginBonus = true;
    PlayerManager::getInstance()->visitUserId = 77;
    account([](loopback::Account&) {});
    // The friend's world: the server answers for an account it knows; ours stands in for the friend.
    PlayerManager::getInstance()->visitUserId = 0;
    WorldMapScene* map = nullptr;
    {
        ServerApiCalls::getInstance()->serverApi_GetUserWorld(0);
        ASSERT_TRUE(waitIdle());
        PlayerManager::getInstance()->serverDataUpdate();
        PlayerManager::getInstance()->visitUserId = 77;
        changeScene(WorldMapScene::kSceneId, 0);
        map = currentAs<WorldMapScene>();
    }
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->getIsVisitMode());
    EXPECT_EQ(map->getIconIds(), std::vector<int>{WorldMapScene::kHomeIcon});
    EXPECT_EQ(PlayerManager::getInstance()->visitUserId, 0) << "building the bar ends the visit";
    driver().step(10);
    EXPECT_EQ(popup<LoginBonusLayer>(), nullptr) << "no popups on a visit";
    EXPECT_EQ(count("CheckHarvest"), 0);
    tapButton(map->getIconBar(), 0);
    driver().step(2);
    EXPECT_EQ(currentId(), 24) << "home through the world loading scene";
}

TEST_F(WorldMapSceneTest, TheAdvertisementLocksTheOfferOnlyOnceTheRewardArrived) {
    const struct {
        const char* what;
        const char* fault;
        bool locked;
    } cases[] = {{"a failed reward", "GetAdItem:http=500,times=1", false}, {"a reward", nullptr, true}};
    fakes_.videoAds().setCanShow(1);
    for (const auto& c : cases) {
        engine::UserDefault::getInstance()->setIntegerForKey("admob_watched_time_stamp", 0);
        changeScene(19, 0);
        WorldMapScene* map = enter();
        ASSERT_EQ(map->getIconIds(), (std::vector<int>{WorldMapScene::kPresentIcon, WorldMapScene::kAdIcon}))
            << c.what;
        driver().step(30);
        tapButton(map->getIconBar(), 1);
        driver().step(2);
        DialogLayer* check = driver().findFirst<DialogLayer>(current()->getUiLayer());
        ASSERT_NE(check, nullptr) << c.what;
        driver().step(40);
        if (c.fault) fault(c.fault);
        // Watching: the video session reports the video watched to its end a frame later.
        tapButton(check->getButtons()[1]);
        ASSERT_TRUE(waitUntil([this] { return count("GetAdItem") == 1; })) << c.what;
        ASSERT_TRUE(waitIdle()) << c.what;
        driver().step(60);
        const int now = ServerApiCalls::getInstance()->serverTime;
        EXPECT_EQ(PlayerManager::getInstance()->checkAdMobCanWatch(now), !c.locked) << c.what;
        EXPECT_EQ(count("GetAdItem"), 1) << c.what;
        server_->clearRequests();
    }
}

TEST_F(WorldMapSceneTest, TheVideoCallbackGoesWithTheScene) {
    fakes_.videoAds().setCanShow(1);
    fakes_.videoAds().answers().push({600, "rewardedVideo", false});
    WorldMapScene* map = enter();
    map->showAdCheck();
    driver().step(40);
    DialogLayer* check = driver().findFirst<DialogLayer>(current()->getUiLayer());
    ASSERT_NE(check, nullptr);
    tapButton(check->getButtons()[1]);
    EXPECT_TRUE(static_cast<bool>(SessionUnityAds::getInstance()->completeCallback));
    changeScene(19, 0);
    driver().step(2);
    EXPECT_FALSE(static_cast<bool>(SessionUnityAds::getInstance()->completeCallback));
    driver().step(700);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(count("GetAdItem"), 0) << "no one is left to be rewarded";
}

// The tutorial's closing guide: held back below its step, shown first at it, two pages each reported as
// one step on, then the tutorial ends and the rest of the queue follows.
class WorldMapTutorialTest : public WorldMapSceneTest {
protected:
    void SetUp() override {
        WorldMapSceneTest::SetUp();
        MasterDataManager::getInstance()->setMasterData(
            TutorialManager::kNaviTable,
            JsonConverter::getInstance()->loadLocalJsonDataVV("master/navi_text.json"));
        TutorialManager::getInstance()->init();
        record().isLoginBonus = true;
        record().totalLoginBonus = VariantMap{{"item_id", uitest::kStaminaDrink}};
    }
    void TearDown() override {
        WorldMapSceneTest::TearDown();
        MasterDataManager::getInstance()->init();
    }
    static std::string guideLine(const FirstActionLayer* guide) {
        return engine::testing::Driver::textOf(guide->getLayout()->getWidget(PartText, 0));
    }
    std::vector<int> reportedSteps() const {
        std::vector<int> steps;
        for (const auto& r : server_->requests()) {
            if (r.command != "SendTutorial") continue;
            const VariantMap body = JsonConverter::getInstance()->convertToValueMap(r.json.c_str());
            steps.push_back(
                engine::valueOf(engine::valueOf(body, "data").asVariantMap(), "tutorial_step").asInt());
        }
        return steps;
    }
};

TEST_F(WorldMapTutorialTest, BelowItsStepTheRunningTutorialHoldsTheWholeQueue) {
    for (int step : {9, 11}) {
        SCOPED_TRACE(step);
        TutorialManager::getInstance()->setStep(step);
        WorldMapScene* map = enter();
        ASSERT_NE(map, nullptr);
        EXPECT_FALSE(map->getPopupQueue()[0]) << "the closing guide belongs to step 12";
        driver().step(60);
        EXPECT_EQ(popup<LoginBonusLayer>(), nullptr);
        EXPECT_EQ(map->getFirstActionLayer(), nullptr);
        EXPECT_FALSE(map->getIsPopupOpen());
        changeScene(1, 0);
    }
    // Once the tutorial has ended (a later login) nothing holds the queue at any step.
    TutorialManager::getInstance()->setStep(11);
    TutorialManager::getInstance()->endTutorial();
    enter();
    driver().step(10);
    EXPECT_NE(popup<LoginBonusLayer>(), nullptr);
}

TEST_F(WorldMapTutorialTest, AtStepTwelveTheClosingGuideComesFirstAndItsTwoTapsEndTheTutorial) {
    TutorialManager::getInstance()->setStep(12);
    account([](loopback::Account& a) { a.tutorialStep = 12; });  // the server's step is the player's
    WorldMapScene* map = enter();
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->getPopupQueue()[0]);
    driver().step(2);
    FirstActionLayer* guide = map->getFirstActionLayer();
    ASSERT_NE(guide, nullptr);
    engine::RefPtr<FirstActionLayer> keep(guide);
    EXPECT_TRUE(driver().hasLogLine("-- showFIrstAction --"));
    EXPECT_EQ(popup<LoginBonusLayer>(), nullptr) << "the bonus waits behind the guide";
    driver().step(40);
    EXPECT_EQ(guideLine(guide), "町では どうぶつと しょくぶつが そだつよ");

    tapButton(guide->getLayout());
    EXPECT_EQ(TutorialManager::getInstance()->getStep(), 13);
    EXPECT_EQ(guideLine(guide), "ダンジョンで なかまを ふやそう") << "the second page in the same guide";
    EXPECT_NE(guide->getParent(), nullptr);
    driver().step(10);
    tapButton(guide->getLayout());
    EXPECT_EQ(TutorialManager::getInstance()->getStep(), 14);
    EXPECT_TRUE(TutorialManager::getInstance()->getIsTutorial()) << "until the guide has gone";
    // A tap while the guide closes steps nothing on.
    driver().step(2);
    ASSERT_NE(guide->getParent(), nullptr);
    tapButton(guide->getLayout());
    EXPECT_EQ(TutorialManager::getInstance()->getStep(), 14);

    ASSERT_TRUE(waitUntil([guide] { return guide->getParent() == nullptr; }));
    EXPECT_FALSE(TutorialManager::getInstance()->getIsTutorial());
    EXPECT_TRUE(TutorialManager::getInstance()->getFirstAction(13)) << "the mail box's guide counts as seen";
    ASSERT_TRUE(waitUntil([this] { return popup<LoginBonusLayer>() != nullptr; }))
        << "then the rest of the queue";
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(reportedSteps(), (std::vector<int>{13, 14}));
    EXPECT_EQ(count("SetWordTutorial"), 1);
    int stored = 0;
    account([&stored](loopback::Account& a) { stored = a.tutorialStep; });
    EXPECT_EQ(stored, 14);
}

}  // namespace
}  // namespace worldtest
