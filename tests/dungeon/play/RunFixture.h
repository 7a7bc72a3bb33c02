#pragma once
// A dungeon run on the running application: the scene-base fixture with the loopback server and a
// logged-in account, a small floor written to a throw-away package (chips, stage tables, the floor's
// start), the avatar's move tables, the fixture animations and layouts, and scene 7 as the real dungeon
// scene. Taps go to chips and buttons as a finger would.
#include <initializer_list>
#include <string>
#include <vector>

#include "Util/GameApplication.h"
#include "anime/AnimeManager.h"
#include "data/StageManager.h"
#include "dungeon/GameManager.h"
#include "dungeon/GameScene.h"
#include "dungeon/avatar/AvatarFixture.h"
#include "dungeon/guardian/GuardianManager.h"
#include "dungeon/map/MapChip.h"
#include "dungeon/map/MapMaker.h"
#include "dungeon/run/BackGroundManager.h"
#include "dungeon/run/GameHeaderFooter.h"
#include "dungeon/run/GameLayer.h"
#include "dungeon/support/FloorPackage.h"
#include "startup/TutorialManager.h"
#include "ui/support/UiTestSupport.h"

namespace runtest {

using namespace uitest;
using avatartest::kBlock;
using avatartest::kGoal;
using avatartest::kRoad;
using floortest::FloorPackage;

constexpr const char* kFloorName = "runfloor";
constexpr int kBackGroundId = 2;

// A floor file with the avatar's start at (column, row); object y is counted down from the map's top.
inline std::string floorFile(const std::vector<int>& gids, int startColumn, int startRow) {
    const int rows = static_cast<int>(gids.size() / 7);
    std::map<int, floortest::Record> tiles = avatartest::avatarTiles();
    // The goal holds the avatar up as the floor's other blocks do.
    tiles[kGoal]["physicsBody"] = "1";
    std::string tmx = floortest::floorTmx(rows, gids, {}, tiles);
    const std::string empty = "<objectgroup id=\"4\" name=\"characterPosition\"/>";
    const std::string start =
        "<objectgroup id=\"4\" name=\"characterPosition\">\n  <object id=\"9\" name=\"start\" x=\"" +
        std::to_string((7 - startColumn - 1) * 128) + "\" y=\"" + std::to_string(startRow * 128 + 64) +
        "\"/>\n </objectgroup>";
    tmx.replace(tmx.find(empty), empty.size(), start);
    return tmx;
}

class RunTest : public UiServerTest {
protected:
    void SetUp() override {
        UiServerTest::SetUp();
        // No music carried over from another test's run.
        Kob_SoundManager::StopMusic();
        FloorPackage::useAnimations();
        for (const char* suffix : {"_pattern", "_random", "_maze_block", "_maze_path", "_item", "_item_type",
                                   "_treasure_box_rare", "_animal_capsule_rare", "_plant_capsule_rare"})
            FloorPackage::setStageTable(std::string("stage1") + suffix, {});
        for (int table : {CharacterManager::kMoveSpeedTable, CharacterManager::kAnimationTypeTable,
                          CharacterManager::kActionTypeTable})
            FloorPackage::setMaster(table, avatartest::moveTables(table, 0.1f));
        FloorPackage::setMaster(BackGroundManager::kBackGroundTable,
                                floortest::rowsOf({{{"file_name", engine::Variant("b0.png")}},
                                                   {{"file_name", engine::Variant("b1.png")}},
                                                   {{"file_name", engine::Variant("b2.png")}}}));
        installStages({1, 1});
        GuardianManager::getInstance()->init();
        CharacterManager::getInstance()->init();
        TutorialManager::getInstance()->init();
        for (int id = 0; id < TutorialManager::kFirstActionCount; ++id)
            TutorialManager::getInstance()->setIsFirstAction(id, true);
        launch();
        createAccount();
        setInfo({{"tutorial_step", 20}, {"level", 1}});
        putLayer<GameScene>(7);
    }
    void TearDown() override {
        UiServerTest::TearDown();
        Kob_SoundManager::StopMusic();
        GameManager::getInstance()->resetForTesting();
        BackGroundManager::getInstance()->resetForTesting();
        TutorialManager::getInstance()->init();
        StageManager::getInstance()->init();
    }

    // One stage a count, stage i with floors[i] floors, every floor the test floor.
    static void installStages(std::initializer_list<int> floors) {
        engine::VariantList stages;
        for (int count : floors) {
            engine::VariantList files, backGrounds;
            for (int f = 0; f < count; ++f) {
                files.emplace_back(kFloorName);
                backGrounds.emplace_back(kBackGroundId);
            }
            stages.emplace_back(engine::VariantMap{{"stage_name", engine::Variant("しれんの洞窟 ")},
                                                   {"floor", engine::Variant(count)},
                                                   {"map_file_name", files},
                                                   {"dungeon_back_ground_id", backGrounds}});
        }
        FloorPackage::setMaster(StageManager::kStageTable, stages);
        StageManager::getInstance()->init();
    }

    // Writes the floor, gives the pickaxe `life` (the level table's one row) and enters the dungeon.
    void enter(const std::vector<int>& gids, int startColumn, int startRow, int life) {
        enterFloor(floorFile(gids, startColumn, startRow), life);
    }
    // The same on a floor file as it is.
    void enterFloor(const std::string& tmx, int life) {
        package.writeFloor(kFloorName, tmx);
        PlayerManager::getInstance()->levelTable =
            floortest::rowsOf({{{"lv", engine::Variant(1)}, {"life", engine::Variant(life)}}});
        changeScene(7, SceneManager::REPLACE);
        ASSERT_NE(currentAs<GameScene>(), nullptr);
        ASSERT_TRUE(game()->getIsInitEnd());
        // The avatar lands on its start.
        driver().step(20);
    }
    // The first touch and the 2 s count-down.
    void startPlay(int column = 3, int row = 0) {
        tapChip(column, row);
        ASSERT_EQ(game()->getGameState(), GameManager::StateWaiting);
        ASSERT_TRUE(driver().runUntil([] { return GameManager::getInstance()->getGameState() == 1; }, 200));
    }
    void tapChip(int column, int row, engine::testing::CallSite where = {}) {
        tap(MapMaker::getInstance()->mapChips[static_cast<size_t>(7 * row + column)], where);
    }
    bool runUntilState(int state, int frames = 1200) {
        return driver().runUntil([state] { return GameManager::getInstance()->getGameState() == state; },
                                 frames);
    }

    // The device sends the application to the background and back: the game's own handlers run.
    void background() {
        GameApplication app;
        app.applicationDidEnterBackground();
        driver().enterBackground();
        driver().enterForeground();
        app.applicationWillEnterForeground();
        driver().step();
    }

    static GameManager* game() { return GameManager::getInstance(); }
    static AnimeCharacter* avatar() { return CharacterManager::getInstance()->avatar; }
    static GameHeaderFooter* hud() { return GameManager::getInstance()->getHeaderFooter(); }
    static GameLayer* gameLayer() { return GameManager::getInstance()->getGameLayer(); }
    static Player* record() { return PlayerManager::getInstance()->player; }
    int countOf(const std::string& command) const {
        int n = 0;
        for (const auto& request : server_->requests()) n += request.command == command ? 1 : 0;
        return n;
    }
    int musicPlays() const {
        int n = 0;
        for (const auto& call : engine::AudioEngine::getInstance()->getJournal())
            n += call.op == engine::AudioEngine::Op::PLAY_MUSIC ? 1 : 0;
        return n;
    }

    FloorPackage package;
};

// Row 0 road, the goal straight below the start (3, 0), blocks under it.
inline std::vector<int> goalFloor() {
    std::vector<int> row1 = floortest::filled(1, kBlock);
    row1[3] = kGoal;
    std::vector<int> gids = floortest::filled(1, kRoad);
    gids.insert(gids.end(), row1.begin(), row1.end());
    const std::vector<int> rest = floortest::filled(4, kBlock);
    gids.insert(gids.end(), rest.begin(), rest.end());
    return gids;
}

}  // namespace runtest
