// One world-map frame with all 14 towns of the package open and fully planted (45 fruiting plants and 21
// animals a town), the avatar walking left: the avatar, guardian, ground, parts and sky updates in the
// world map's order, then the engine's frame (animation players, actions, visit).
#include <benchmark/benchmark.h>

#include "BusyWorld.h"
#include "anime/AnimeManager.h"
#include "engine/director/Director.h"
#include "world/parts/AnimeGround.h"
#include "world/parts/WorldSkyManager.h"

namespace {

void BM_WorldMapFrame(benchmark::State& state) {
    constexpr float kFrame = bench::BusyWorld::kFrame;
    bench::BusyWorld world = bench::BusyWorld::build();
    engine::Director* director = engine::Director::getInstance();
    GroundManager* ground = world.ground;
    PartsManager* parts = world.parts;
    WorldCharaManager* avatar = world.avatar;
    WorldGuardianManager* guardian = world.guardian;
    WorldVuzo* vuzo = world.vuzo;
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
    world.tearDown();
}

}  // namespace

BENCHMARK(BM_WorldMapFrame)->Unit(benchmark::kMicrosecond);
