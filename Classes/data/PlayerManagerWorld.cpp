// The player manager's world update: floor progress from the server's stage data, town contents from the
// world rows, the stage reset between worlds and the world map's two start-up look-ups.
#include <algorithm>

#include "data/PlayerManager.h"
#include "data/SaturatingCast.h"
#include "data/StageManager.h"
#include "engine/base/Log.h"
#include "startup/platform/SessionSdkboxPlay.h"

using engine::valueOf;
using engine::Variant;
using engine::VariantMap;

namespace {

// Achievement group of the fully cleared stage.
constexpr int kAchievementClearedStage = 0;

int intOf(const Variant& row, const char* key) {
    return valueOf(row.asVariantMap(), key).asInt();
}

// Writes value at stage index `stage` of a floor list; an index outside it is logged and not written.
bool setFloor(std::vector<int32_t>& floors, int64_t stage, int32_t value, const char* list) {
    // The index is 64 bits wide so that a caller can pass stage + 1 without overflow.
    if (stage < 0 || static_cast<uint64_t>(stage) >= floors.size()) {
        engine::log("-- stageClearCheckingAndSetting: stage %lld is outside %s (%zu stages) --",
                    static_cast<long long>(stage), list, floors.size());
        return false;
    }
    floors[static_cast<size_t>(stage)] = value;
    return true;
}

}  // namespace

bool PlayerManager::updateWorldMap() {
    if (player == nullptr) return true;
    Player::PlayerParam& p = player->playerParam;
    const int stage = std::max(valueOf(p.user_stage_info, "clear_stage").asInt(), 0);
    const int floor = valueOf(p.user_stage_info, "clear_floor").asInt();
    StageManager* stages = StageManager::getInstance();

    // Has to come before setTownPlants, which adds each row's fruit to the counts; without the
    // reset, a second update would count the same fruit twice.
    player->resetHarvestFruit();
    const int floorCount = stages->getFloorNum(stage);
    stageClearCheckingAndSetting(stage, floor, floorCount);
    player->setTownAnimals(p.world_animal_info);
    player->setTownPlants(p.world_plant_info);
    // clear_floor counts from 0: in a stage of 5 floors, floor 4 is the last, as 4 + 1 >= 5.
    if (stage != 0 && int64_t{floor} + 1 >= floorCount)
        SessionSdkboxPlay::getInstance()->checkAchievement(kAchievementClearedStage, stage);
    return true;
}

// The floor lists are indexed by the stage number itself, unlike the town lists, where stage 1 is
// index 0. Clearing floor 1 of 5 in stage 3 marks 2 floors cleared and confirmed and opens 3.
// Clearing floor 4 of 5 sets all three to 5, opens floor 1 of stage 4 and raises openTownCount to
// 4. Stage 0 means nothing is cleared yet and opens the first floor of stage 1.
void PlayerManager::stageClearCheckingAndSetting(int stage, int floor, int floorCount) {
    if (player == nullptr) return;
    Player::PlayerParam& p = player->playerParam;
    if (stage <= 0) {
        p.openTownCount = 1;
        setFloor(p.stageOpenFloor, 1, 1, "stageOpenFloor");
        return;
    }
    // Tested before anything is written, so that a stage outside the lists leaves the progress
    // whole and the loop below can't start from an arbitrarily large number.
    if (static_cast<size_t>(stage) >= p.stageOpenFloor.size()) {
        engine::log(
            "-- stageClearCheckingAndSetting: cleared stage %d is outside the %zu stages, progress kept --",
            stage, p.stageOpenFloor.size());
        return;
    }
    StageManager* stages = StageManager::getInstance();
    p.openTownCount = stage;
    // Stages before the cleared one count as finished: all their floors become open, cleared and
    // confirmed.
    for (int earlier = stage - 1; earlier >= 0; --earlier) {
        const int floors = stages->getFloorNum(earlier);
        for (std::vector<int32_t>* list : {&p.stageOpenFloor, &p.stageClearFloor, &p.stageConfirmFloor})
            setFloor(*list, earlier, floors, "the floor lists");
    }
    const int32_t cleared = saturateToInt32(int64_t{floor} + 1);
    setFloor(p.stageClearFloor, stage, cleared, "stageClearFloor");
    setFloor(p.stageConfirmFloor, stage, cleared, "stageConfirmFloor");
    setFloor(p.stageOpenFloor, stage, cleared, "stageOpenFloor");
    if (int64_t{floorCount} == int64_t{floor} + 1) {
        // The last stage has no successor to open. Its open floors already equal floorCount here,
        // through the write of cleared above.
        if (stage == stages->lastStage) return;
        setFloor(p.stageOpenFloor, stage, floorCount, "stageOpenFloor");
        setFloor(p.stageOpenFloor, int64_t{stage} + 1, 1, "stageOpenFloor");
        p.openTownCount = saturateToInt32(int64_t{stage} + 1);
    } else {
        setFloor(p.stageOpenFloor, stage, saturateToInt32(int64_t{floor} + 2), "stageOpenFloor");
    }
}

void PlayerManager::resetClearStage() {
    if (player != nullptr) player->resetClearDatailList();
}

int PlayerManager::getLastClearStage() const {
    if (player == nullptr) return 1;
    // Reads the last played stage and gives at least 1, so a record without progress points to the
    // first stage.
    return std::max(valueOf(player->playerParam.user_stage_info, "last_play_stage").asInt(), 1);
}

bool PlayerManager::getIsTownClear(int stage) const {
    if (player == nullptr) return false;
    const Variant& towns = valueOf(player->playerParam.user_info, "town_clear");
    // The member may hold something other than a list, so its type is checked before it is read as
    // one.
    if (towns.getType() != Variant::Type::VECTOR) return false;
    for (const Variant& row : towns.asVariantList())
        if (intOf(row, "stage") == stage) return valueOf(row.asVariantMap(), "clear").asBool();
    return false;
}
