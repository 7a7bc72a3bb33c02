// One world-map frame with all 14 towns of the package open and fully planted (45 fruiting plants and 21
// animals a town), the avatar walking left: the avatar, guardian, ground, parts and sky updates in the
// world map's order, then the engine's frame (animation players, actions, visit).
#include <benchmark/benchmark.h>

#include "Util/JsonConverter.h"
#include "anime/AnimeManager.h"
#include "data/MasterDataManager.h"
#include "data/PlayerManager.h"
#include "data/StageManager.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/system/FileUtils.h"
#include "world/parts/AnimeGround.h"
#include "world/parts/GroundManager.h"
#include "world/parts/PartsManager.h"
#include "world/parts/WorldCharaManager.h"
#include "world/parts/WorldGuardianManager.h"
#include "world/parts/WorldSkyManager.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kTowns = 14;

engine::VariantList fullWorldPlants() {
    engine::VariantList rows;
    for (int town = 1; town <= kTowns; ++town)
        for (int k = 0; k < 7; ++k)
            for (int p = 0; p < (k == 3 ? 3 : 7); ++p)
                rows.push_back(engine::VariantMap{{"stage", town},
                                                  {"block_no", k},
                                                  {"position", p},
                                                  {"plant_id", 1 + (town * 7 + k + p) % 20},
                                                  {"growth", 3},
                                                  {"next", 0},
                                                  {"fruit", engine::VariantList{1, 2, 3, 4}}});
    return rows;
}

engine::VariantList fullWorldAnimals() {
    engine::VariantList rows;
    for (int town = 1; town <= kTowns; ++town)
        for (int kind = 0; kind < 3; ++kind)
            rows.push_back(
                engine::VariantMap{{"stage", town}, {"animal_id", 1 + (town + kind) % 24}, {"count", 7}});
    return rows;
}

void BM_WorldMapFrame(benchmark::State& state) {
    engine::setLogQuiet(true);
    engine::Director* director = engine::Director::getInstance();
    director->reset();
    director->setOpenGLView(engine::GLView::create("bench"));
    engine::FileUtils::getInstance()->setPackageRoot(std::string(TARVESSA_SOURCE_DIR) + "/assets");
    AnimeManager::getInstance()->init();
    MasterDataManager* master = MasterDataManager::getInstance();
    master->init();
    const std::pair<int, const char*> tables[] = {{AnimeGround::kNullPartsTable, "master/null_parts.json"},
                                                  {PartsManager::kPlantTable, "master/plant_data.json"},
                                                  {PartsManager::kAnimalTable, "master/animal_data.json"},
                                                  {PartsManager::kBushTable, "master/master_bush.json"},
                                                  {StageManager::kStageTable, "master/stage_detail.json"}};
    for (const auto& [table, file] : tables)
        master->setMasterData(table, JsonConverter::getInstance()->loadLocalJsonDataVV(file));
    StageManager::getInstance()->init();
    PlayerManager::getInstance()->init();

    engine::Scene* scene = engine::Scene::create();
    engine::Layer* world = engine::Layer::create();
    scene->addChild(world);
    director->runWithScene(scene);
    director->mainLoop(kFrame);

    GroundManager* ground = GroundManager::getInstance();
    ground->init(world);
    WorldSkyManager::getInstance()->init(world);
    PartsManager* parts = PartsManager::getInstance();
    parts->init(ground->getGround());
    parts->stageOpen(kTowns);
    parts->putoutPlantsFromPlayerManager(fullWorldPlants());
    parts->putoutAnimalsFromPlayerManager(fullWorldAnimals());
    WorldCharaManager* avatar = WorldCharaManager::getInstance();
    avatar->init();
    avatar->instant(world);
    WorldGuardianManager* guardian = WorldGuardianManager::getInstance();
    guardian->instant(world);
    WorldVuzo* vuzo = avatar->getVuzo();
    for (int i = 0; i < 7 * 7 + 3; ++i) ground->Right();
    vuzo->block = 7 * 7 + 3;
    vuzo->ringSlot = vuzo->block % 7;
    int block = vuzo->block;

    for (auto _ : state) {
        WorldGuardian* g = guardian->getGuardian();
        avatar->update(kFrame, g->getCarryingFlag());
        guardian->update(kFrame, vuzo->getViewRect());
        ground->update(kFrame, g->getCarryingFlag(), block);
        parts->update(kFrame, block, g->getGuardianRect());
        WorldSkyManager::getInstance()->update(kFrame, parts->getBushRate(block));
        AnimeGround* ring = ground->getGround();
        block = avatar->moveToGroundLeft(ring->getBlockMarkPosition(ring->getBlockOrder(vuzo->ringSlot)),
                                         parts->_worldBlock);
        guardian->moveToGroundLeft();
        ground->moveToGroundLeft();
        director->mainLoop(kFrame);
    }
    state.counters["sprites"] = static_cast<double>(AnimeManager::getInstance()->getSpriteList().size());

    parts->destroy();
    ground->reset();
    avatar->reset();
    guardian->reset();
    WorldSkyManager::getInstance()->reset();
    director->reset();
    AnimeManager::getInstance()->resetForTesting();
}

}  // namespace

BENCHMARK(BM_WorldMapFrame)->Unit(benchmark::kMicrosecond);
