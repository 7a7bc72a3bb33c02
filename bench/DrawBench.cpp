// Drawing the busiest world screen: the world map with all 14 towns of the package open and fully planted
// (45 fruiting plants and 21 animals a town, as BM_WorldMapFrame builds it), walked to the middle of the
// ring, drawn by the software renderer into a 750 x 1334 picture. The game's frame does not draw; this
// is what a picture of the screen costs (a capture, a road's picture, a screen check).
//   /0  the package as it is (it ships few pictures, so most parts draw nothing);
//   /1  every cell an animation part shows given a 64 x 64 picture, as on a device where all are drawn.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

#include "Util/JsonConverter.h"
#include "anime/AnimeManager.h"
#include "data/MasterDataManager.h"
#include "data/PlayerManager.h"
#include "data/StageManager.h"
#include "engine/anim/Player.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"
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

engine::VariantList drawnWorldPlants() {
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

engine::VariantList drawnWorldAnimals() {
    engine::VariantList rows;
    for (int town = 1; town <= kTowns; ++town)
        for (int kind = 0; kind < 3; ++kind)
            rows.push_back(
                engine::VariantMap{{"stage", town}, {"animal_id", 1 + (town + kind) % 24}, {"count", 7}});
    return rows;
}

// Gives every cell the players under `root` show a sprite frame of one 64 x 64 picture.
void pictureEveryCell(engine::Node* root) {
    static const std::string path = [] {
        engine::render::Image image;
        image.width = image.height = 64;
        for (int i = 0; i < 64 * 64; ++i) image.rgba.insert(image.rgba.end(), {200, 120, 40, 255});
        std::string file = "/tmp/tarvessa-bench-cell.png";
        image.writePng(file);
        return file;
    }();
    engine::Texture2D* texture = engine::TextureCache::getInstance()->addImage(path);
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    std::function<void(engine::Node*)> walk = [&](engine::Node* node) {
        if (auto* player = dynamic_cast<ss::Player*>(node)) {
            for (int i = 0; i < player->getPartCount(); ++i) {
                const ss::CellRef cell = player->getPartCell(player->getPartName(i));
                if (!cell.empty() && !frames->getSpriteFrameByName(cell.cell)) {
                    frames->addSpriteFrame(engine::SpriteFrame::createWithTexture(texture, {0, 0, 64, 64}),
                                           cell.cell);
                }
            }
        }
        for (engine::Node* child : node->getChildren()) walk(child);
    };
    walk(root);
}

void BM_DrawWorldMap(benchmark::State& state) {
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
    parts->putoutPlantsFromPlayerManager(drawnWorldPlants());
    parts->putoutAnimalsFromPlayerManager(drawnWorldAnimals());
    WorldCharaManager* avatar = WorldCharaManager::getInstance();
    avatar->init();
    avatar->instant(world);
    WorldGuardianManager* guardian = WorldGuardianManager::getInstance();
    guardian->instant(world);
    WorldVuzo* vuzo = avatar->getVuzo();
    for (int i = 0; i < 7 * 7 + 3; ++i) ground->Right();
    vuzo->block = 7 * 7 + 3;
    vuzo->ringSlot = vuzo->block % 7;

    // A few frames so the players have posed their parts.
    for (int i = 0; i < 5; ++i) director->mainLoop(kFrame);
    if (state.range(0) == 1) pictureEveryCell(scene);

    size_t drawn = 0;
    for (auto _ : state) {
        std::vector<engine::render::DrawnBounds> bounds;
        engine::render::RenderOptions options;
        options.bounds = &bounds;
        engine::render::Image image = engine::render::Renderer::renderScene(options);
        benchmark::DoNotOptimize(image.rgba.data());
        drawn = bounds.size();
    }
    state.counters["drawn_nodes"] = static_cast<double>(drawn);
    std::function<size_t(const engine::Node*)> count = [&](const engine::Node* node) {
        size_t n = 1;
        for (const engine::Node* child : node->getChildren()) n += count(child);
        return n;
    };
    state.counters["nodes"] = static_cast<double>(count(scene));
    state.counters["sprites"] = static_cast<double>(AnimeManager::getInstance()->getSpriteList().size());

    parts->destroy();
    ground->reset();
    avatar->reset();
    guardian->reset();
    WorldSkyManager::getInstance()->reset();
    if (state.range(0) == 1) engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
    director->reset();
    AnimeManager::getInstance()->resetForTesting();
}

}  // namespace

BENCHMARK(BM_DrawWorldMap)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
