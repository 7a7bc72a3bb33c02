// Reading the master-data cache back: the fixture's 249 tables (assets/master, 248 files) written once as
// the save thread writes them, then read by the load thread's body, and by the load thread itself with
// the wait for its end flag, as the title screen does.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "Util/JsonConverter.h"
#include "data/MasterDataManager.h"
#include "engine/base/Log.h"
#include "engine/system/FileUtils.h"

namespace {

using engine::VariantMap;

// A writable folder holding the fixture's cache files, made once for the whole run.
struct FixtureCache {
    std::filesystem::path folder;

    FixtureCache() {
        engine::setLogQuiet(true);
        folder =
            std::filesystem::temp_directory_path() / ("tarvessa-master-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        engine::FileUtils::getInstance()->setWritablePath(folder.string());
        engine::FileUtils::getInstance()->setPackageRoot(std::string(TARVESSA_SOURCE_DIR) + "/assets");
        MasterDataManager* master = MasterDataManager::getInstance();
        VariantMap result;
        for (const auto* names :
             {&master->masterDataNames, &master->masterWorldDataNames, &master->masterAnimeDataNames,
              &master->masterDungeonDataNames, &master->masterEventDataNames})
            for (const std::string& name : *names)
                result[name] = JsonConverter::getInstance()->loadLocalJsonDataVV("master/" + name + ".json");
        master->init();
        master->saveMasterDataThread(std::move(result));
    }
    ~FixtureCache() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

FixtureCache& cache() {
    static FixtureCache instance;
    return instance;
}

void BM_MasterCacheLoadBody(benchmark::State& state) {
    cache();
    MasterDataManager* master = MasterDataManager::getInstance();
    for (auto _ : state) {
        master->init();
        master->loadMasterDataThread();
        benchmark::DoNotOptimize(master->masterData[11].size());
    }
    state.counters["tables"] = master->progressCount.load();
}
BENCHMARK(BM_MasterCacheLoadBody)->Unit(benchmark::kMillisecond);

void BM_MasterCacheLoadThread(benchmark::State& state) {
    cache();
    MasterDataManager* master = MasterDataManager::getInstance();
    for (auto _ : state) {
        master->init();
        master->loadMasterData();
        while (!master->isLoadEnd.load(std::memory_order_acquire))
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    state.counters["tables"] = master->progressCount.load();
}
BENCHMARK(BM_MasterCacheLoadThread)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
