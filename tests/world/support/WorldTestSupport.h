#pragma once
// What the world-part tests stand on: the fixture package under assets/ with the animation catalogue
// loaded, the master tables the parts read taken from the package's master data (with plant and animal
// tables of the tests' own where a test needs exact times), a fresh player record, and a headless driver
// running one scene with a world layer. Every world singleton the tests touch is reset afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Util/JsonConverter.h"
#include "Util/Kob_SoundManager.h"
#include "anime/AnimTestPackage.h"
#include "anime/AnimeManager.h"
#include "anime/AnimeSprite.h"
#include "data/MasterDataManager.h"
#include "data/PlayerManager.h"
#include "data/StageManager.h"
#include "engine/anim/Player.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/director/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/system/FileUtils.h"
#include "engine/system/UserDefault.h"
#include "engine/system/support/TemporaryFolder.h"
#include "engine/testing/Driver.h"
#include "world/parts/AnimeGround.h"
#include "world/parts/GroundManager.h"
#include "world/parts/PartsManager.h"
#include "world/parts/WorldCharaManager.h"
#include "world/parts/WorldGuardianManager.h"
#include "world/parts/WorldSkyManager.h"

namespace worldtest {

using engine::valueOf;
using engine::Variant;
using engine::VariantList;
using engine::VariantMap;

constexpr float kFrame = 1.0f / 60.0f;

// Master table number and package file of each table the parts read.
struct MasterFile {
    int table;
    const char* file;
};
inline constexpr MasterFile kMasterFiles[] = {
    {AnimeGround::kNullPartsTable, "master/null_parts.json"},
    {PartsManager::kPlantTable, "master/plant_data.json"},
    {PartsManager::kAnimalTable, "master/animal_data.json"},
    {PartsManager::kBushTable, "master/master_bush.json"},
    {StageManager::kStageTable, "master/stage_detail.json"},
};

inline VariantList intList(const std::vector<int>& values) {
    VariantList list;
    for (int v : values) list.emplace_back(v);
    return list;
}

// Effect ids of the audio journal, in play order.
inline int playCount(int effect) {
    int n = 0;
    const std::string path = Kob_SoundManager::getEffectPath(effect);
    for (const auto& call : engine::AudioEngine::getInstance()->getJournal())
        n += call.op == engine::AudioEngine::Op::PLAY_EFFECT && call.path == path ? 1 : 0;
    return n;
}

inline void resetWorldSingletons() {
    PartsManager* parts = PartsManager::getInstance();
    parts->destroy();
    parts->init(nullptr);
    parts->destroy();
    parts->towerTapCallback = nullptr;
    parts->_worldBlock = 0;
    GroundManager::getInstance()->reset();
    WorldCharaManager::getInstance()->reset();
    WorldGuardianManager::getInstance()->reset();
    WorldSkyManager::getInstance()->reset();
}

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogQuiet(true);
        engine::UserDefault::destroyInstance();
        engine::FileUtils::getInstance()->setWritablePath(folder_.path());
        engine::Random::seedForTests(11);
        AnimeManager::getInstance()->init();
        MasterDataManager* master = MasterDataManager::getInstance();
        master->init();
        for (const MasterFile& m : kMasterFiles)
            master->setMasterData(m.table, JsonConverter::getInstance()->loadLocalJsonDataVV(m.file));
        StageManager::getInstance()->init();
        PlayerManager::getInstance()->init();
        resetWorldSingletons();
        scene_ = engine::Scene::create();
        world_ = engine::Layer::create();
        scene_->addChild(world_);
        driver_.runScene(scene_);
        driver_.step();
        visible_ = engine::Director::getInstance()->getVisibleSize();
    }

    void TearDown() override {
        resetWorldSingletons();
        engine::UserDefault::destroyInstance();
    }

    static Player::PlayerParam& record() { return PlayerManager::getInstance()->player->playerParam; }
    // Town n counts as cleared (its floors all cleared) or not.
    static void setCleared(int town, bool cleared) {
        auto& floors = record().stageClearFloor;
        if (static_cast<size_t>(town) >= floors.size()) floors.resize(static_cast<size_t>(town) + 1, 0);
        floors[static_cast<size_t>(town)] = cleared ? 10 : 0;
    }
    // Replaces one master table row (others stay).
    static void setMasterRow(int table, int row, const VariantMap& values) {
        VariantList rows = MasterDataManager::getInstance()->getMasterTable(table);
        if (rows.size() <= static_cast<size_t>(row))
            rows.resize(static_cast<size_t>(row) + 1, Variant(VariantMap{}));
        VariantMap& r = rows[static_cast<size_t>(row)].asVariantMap();
        for (const auto& [key, value] : values) r[key] = value;
        MasterDataManager::getInstance()->setMasterData(table, std::move(rows));
    }

    // The ground ring in the world layer and an opened model with `towns` towns, as the scene builds it.
    PartsManager* buildParts(int towns) {
        GroundManager::getInstance()->init(world_);
        PartsManager* parts = PartsManager::getInstance();
        parts->init(GroundManager::getInstance()->getGround());
        parts->stageOpen(towns);
        return parts;
    }
    static VariantMap plantRow(int town, int block, int position, int plantId, int growth = 0, int next = 0,
                               const std::vector<int>& fruit = {}) {
        return VariantMap{{"stage", town},          {"block_no", block}, {"position", position},
                          {"plant_id", plantId},    {"growth", growth},  {"next", next},
                          {"fruit", intList(fruit)}};
    }
    static VariantMap animalRow(int town, int animalId, int count) {
        return VariantMap{{"stage", town}, {"animal_id", animalId}, {"count", count}};
    }

    // Nodes of that type below the world layer, with their tags (the world block for a part).
    std::vector<int> tagsOf(const std::string& type) const {
        std::vector<int> tags;
        for (engine::Node* node : driver_.findAllByType(type, world_)) tags.push_back(node->getTag());
        std::sort(tags.begin(), tags.end());
        return tags;
    }

    testsupport::TemporaryFolder folder_;
    animtest::AssetsPackage package_;
    engine::testing::Driver driver_;
    engine::Scene* scene_ = nullptr;
    engine::Layer* world_ = nullptr;
    engine::Size visible_;
};

}  // namespace worldtest
