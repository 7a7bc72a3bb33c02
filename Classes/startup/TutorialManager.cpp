/*
 * Keeps the tutorial step and the one-time guide flags for a login and works out which guide an
 * event should open. The check methods turn an item or a stage floor into a guide id and answer -1
 * once that guide's flag is set; endFirstAction is what sets it when a guide has been seen.
 * Because init copies both tables, it has to run after the master data is loaded.
 */
#include "startup/TutorialManager.h"

#include "data/MasterDataManager.h"
#include "data/MasterTable.h"
#include "engine/base/Log.h"
#include "net/ServerApiCalls.h"

namespace {

constexpr const char* kReader = "TutorialManager";

// The guide of the first pick-up of item kFirstGuideItem + n; -1 where an item has none.
constexpr std::array<int, TutorialManager::kItemGuideCount> kItemGuides = {
    2,  1,  0,  7,  7,  -1, -1, -1, -1, -1, -1, -1, -1, -1,  // items 11 to 24
    -1, -1, -1, -1, -1, -1, 16, 17, -1, -1, -1, -1, -1, 18,  // items 25 to 38
};

}  // namespace

TutorialManager* TutorialManager::getInstance() {
    static TutorialManager* instance = new TutorialManager();
    return instance;
}

void TutorialManager::init() {
    engine::log("-- TutorialManager Init --");
    step = 0;
    isTutorial = true;
    firstActions.fill(false);
    MasterDataManager* master = MasterDataManager::getInstance();
    naviTable = master->getMasterTable(kNaviTable);
    firstActionTable = master->getMasterTable(kFirstActionTable);
}

void TutorialManager::nextStep() {
    // There is no upper limit here; TutorialScene pulls the step back to its own last step.
    ++step;
    engine::log("TutorialStep:%d", step);
}

void TutorialManager::setIsFirstAction(int id, bool done) {
    // The check comes before the cast, since a negative id would turn into a huge unsigned index.
    if (!inRange(id)) {
        engine::log("-- TutorialManager: no first action %d --", id);
        return;
    }
    firstActions[static_cast<size_t>(id)] = done;
}

void TutorialManager::endFirstAction(int id) {
    if (!inRange(id)) {
        engine::log("-- TutorialManager: no first action %d --", id);
        return;
    }
    firstActions[static_cast<size_t>(id)] = true;
    ServerApiCalls::getInstance()->serverApi_SetWordTutorial(id);
}

int TutorialManager::checkGetItemFirstAction(int itemId) const {
    engine::log("-- checkGetItemFirstAction --:%d", itemId);
    const int n = itemId - kFirstGuideItem;
    if (n < 0 || n >= kItemGuideCount) return -1;
    const int guide = kItemGuides[static_cast<size_t>(n)];
    // Item 31 gives n = 20 and guide 16, returned until flag 16 is set. Items 14 and 15 share
    // guide 7, so finishing it silences both.
    return guide < 0 || getFirstAction(guide) ? -1 : guide;
}

int TutorialManager::checkStageClearFirstAction(int stage, int floor) const {
    if (stage != kGuideStage || floor < 0 || floor >= kStageClearFloors) return -1;
    // Floor index 2 gives guide 20 + 2 = 22.
    const int guide = kStageClearGuide + floor;
    return getFirstAction(guide) ? -1 : guide;
}

int TutorialManager::intOf(const engine::VariantList& table, int row, const char* column) {
    return MasterTable::asInt(table, row, column, kReader);
}

std::vector<std::string> TutorialManager::textsOf(const engine::VariantList& table, int row) {
    std::vector<std::string> lines;
    for (const char* column : {"text1", "text2", "text3", "text4"})
        lines.push_back(MasterTable::asString(table, row, column, kReader));
    return lines;
}
