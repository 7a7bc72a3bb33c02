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

#include "BusyWorld.h"
#include "anime/AnimeManager.h"
#include "engine/anim/Player.h"
#include "engine/director/Director.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"

namespace {

constexpr float kFrame = bench::BusyWorld::kFrame;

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
    bench::BusyWorld world = bench::BusyWorld::build();
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* scene = world.scene;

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

    if (state.range(0) == 1) engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
    world.tearDown();
}

}  // namespace

BENCHMARK(BM_DrawWorldMap)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
