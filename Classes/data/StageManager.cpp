/*
 * Answers questions about the chosen stage and floor, works out what a run earns, records progress
 * and reports the outcome to the server. The per-floor getters and the result figures are computed
 * on demand from selectStage, selectFloor and the player record, so the selection has to stay on
 * the floor played until the result is sent. clear and openNextFloor are separate steps: the first
 * raises the cleared count and sends, the second raises open counts and sets clear flags. Without
 * a player record the figures fall back to zero and the progress steps change nothing.
 */
#include "data/StageManager.h"

#include <algorithm>
#include <vector>

#include "data/MasterDataManager.h"
#include "data/MasterTable.h"
#include "data/PlayerManager.h"
#include "engine/base/Log.h"
#include "net/ServerApiCalls.h"

using engine::Variant;

namespace {

constexpr int kBoostSlotsLookedAt = 5;

Player* player() {
    return PlayerManager::getInstance()->player;
}

// One of the run's pick-up lists (rarities in pick-up order); empty without a record.
const std::vector<int32_t>& pickups(std::vector<int32_t> Player::*list) {
    // The list is returned by reference and so must outlive the call; the case without a record
    // therefore uses a static empty list, not a temporary.
    static const std::vector<int32_t> kNone;
    return player() == nullptr ? kNone : player()->*list;
}

// Entry `index` of a per-stage list, or a log line naming the caller and false.
bool inList(const std::vector<int32_t>& list, int index, const char* reader) {
    // The bound is the length of the list itself, not kStageCount, because these lists belong to
    // the player record and are sized there.
    if (index >= 0 && static_cast<size_t>(index) < list.size()) return true;
    engine::log("-- %s: stage %d outside the floor list of %zu stages --", reader, index, list.size());
    return false;
}

}  // namespace

StageManager* StageManager::getInstance() {
    static StageManager* instance = new StageManager();
    return instance;
}

void StageManager::init() {
    engine::log("-- Stage Manager Init --");
    stageDetailList = MasterDataManager::getInstance()->getMasterTable(kStageTable);
    selectStage = 0;
    selectFloor = 0;
    lastStage = kLastStage;
    stageClearFlags.fill(false);
}

std::string StageManager::getZoneName(int stage) const {
    return MasterTable::asString(stageDetailList, stage, "zone_name", __func__);
}
std::string StageManager::getTownName(int stage) const {
    return MasterTable::asString(stageDetailList, stage, "town_name", __func__);
}
std::string StageManager::getDungeonName(int stage) const {
    return MasterTable::asString(stageDetailList, stage, "dungeon_name", __func__);
}
int StageManager::getFloorNum(int stage) const {
    return MasterTable::asInt(stageDetailList, stage, "floor", __func__);
}
int StageManager::getJumpCost(int stage) const {
    return MasterTable::asInt(stageDetailList, stage, "jump_cost", __func__);
}
std::string StageManager::getSelectTownName() const {
    return getTownName(selectStage);
}
int StageManager::getSelectFloorNum() const {
    return getFloorNum(selectStage);
}

std::string StageManager::getStageName(int n) const {
    return MasterTable::asString(stageDetailList, selectStage, "stage_name", __func__) + std::to_string(n);
}

const Variant& StageManager::floorEntry(int stage, const char* column, int floor, const char* reader) const {
    // The reader's name is passed on to the table lookup too, so a log line for a bad stage or a
    // bad floor names the getter that was called.
    const engine::VariantList& floors =
        MasterTable::cell(stageDetailList, stage, column, reader).asVariantList();
    if (floor < 0 || static_cast<size_t>(floor) >= floors.size()) {
        engine::log("-- %s: floor %d outside the %zu floors of stage %d --", reader, floor, floors.size(),
                    stage);
        return Variant::Null;
    }
    // The result refers into stageDetailList, so it must not be held across an init, which
    // replaces that list. The getters convert it to a value at once.
    return floors[static_cast<size_t>(floor)];
}

int StageManager::getFloorStamina(int floor) const {
    return floorEntry(selectStage, "stamina", floor, __func__).asInt();
}
int StageManager::getFloorExp(int floor) const {
    return floorEntry(selectStage, "exp", floor, __func__).asInt();
}
std::string StageManager::getSelectMapFileName() const {
    return floorEntry(selectStage, "map_file_name", selectFloor, __func__).asString();
}
int StageManager::getFloorBackGroundId() const {
    return floorEntry(selectStage, "dungeon_back_ground_id", selectFloor, __func__).asInt();
}

bool StageManager::checkStageClear() const {
    if (selectStage < 0 || selectStage >= kStageCount) {
        engine::log("-- checkStageClear: stage %d has no clear flag --", selectStage);
        return false;
    }
    return stageClearFlags[static_cast<size_t>(selectStage)];
}

bool StageManager::hasBoost(int itemId) {
    const Player* p = player();
    if (p == nullptr) return false;
    // Item ids are compared slot by slot and the answer is yes or no, so the same item in two
    // slots raises a result once.
    for (int slot = 0; slot < kBoostSlotsLookedAt; ++slot) {
        if (p->playerParam.boostItems[static_cast<size_t>(slot)] == itemId) return true;
    }
    return false;
}

namespace {
// e × (p / 100) in single precision, truncated toward zero.
int progressShare(int experience, int progress) {
    // The division is done in floating point, since integer division would give 0 for any progress
    // from 0 to 99. With 250 experience and progress 40 the ratio is 0.4 and the share 100.
    const float ratio = static_cast<float>(progress) / 100.0f;
    return static_cast<int>(static_cast<float>(experience) * ratio);
}
int boosted(int value) {
    // The fraction is dropped, not rounded: 15 becomes 19.5 and then 19.
    return static_cast<int>(static_cast<double>(value) * 1.3);
}
int runProgress() {
    return player() == nullptr ? 0 : player()->gameProgress;
}
}  // namespace

int StageManager::getResultExpClear() const {
    // A clear earns the floor's full experience plus the progress share, and the boost applies to
    // the sum. With 250 experience and progress 40 that is 250 + 100 = 350, or 455 with the boost
    // item.
    const int e = getFloorExp(selectFloor);
    const int x = e + progressShare(e, runProgress());
    return hasBoost(kExpBoostItem) ? boosted(x) : x;
}

int StageManager::getResultExpFailed() const {
    // A failed run earns the progress share alone: 250 experience at progress 40 gives 100, or 130
    // with the boost item.
    const int y = progressShare(getFloorExp(selectFloor), runProgress());
    return hasBoost(kExpBoostItem) ? boosted(y) : y;
}

int StageManager::getResultGold() const {
    // Gold is the amount collected in the run, not a table value, and has its own boost item,
    // separate from the experience one.
    const int g = player() == nullptr ? 0 : player()->gameGold;
    return hasBoost(kGoldBoostItem) ? boosted(g) : g;
}

void StageManager::clear() {
    // selectFloor counts from 0 while the stored value is a number of floors, hence the + 1.
    // Clearing floor 2 with 2 floors cleared stores 3; with 5 already cleared the value stays. The
    // result is sent even when there is no record or list entry to update.
    if (Player* p = player(); p != nullptr && inList(p->playerParam.stageClearFloor, selectStage, __func__)) {
        int32_t& cleared = p->playerParam.stageClearFloor[static_cast<size_t>(selectStage)];
        if (selectFloor >= cleared) cleared = selectFloor + 1;
    }
    sendClearForServer();
}

void StageManager::openNextFloor() {
    Player* p = player();
    if (p == nullptr) return;
    std::vector<int32_t>& open = p->playerParam.stageOpenFloor;
    const int n = getSelectFloorNum();
    const int f = selectFloor;
    const int s = selectStage;
    // True while a floor follows the one played. In a stage of 5 floors, winning floor 1 gives 5 >
    // 2 and raises the open count to at least 3, so floors 0 to 2 are open; winning floor 4 gives
    // 5 > 5, which is false, and falls through to the stage clear below.
    if (n > f + 1) {
        if (inList(open, s, __func__)) {
            int32_t& count = open[static_cast<size_t>(s)];
            count = std::max(count, f + 2);
        }
        return;
    }
    // A stage outside the table reads as 0 floors and also gets here, so the table size is checked
    // along with the flag array before a flag is set.
    if (s >= 0 && s < kStageCount && static_cast<size_t>(s) < stageDetailList.size())
        stageClearFlags[static_cast<size_t>(s)] = true;
    // Stages from lastStage on open no successor. An open count of 1 makes just the first floor of
    // the next stage available, and max keeps a higher count.
    if (s < lastStage && inList(open, s + 1, __func__)) {
        int32_t& count = open[static_cast<size_t>(s + 1)];
        count = std::max(count, 1);
    }
}

void StageManager::sendClearForServer() {
    // Experience and gold are worked out here, at sending time, from the current selection,
    // progress and boost slots, so none of these may be reset before the call.
    ServerApiCalls::getInstance()->serverApi_GetQuestResult(
        selectStage, selectFloor, getResultExpClear(), getResultGold(), pickups(&Player::treasureBoxRares),
        pickups(&Player::animalCapsuleRares), pickups(&Player::plantCapsuleRares),
        PlayerManager::getInstance()->isStb);
}

void StageManager::sendGiveUpForServer() {
    // Sends the failed-run experience, the progress share without the floor's full amount.
    ServerApiCalls::getInstance()->serverApi_GiveUpResult(selectStage, selectFloor, getResultExpFailed(), 0);
}

void StageManager::sendClearForServerEventBingo() {
    const Player* p = player();
    PlayerManager* manager = PlayerManager::getInstance();
    ServerApiCalls::QuestResultBingoData data;
    // The stage sent is a fixed 1, but experience still comes from the row and floor currently
    // selected. The event id and sheet travel in the extra data, with sheet 0 when there is no
    // player record.
    data.event_id = manager->getEventId(1);
    data.lv = p == nullptr ? 0 : p->bingoSheet;
    data.dungeon = 1;
    ServerApiCalls::getInstance()->serverApi_GetQuestResultBingo(
        1, getResultExpClear(), getResultGold(), pickups(&Player::treasureBoxRares),
        pickups(&Player::animalCapsuleRares), pickups(&Player::plantCapsuleRares), manager->isStb, data);
}

void StageManager::sendGiveUpForServerEventBingo() {
    ServerApiCalls::getInstance()->serverApi_GiveUpQuestBingo(1, getResultExpClear(), 0);
}

bool StageManager::checkResultGet() const {
    return ServerApiCalls::getInstance()->isResultReady;
}
