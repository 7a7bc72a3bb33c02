#pragma once
// What the result and game-over tests stand on: the dungeon entry fixture (loopback server with the
// fixture master data and a logged-in account, stage 1 selected) with the rarity and plant tables, the
// result and game-over scenes behind their scene ids, and a finished run reported to the server as the
// run controller reports it (the quest result after a victory, the give-up after a defeat).
#include "anime/AnimeSprite.h"
#include "data/PlantManager.h"
#include "dungeon/GameOverScene.h"
#include "dungeon/GameResultScene.h"
#include "dungeon/entry/EntryTestSupport.h"
#include "dungeon/results/GetLayer.h"
#include "dungeon/results/LevelUpLayer.h"
#include "engine/ui/Text.h"
#include "social/FriendRequestLayer.h"
#include "startup/FirstActionLayer.h"

namespace resulttest {

using namespace entrytest;

constexpr int kResultScene = 8;
constexpr int kGameOverScene = 9;
constexpr int kTutorialScene = 4;
constexpr int kWorldLoadScene = 24;

// What the run left in the player record.
struct RunRecord {
    int floor = 0;
    int progress = 100;
    int gold = 0;
    std::vector<int32_t> animals;
    std::vector<int32_t> plants;
    std::vector<int32_t> treasure;
};

class ResultTest : public EntryTest {
protected:
    void SetUp() override {
        EntryTest::SetUp();
        MasterDataManager* master = MasterDataManager::getInstance();
        master->setMasterData(GameResultScene::kRareTable, fixtureTable("rare"));
        master->setMasterData(PlantManager::kPlantTable, fixtureTable("plant_data"));
        PlantManager::getInstance()->init();
        putLayer<GameResultScene>(kResultScene);
        putLayer<GameOverScene>(kGameOverScene);
        TutorialManager::getInstance()->setStep(20);
        mine([](loopback::Account& a) {
            a.level = 1;
            a.experience = 0;
            a.coin = 500;
        });
    }

    // The run's values in the record, as the dungeon leaves them.
    static void leave(const RunRecord& run) {
        StageManager::getInstance()->selectFloor = run.floor;
        Player* p = record();
        p->gameProgress = run.progress;
        p->gameGold = run.gold;
        p->animalCapsuleRares = run.animals;
        p->plantCapsuleRares = run.plants;
        p->treasureBoxRares = run.treasure;
    }

    // A won run of a started quest: the quest result is sent and the dungeon is replaced by the result
    // screen.
    GameResultScene* win(const RunRecord& run) {
        leave(run);
        underWay(run.floor);
        record()->gameResultType = 0;
        leaveResult();
        StageManager::getInstance()->clear();
        changeScene(kResultScene, 0);
        return currentAs<GameResultScene>();
    }

    // The server's quest of the stage under way, as the dungeon setting's start leaves it: a run's result
    // or give-up is paid only for a started quest.
    void underWay(int floor) {
        mine([floor](loopback::Account& a) {
            a.questStage = kStage;
            a.questFloor = floor;
        });
    }

    // A result screen still up from an earlier run gives way, so the next change makes a new one.
    void leaveResult() {
        if (currentId() == kResultScene) changeScene(kWorldLoadScene, 0);
    }

    // A lost run given up: the give-up is sent and the game-over screen shows.
    GameOverScene* giveUp(const RunRecord& run) {
        leave(run);
        underWay(0);
        leaveResult();
        StageManager::getInstance()->sendGiveUpForServer();
        changeScene(kGameOverScene, 0);
        return currentAs<GameOverScene>();
    }

    // Until the screen has set itself up and its flow animation holds for the first time.
    bool waitForHold(GameResultScene* result, int holds = 1) {
        return result && waitUntil([result, holds] { return result->getHoldCount() >= holds; });
    }
    bool waitForCounters(GameResultScene* result) {
        return waitUntil([result] { return result->getIsExpDone() && result->getIsGaugeDone(); });
    }

    static std::string bmText(const BaseUI* ui, int i) { return textOf(ui, PartBMFont, i); }
    static std::string text(const BaseUI* ui, int i) { return textOf(ui, PartText, i); }
    static std::string buttonLabel(const GameResultScene* result) {
        return text(result->getButtonScreen(), 0);
    }
    void tapResultButton(GameResultScene* result, engine::testing::CallSite where = {}) {
        tapButton(result->getButtonScreen(), 0, where);
    }
};

}  // namespace resulttest
