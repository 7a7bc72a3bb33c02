#pragma once
// A built test floor on a running scene for the play-time rules: the map layer holds the floor, the
// effect manager flies on the scene's layers, and frame() runs one frame as a run does (the engine's
// frame, then the map maker's update).
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <memory>
#include <string>
#include <vector>

#include "anime/AnimeEffect.h"
#include "dungeon/avatar/Character.h"
#include "dungeon/map/AnimeMapChip.h"
#include "dungeon/map/MapFilter.h"
#include "dungeon/support/FloorPackage.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/testing/Driver.h"
#include "support/LogCapture.h"

namespace rulestest {

using namespace floortest;

inline engine::Vec2 centre(int column, int row) {
    return engine::Vec2(106.0f * column + 59, 976.0f - 106.0f * row);
}

class RulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = engine::Scene::create();
        mapLayer = engine::Layer::create();
        uiLayer = engine::Layer::create();
        scene->addChild(mapLayer);
        scene->addChild(uiLayer);
        driver.runScene(scene);
        driver.step();
    }
    void TearDown() override { MapMaker::getInstance()->resetForTesting(); }

    // Builds `gids` (7 per row) as the floor "rules", attached to the map layer.
    MapMaker* floor(const std::vector<int>& gids, bool withWorld = false, bool withAnimations = false) {
        // The fixture package's sprite sheets (border and fog pieces, cracks) behind the test floor.
        engine::FileUtils::getInstance()->addSearchPath(TARVESSA_ASSETS_DIR);
        if (withAnimations) {
            FloorPackage::useAnimations();
            EffectManager::getInstance()->init(mapLayer, uiLayer, 0.0f);
        }
        if (withWorld) world = std::make_unique<b2World>(b2Vec2(0, -9.8f));
        const int rows = static_cast<int>(gids.size() / 7);
        package.writeFloor("rules", floorTmx(rows, gids, {}));
        maker = FloorPackage::build("rules", world.get());
        maker->parentAdd(mapLayer);
        log.clear();
        return maker;
    }
    void placeAvatar(int column, int row) {
        Character* avatar = CharacterManager::getInstance()->avatar;
        avatar->column = column;
        avatar->row = row;
        avatar->cellIndex = row * 7 + column;
        avatar->setPosition(centre(column, row));
    }
    void frame(int count = 1) {
        for (int i = 0; i < count; ++i) {
            Kob_SoundManager::ResetSoundEffectsNum();
            driver.step();
            if (world) world->Step(1.0f / 60, 8, 1);
            maker->update(mapLayer, 1.0f / 60);
        }
    }
    MapChip* chip(int n) const { return maker->mapChips[n]; }
    AnimeMapChip* animeChip(int n) const { return dynamic_cast<AnimeMapChip*>(maker->mapChips[n]); }
    // Pending hits as "cell@order" in scheduling order.
    std::vector<std::string> pending() const {
        std::vector<std::string> out;
        for (int n : maker->destroyedChipIds)
            out.push_back(std::to_string(n) + "@" + std::to_string(chip(n)->doomOrder));
        return out;
    }
    // A cached frame of a stand-in picture, so sprites showing it report its name.
    static void addFrame(const std::string& name) {
        engine::Texture2D* texture = engine::TextureCache::getInstance()->addImage("stand-in.png");
        engine::SpriteFrameCache::getInstance()->addSpriteFrame(
            engine::SpriteFrame::createWithTexture(texture, engine::Rect(0, 0, 64, 64)), name);
    }
    // The effects now playing on a layer, as their animation numbers.
    static std::vector<int> effectsOn(const engine::Node* layer) {
        std::vector<int> out;
        for (const engine::Node* child : layer->getChildren())
            if (const auto* effect = dynamic_cast<const AnimeEffect*>(child); effect && effect->isVisible())
                out.push_back(effect->getAnimeIndex());
        return out;
    }

    FloorPackage package;
    engine::testing::Driver driver;
    engine::Scene* scene = nullptr;
    engine::Layer* mapLayer = nullptr;
    engine::Layer* uiLayer = nullptr;
    std::unique_ptr<b2World> world;
    MapMaker* maker = nullptr;
    // After the driver, which sets the log up for its run.
    LogCapture log;
};

}  // namespace rulestest
