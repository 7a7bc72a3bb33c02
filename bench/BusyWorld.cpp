/*
 * Sets up a heavily filled world for benchmarks and takes it down again. build loads the master
 * tables, starts the data managers, runs a scene, and then lets the ground, sky, parts, avatar and
 * guardian managers attach to its layer. The plants and animals come from generated rows instead
 * of a saved player. The world managers are singletons, so two built worlds would share them; call
 * tearDown before building the next.
 */
#include "BusyWorld.h"

#include <string>
#include <utility>

#include "Util/JsonConverter.h"
#include "anime/AnimeManager.h"
#include "data/MasterDataManager.h"
#include "data/PlayerManager.h"
#include "data/StageManager.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/system/FileUtils.h"
#include "world/parts/AnimeGround.h"
#include "world/parts/WorldSkyManager.h"

namespace bench {
namespace {

// Six blocks with seven plants and the centre block with three make 6 * 7 + 3 = 45 for each town,
// which equals TownInfo::kPlantLimit. The modulo keeps the plant ids within 1 to 20: town 1, block
// 0, position 0 gives 1 + 7 % 20 = 8.
engine::VariantList fullWorldPlants() {
    engine::VariantList rows;
    for (int town = 1; town <= BusyWorld::kTowns; ++town)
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

// Three kinds of seven make 21 animals a town. The ids stay within 1 to 24 and are distinct inside
// a town: town 1 gets 2, 3 and 4.
engine::VariantList fullWorldAnimals() {
    engine::VariantList rows;
    for (int town = 1; town <= BusyWorld::kTowns; ++town)
        for (int kind = 0; kind < 3; ++kind)
            rows.push_back(
                engine::VariantMap{{"stage", town}, {"animal_id", 1 + (town + kind) % 24}, {"count", 7}});
    return rows;
}

}  // namespace

BusyWorld BusyWorld::build() {
    engine::setLogQuiet(true);
    engine::Director* director = engine::Director::getInstance();
    director->reset();
    director->setOpenGLView(engine::GLView::create("bench"));
    // Set before the tables are loaded, because their file names are relative.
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
    // Follows the table loading, since the stage table is among the master data filled above.
    StageManager::getInstance()->init();
    PlayerManager::getInstance()->init();

    BusyWorld world;
    world.scene = engine::Scene::create();
    world.layer = engine::Layer::create();
    world.scene->addChild(world.layer);
    director->runWithScene(world.scene);
    director->mainLoop(kFrame);

    world.ground = GroundManager::getInstance();
    world.ground->init(world.layer);
    WorldSkyManager::getInstance()->init(world.layer);
    world.parts = PartsManager::getInstance();
    // Takes the ground node, so the ground manager has to be initialised first.
    world.parts->init(world.ground->getGround());
    // Opens the towns before plants and animals are put into them.
    world.parts->stageOpen(kTowns);
    world.parts->putoutPlantsFromPlayerManager(fullWorldPlants());
    world.parts->putoutAnimalsFromPlayerManager(fullWorldAnimals());
    world.avatar = WorldCharaManager::getInstance();
    world.avatar->init();
    world.avatar->instant(world.layer);
    world.guardian = WorldGuardianManager::getInstance();
    world.guardian->instant(world.layer);
    world.vuzo = world.avatar->getVuzo();
    // Turns the ground by 52 blocks, seven full rounds of seven plus three. The avatar is not
    // moved by this, so its block is set to the same 52 below, and its ring slot to 52 % 7 = 3,
    // the centre block.
    for (int i = 0; i < 7 * 7 + 3; ++i) world.ground->Right();
    world.vuzo->block = 7 * 7 + 3;
    world.vuzo->ringSlot = world.vuzo->block % 7;
    return world;
}

// The world managers let go of their objects before the director is reset, and the animation
// manager goes last. The data managers are left as they are; build initialises them again.
void BusyWorld::tearDown() {
    parts->destroy();
    ground->reset();
    avatar->reset();
    guardian->reset();
    WorldSkyManager::getInstance()->reset();
    engine::Director::getInstance()->reset();
    AnimeManager::getInstance()->resetForTesting();
}

}  // namespace bench
