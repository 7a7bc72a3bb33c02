#pragma once
// A built test floor with the run's avatar on it: the Box2D world, the avatar set up for a run (its body
// made after the floor's), the move tables installed, and frame() running one frame in the run's order
// (the engine's actions, the world step, the character manager, the map maker).
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dungeon/GameManager.h"
#include "dungeon/avatar/CharacterManager.h"
#include "dungeon/map/MapChip.h"
#include "dungeon/map/MapFilter.h"
#include "dungeon/support/FloorPackage.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Driver.h"
#include "startup/TutorialManager.h"
#include "support/LogCapture.h"

namespace avatartest {

using namespace floortest;

// Gids of the avatar floors beyond the standard tiles.
constexpr int kRoad = 1;
constexpr int kBlock = 2;
constexpr int kTreasure = 5;
constexpr int kFalling = 10;
constexpr int kGoal = 11;
constexpr int kRock = 18;
constexpr int kMine = 19;
constexpr int kFountain = 27;

inline std::map<int, Record> avatarTiles() {
    std::map<int, Record> tiles = standardTiles();
    tiles[kFountain] = {
        {"id", "3"}, {"tileType", "0"}, {"isPass", "1"}, {"mytime", "3.5"}, {"fileName", "fountain"}};
    return tiles;
}

// Row 0 as given (road by default) over ground rows.
inline std::vector<int> topRow(const std::vector<int>& row0 = filled(1, kRoad), int groundRows = 4) {
    std::vector<int> gids = row0;
    const std::vector<int> rest = filled(groundRows, kBlock);
    gids.insert(gids.end(), rest.begin(), rest.end());
    return gids;
}

// The centre of a cell on the map layer.
inline engine::Vec2 centre(int column, int row) {
    return engine::Vec2(106.0f * column + 59, 976.0f - 106.0f * row);
}

// Move tables: every step kind walks one cell its way in `seconds` at the normal pace (twice that slow,
// half fast); animation types name the kind's pose (1 right, 11 left, 35 down, 37 up).
inline VariantList moveTables(int which, float seconds) {
    auto animOf = [](int kind) {
        if (kind <= 4 || kind == 16) return 1;
        if (kind <= 9 || kind == 17) return 11;
        if (kind <= 11) return 35;
        return 37;
    };
    VariantList rows;
    if (which == CharacterManager::kMoveSpeedTable) {
        for (int anim = 0; anim < 40; ++anim) {
            int x = 0, y = 0;
            if (anim == 1) x = 106;
            if (anim == 11) x = -106;
            if (anim == 35) y = -106;
            if (anim == 37) y = 106;
            rows.emplace_back(VariantMap{{"x", Variant(x)},
                                         {"y", Variant(y)},
                                         {"normal", Variant(seconds)},
                                         {"slow", Variant(seconds * 2)},
                                         {"fast", Variant(seconds / 2)}});
        }
        return rows;
    }
    for (int kind = 0; kind <= 17; ++kind) {
        const int value = which == CharacterManager::kAnimationTypeTable ? animOf(kind) : 1;
        VariantMap row;
        for (const char* column : {"start", "accel", "dash", "stop", "quick_stop"})
            row[column] = Variant(value);
        rows.emplace_back(row);
    }
    return rows;
}

class AvatarTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = engine::Scene::create();
        mapLayer = engine::Layer::create();
        uiLayer = engine::Layer::create();
        scene->addChild(mapLayer);
        scene->addChild(uiLayer);
        driver.runScene(scene);
        driver.step();
        GameManager::getInstance()->resetForTesting();
        TutorialManager::getInstance()->init();
    }
    void TearDown() override {
        // The avatar leaves the layer and the world before they go.
        characters()->avatar->removeFromParent();
        characters()->resetForTesting();
        MapMaker::getInstance()->resetForTesting();
        GameManager::getInstance()->resetForTesting();
        TutorialManager::getInstance()->init();
    }

    static CharacterManager* characters() { return CharacterManager::getInstance(); }
    static AnimeCharacter* avatar() { return CharacterManager::getInstance()->avatar; }
    static Weapon* weapon() { return avatar()->getWeapon(); }

    // Builds `gids` (7 per row) and sets the avatar up for a run on it with `life`, standing at
    // (column, row) once it has landed.
    MapMaker* floor(const std::vector<int>& gids, int column, int row, int life = 10,
                    float stepSeconds = 0.2f) {
        engine::FileUtils::getInstance()->addSearchPath(TARVESSA_ASSETS_DIR);
        FloorPackage::useAnimations();
        EffectManager::getInstance()->init(mapLayer, uiLayer, 0.0f);
        for (int table : {CharacterManager::kMoveSpeedTable, CharacterManager::kAnimationTypeTable,
                          CharacterManager::kActionTypeTable})
            FloorPackage::setMaster(table, moveTables(table, stepSeconds));
        world = std::make_unique<b2World>(b2Vec2(0, -9.8f));
        const int rows = static_cast<int>(gids.size() / 7);
        package.writeFloor("avatar", floorTmx(rows, gids, {}, avatarTiles()));
        maker = FloorPackage::build("avatar", world.get());
        maker->parentAdd(mapLayer);
        characters()->init();
        characters()->gameInit(world.get());
        characters()->initStartPickel(life);
        characters()->parentAdd(mapLayer);
        stand(column, row);
        frame(20);
        log.clear();
        return maker;
    }
    // Puts the avatar on a cell as a walk's end does.
    void stand(int column, int row) {
        const engine::Vec2 p = centre(column, row) - engine::Vec2(0, 3);
        avatar()->setPosition(p);
        avatar()->getBody()->SetTransform(b2Vec2(p.x / 32, p.y / 32), 0);
        avatar()->getBody()->SetAwake(true);
        avatar()->column = column;
        avatar()->row = row;
        avatar()->cellIndex = row * 7 + column;
    }
    void frame(int count = 1) {
        for (int i = 0; i < count; ++i) {
            Kob_SoundManager::ResetSoundEffectsNum();
            driver.step();
            world->Step(1.0f / 60, 8, 1);
            characters()->update(1.0f / 60);
            maker->update(mapLayer, 1.0f / 60);
        }
    }
    // Frames until the condition holds (at most `limit`); the frames it took.
    int frameUntil(const std::function<bool()>& condition, int limit = 600) {
        for (int i = 1; i <= limit; ++i) {
            frame();
            if (condition()) return i;
        }
        ADD_FAILURE() << "the condition did not come within " << limit << " frames";
        return limit;
    }
    // A tap on a cell as the run hands it on: the map's touch resolution, then the avatar's action.
    bool tap(int column, int row) {
        maker->mapTouchedProc(centre(column, row));
        return characters()->characterAction();
    }
    bool busy() const {
        return avatar()->isMoving || avatar()->isDigPending || avatar()->isRecovering ||
               maker->isTouchProcessing;
    }
    MapChip* chip(int n) const { return maker->mapChips[n]; }

    FloorPackage package;
    engine::testing::Driver driver;
    engine::Scene* scene = nullptr;
    engine::Layer* mapLayer = nullptr;
    engine::Layer* uiLayer = nullptr;
    std::unique_ptr<b2World> world;
    MapMaker* maker = nullptr;
    LogCapture log;
};

}  // namespace avatartest
