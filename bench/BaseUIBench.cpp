// Start-up's layout store fill (UiManager::init: 145 phone screens, their rows and widget paths) and then
// every phone screen built once by the screen builder on the fixture package: 456 rows, the animation
// rows made through the catalogue, the layout files read and parsed, 1,180 widget paths walked.
#include <benchmark/benchmark.h>

#include <string>

#include "anime/AnimeManager.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/system/FileUtils.h"
#include "ui/BaseUI.h"
#include "ui/UiManager.h"

namespace {

void releaseScreens() {
    for (int round = 0; round < 8 && engine::AutoreleasePool::getInstance().size() > 0; ++round) {
        engine::AutoreleasePool::getInstance().clear();
    }
}

void BM_UiManagerInitAndEveryPhoneScreen(benchmark::State& state) {
    engine::setLogQuiet(true);
    engine::FileUtils::getInstance()->setPackageRoot(std::string(TARVESSA_SOURCE_DIR) + "/assets");
    AnimeManager::getInstance()->init();
    int64_t rows = 0;
    for (auto _ : state) {
        UiManager::getInstance()->init();
        for (int id = 0; id < UiManager::kPhoneScreenCount; ++id) {
            BaseUI* ui = BaseUI::create();
            ui->setData(id, 0);
            rows += ui->getPartCount();
        }
        state.PauseTiming();
        releaseScreens();
        state.ResumeTiming();
    }
    state.counters["rows"] =
        benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kAvgIterations);
    AnimeManager::getInstance()->clearSprite();
    engine::setLogQuiet(false);
}
BENCHMARK(BM_UiManagerInitAndEveryPhoneScreen)->Unit(benchmark::kMillisecond);

}  // namespace
