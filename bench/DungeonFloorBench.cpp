// The dungeon floor: building the largest fixture floor from its tile map and stage tables (design
// layer, random, maze and pattern regions, items, rarities, secret blocks, filters, touch range, path
// finder), one path search per tap on it, as a tap inside the touch range asks for, and its frame
// update with 100 pending hits.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "Util/JsonConverter.h"
#include "data/MasterDataManager.h"
#include "data/StageManager.h"
#include "dungeon/map/MapChip.h"
#include "dungeon/map/MapFilter.h"
#include "dungeon/map/MapMaker.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "engine/system/FileUtils.h"

namespace {

// The largest floor the generators fill (88 rows: random, maze and pattern regions); stage 11's last
// floor is deeper (92 rows) but has no stage tables and builds from its design layer alone.
constexpr const char* kLargestFloor = "stage02_05";
constexpr int kStage = 2;
constexpr int kFloor = 4;

engine::VariantList masterTable(const std::string& name) {
    return JsonConverter::getInstance()->loadLocalJsonDataVV("master/" + name + ".json");
}

void installFixture() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::setLogQuiet(true);
    engine::FileUtils::getInstance()->setPackageRoot(std::string(TARVESSA_SOURCE_DIR) + "/assets");
    MasterDataManager* master = MasterDataManager::getInstance();
    master->init();
    const std::pair<int, const char*> tables[] = {
        {9, "map_chip_detail"}, {10, "rare"},         {20, "secret_block"},   {21, "secret_block_type"},
        {22, "dungeon_mana"},   {23, "dungeon_gold"}, {24, "dungeon_monster"}};
    for (const auto& [number, name] : tables) master->setMasterData(number, masterTable(name));
    for (size_t i = 0; i < master->masterDungeonDataNames.size(); ++i)
        master->setMasterDungeonData(static_cast<int>(i), masterTable(master->masterDungeonDataNames[i]));
    StageManager::getInstance()->selectStage = kStage;
    StageManager::getInstance()->selectFloor = kFloor;
}

MapMaker* buildLargest(uint64_t seed) {
    engine::Random::seedForTests(seed);
    MapMaker* maker = MapMaker::getInstance();
    maker->init(nullptr);
    maker->loadMap(kLargestFloor);
    return maker;
}

void BM_BuildLargestFloor(benchmark::State& state) {
    installFixture();
    uint64_t seed = 1;
    for (auto _ : state) {
        MapMaker* maker = buildLargest(seed++);
        benchmark::DoNotOptimize(maker->getMapSize());
        state.PauseTiming();
        MapMaker::getInstance()->resetForTesting();
        engine::AutoreleasePool::getInstance().clear();
        state.ResumeTiming();
    }
    state.counters["cells"] = static_cast<double>(buildLargest(1)->getMapSize());
    MapMaker::getInstance()->resetForTesting();
    engine::AutoreleasePool::getInstance().clear();
}
BENCHMARK(BM_BuildLargestFloor)->Unit(benchmark::kMillisecond);

// Taps inside the opening touch range (rows 0 to 10): a walk to every reachable cell of the range from
// the start, and a walk to the side of every block the range shows, cycled; and the longest search the
// floor allows.
void BM_PathSearchPerTap(benchmark::State& state) {
    installFixture();
    MapMaker* maker = buildLargest(7);
    const int startColumn = 3, startRow = 1;
    std::vector<std::pair<int, int>> walks, digs;
    for (int n = 0; n <= maker->touchRangeEnd; ++n) {
        const MapChip* chip = maker->mapChips[n];
        const std::pair<int, int> cell(chip->column, chip->row);
        if (maker->mapFilters[n]->isPass) {
            if (maker->getMapPass(startColumn, startRow, cell.first, cell.second) != "miss")
                walks.push_back(cell);
        } else if (maker->getMapPassAround(startColumn, startRow, cell.first, cell.second)[0] != "miss") {
            digs.push_back(cell);
        }
    }
    const bool around = state.range(0) == 1;
    if (state.range(0) == 2) {
        // The bound: every cell of the floor open, a walk from the top-left cell to the bottom row.
        for (int x = 0; x < 7; ++x)
            for (int y = 0; y < maker->rowCount; ++y) maker->updateMapInfo(x, y, 0);
        walks.clear();
        for (int x = 0; x < 7; ++x) walks.emplace_back(x, maker->rowCount - 1);
    }
    const std::vector<std::pair<int, int>>& targets = around ? digs : walks;
    size_t next = 0;
    size_t steps = 0;
    for (auto _ : state) {
        const auto& [x, y] = targets[next++ % targets.size()];
        if (state.range(0) == 2) {
            steps += maker->getMapPass(0, 0, x, y).size();
        } else if (around) {
            const std::vector<std::string> result = maker->getMapPassAround(startColumn, startRow, x, y);
            steps += result[1].size();
        } else {
            steps += maker->getMapPass(startColumn, startRow, x, y).size();
        }
        benchmark::DoNotOptimize(steps);
    }
    state.counters["targets"] = static_cast<double>(targets.size());
    state.counters["steps"] =
        benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kAvgIterations);
    MapMaker::getInstance()->resetForTesting();
    engine::AutoreleasePool::getInstance().clear();
}
// 0: walks to road cells, 1: walks beside blocks, 2: the whole floor open, top to bottom.
BENCHMARK(BM_PathSearchPerTap)->Arg(0)->Arg(1)->Arg(2)->ArgName("kind")->Unit(benchmark::kMicrosecond);

// MapMaker::update on the largest floor with 100 pending hits: hits that are not due yet (the update
// counts them down), and hits that all land in that update (blocks break, rewards, effect queue, fog).
void BM_MapMakerUpdate(benchmark::State& state) {
    installFixture();
    const bool landing = state.range(0) == 1;
    engine::RefPtr<engine::Node> layer = engine::Node::create();
    const auto schedule = [](MapMaker* maker, float step) {
        int scheduled = 0;
        for (int n = maker->getMapSize() - 1; n >= 0 && scheduled < 100; --n) {
            if (!maker->isDestroyBlock(n) || maker->isDeathBlock(n) || maker->checkCanopy(n)) continue;
            maker->destroyBlock(n, step, 1, 1, 0, 0);
            ++scheduled;
        }
        return scheduled;
    };
    MapMaker* maker = buildLargest(3);
    int hits = schedule(maker, 1.0e6f);
    for (auto _ : state) {
        if (landing) {
            state.PauseTiming();
            maker->resetForTesting();
            engine::AutoreleasePool::getInstance().clear();
            maker = buildLargest(3);
            hits = schedule(maker, 0.0f);
            state.ResumeTiming();
        }
        maker->update(layer.get(), 1.0f / 60);
        benchmark::DoNotOptimize(maker->destroyedChipIds.size());
    }
    state.counters["hits"] = hits;
    maker->resetForTesting();
    engine::AutoreleasePool::getInstance().clear();
}
// 0: 100 hits pending, 1: 100 hits landing.
BENCHMARK(BM_MapMakerUpdate)->Arg(0)->Arg(1)->ArgName("landing")->Unit(benchmark::kMicrosecond);

}  // namespace
