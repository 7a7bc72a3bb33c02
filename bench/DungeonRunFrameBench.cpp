// One full dungeon frame on the largest fixture floor: the director's frame with the dungeon scene, that
// is the physics step, the run controller (background, avatar, map maker's chips, falling blocks and fog,
// ghosts, camera), the HUD and the scene's watch. The avatar is kept digging by a tap every second
// (outside the timing) for forty seconds of play, so frames with walks, swings and landing hits are in the
// mix.
#include <benchmark/benchmark.h>

#include <string>

#include "dungeon/GameManager.h"
#include "dungeon/avatar/CharacterManager.h"
#include "dungeon/guardian/GhostManager.h"
#include "dungeon/map/MapMaker.h"
#include "dungeon/run/DungeonReplay.h"
#include "engine/base/Log.h"
#include "engine/system/FileUtils.h"
#include "engine/testing/Driver.h"

namespace {

// The deepest floor the generators fill (stage 2's fifth floor, 88 rows).
constexpr int kStage = 2;
constexpr int kFloor = 4;

void BM_DungeonRunFrame(benchmark::State& state) {
    engine::setLogQuiet(true);
    engine::testing::Driver driver;
    engine::FileUtils::getInstance()->setPackageRoot(std::string(TARVESSA_SOURCE_DIR) + "/assets");
    DungeonReplay replay(kStage, kFloor, 1);
    std::string error;
    if (!replay.prepare(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    replay.begin();
    driver.step(30);
    GameManager* game = GameManager::getInstance();
    // The first touch and the count-down.
    driver.tap(engine::Vec2(377, 552));
    driver.runUntil([game] { return game->getGameState() == GameManager::StatePlaying; }, 300);
    // A pickaxe that lasts the benchmark.
    Weapon* weapon = CharacterManager::getInstance()->avatar->getWeapon();
    weapon->maxLife = weapon->life = 1'000'000;
    long frames = 0;
    for (auto _ : state) {
        if (++frames % 60 == 0) {
            state.PauseTiming();
            // The cell under the avatar, where the camera keeps it on the screen.
            const AnimeCharacter* avatar = CharacterManager::getInstance()->avatar;
            const engine::Vec2 below = avatar->getParent()->convertToWorldSpace(avatar->getPosition()) -
                                       engine::Vec2(0, MapMaker::kCellSize);
            driver.press(below);
            driver.release(below);
            state.ResumeTiming();
        }
        driver.step();
    }
    state.counters["cells"] = static_cast<double>(MapMaker::getInstance()->getMapSize());
    state.counters["state"] = game->getGameState();
    state.counters["avatar_row"] = CharacterManager::getInstance()->avatar->row;
    // The ghosts the run made (placed by the floor and spawned while the camera stood still).
    state.counters["ghosts"] = static_cast<double>(GhostManager::getInstance()->ghosts.size());
}
// 40 s of play: some forty digs down the floor, short of its goal.
BENCHMARK(BM_DungeonRunFrame)->Unit(benchmark::kMicrosecond)->Iterations(2400);

}  // namespace
