/*
 * Moves a fixed set of named server tables between three places: the server client's accumulated
 * reply, one cache file per table, and lists in memory that other code reads by position. The
 * usual path is init, a download that queues the requests, a save that writes the reply to files,
 * then a load that reads the files back into memory; the reply itself does not reach memory
 * through a save. Save and load run on detached threads, take turns through one worker slot, and
 * report through atomic flags and a shared progress counter. An update skips the files and copies
 * the reply straight into part of the lists.
 */
#include "data/MasterDataManager.h"

#include <thread>
#include <utility>

#include "engine/base/Log.h"
#include "engine/system/FileUtils.h"
#include "net/ServerApiCalls.h"

using engine::Variant;
using engine::VariantList;
using engine::VariantMap;

namespace {

// Table names in list order; the position is the table's number in its list.
constexpr const char* kMasterNames[] = {
    "vuzo_level",
    "alert",
    "title",
    "library_info",
    "navi_text",
    "first_action",
    "ui_icon",
    "item",
    "diamond",
    "map_chip_detail",
    "rare",
    "stage_detail",
    "animal_data",
    "character_avatar",
    "guardian_avatar",
    "dungeon_magic",
    "magic_level",
    "plant_data",
    "tower",
    "ssbp_list",
    "secret_block",
    "secret_block_type",
    "dungeon_mana",
    "dungeon_gold",
    "dungeon_monster",
    "dungeon_back_ground",
    "move_speed",
    "animation_type",
    "action_type",
    "null_parts",
    "ssbp_list_dungeon",
    "ssbp_list_global",
    "ssbp_list_movie",
    "block_anime_id",
    "achievement",
    "leader_board",
    "master_bush",
    "sort",
    "stb_tutorial",
    "stb_library_info",
    "popup_text",
    "text",
    "recover_diamond",
    "recover",
    "fruit",
    "fruit_nullpos",
    "access_url",
    "fruit_lottery",
};

// anime_world_vuzo stands twice (positions 2 and 4): it is fetched and written twice.
constexpr const char* kWorldNames[] = {
    "anime_world",
    "anime_world_cloud",
    "anime_world_vuzo",
    "anime_world_weather",
    "anime_world_vuzo",
    "anime_world_effects",
    "anime_world_fruit",
    "anime_world_sky_magic",
    "ui_temp_anime_stb01",
    "ui_temp_anime_stb_button1",
    "ui_temp_anime_stb_button2",
    "ui_temp_anime_stb_button3",
    "ui_temp_anime_stb_button4",
    "ui_temp_anime_stb_button5",
    "ui_temp_anime_stb_button6",
    "ui_temp_anime_stb_button7",
    "ui_temp_anime_stb_button8",
    "ui_temp_anime_stb_command01",
    "ui_temp_anime_stb_command02",
    "ui_temp_anime_stb_command03",
    "ui_temp_anime_stb_configuration",
    "ui_temp_anime_stb_icon01",
    "ui_temp_anime_stb_jump",
    "ui_temp_anime_stb_command_ope",
    "ui_temp_anime_stb_jump_info",
    "ui_temp_anime_stb_loading",
    "ui_temp_anime_stb_temp01",
    "ui_temp_anime_stb_temp02",
    "ui_temp_anime_stb_temp03",
    "ui_temp_anime_stb_town_log01",
    "ui_temp_anime_stb_town_log01_friend",
    "ui_temp_anime_stb_town_log02",
    "ui_temp_anime_stb_town_log03",
    "ui_stb_menu_cell",
    "ui_stb_button03_cell",
    "ui_stb_button04_cell",
    "ui_stb_button06_cell",
    "ssbp_list_only_stb",
};

// Positions matter here as in the other name lists: name i fills table slot i, so a name inserted
// in the middle shifts every later table for code that reads by position.
constexpr const char* kAnimeNames[] = {
    "anime_animal",
    "anime_plant",
    "anime_block",
    "anime_block_effect",
    "anime_character",
    "anime_dungeon",
    "anime_stage",
    "anime_piku",
    "anime_piku_effect",
    "anime_tap",
    "anime_treasure",
    "anime_ui",
    "anime_game_over",
    "anime_character_magic",
    "anime_magic",
    "anime_temp_button00",
    "anime_temp_button01",
    "anime_temp_button02",
    "anime_temp_button03",
    "ui_temp_anime05",
    "vuzo_cell",
    "piku_cell",
    "anime_dungeon_button01",
    "anime_dungeon_button02",
    "anime_dungeon_effect01",
    "anime_dungeon_header",
    "anime_dungeon_heart",
    "anime_dungeon_icon01",
    "anime_dungeon_progress01",
    "anime_dungeon_temp",
    "anime_ghost",
    "anime_native_world_footer",
    "anime_native_world_footer_info",
    "anime_native_world_header",
    "anime_native_world_header_gauge",
    "anime_navi01",
    "anime_navi02",
    "anime_navi03",
    "anime_navi04",
    "anime_navi05",
    "anime_new",
    "anime_opening",
    "anime_scene_title",
    "anime_temp_world",
    "anime_town01",
    "anime_tutorial01",
    "anime_ui_arrow01",
    "anime_ui_arrow02",
    "anime_world_log01",
    "temp_back_ground01",
    "temp_back_ground02",
    "button_list",
    "temp_icon_info01",
    "template_loading01",
    "ui_temp_anime01",
    "ui_temp_anime02",
    "ui_temp_anime03",
    "ui_temp_anime04",
    "ui_temp_anime06",
    "footer_base_cell",
    "navi_background_cell",
    "button_cell",
    "treasure_cell",
    "ui_dungeon_icon_cell",
    "ui_gauge_cell",
    "anime_title01",
    "template_loading02",
};

// For each stage 1 to 10 the same nine tables.
constexpr const char* kDungeonNames[] = {
    "stage1_item",
    "stage1_item_type",
    "stage1_random",
    "stage1_maze_block",
    "stage1_maze_path",
    "stage1_pattern",
    "stage1_animal_capsule_rare",
    "stage1_plant_capsule_rare",
    "stage1_treasure_box_rare",
    "stage2_item",
    "stage2_item_type",
    "stage2_random",
    "stage2_maze_block",
    "stage2_maze_path",
    "stage2_pattern",
    "stage2_animal_capsule_rare",
    "stage2_plant_capsule_rare",
    "stage2_treasure_box_rare",
    "stage3_item",
    "stage3_item_type",
    "stage3_random",
    "stage3_maze_block",
    "stage3_maze_path",
    "stage3_pattern",
    "stage3_animal_capsule_rare",
    "stage3_plant_capsule_rare",
    "stage3_treasure_box_rare",
    "stage4_item",
    "stage4_item_type",
    "stage4_random",
    "stage4_maze_block",
    "stage4_maze_path",
    "stage4_pattern",
    "stage4_animal_capsule_rare",
    "stage4_plant_capsule_rare",
    "stage4_treasure_box_rare",
    "stage5_item",
    "stage5_item_type",
    "stage5_random",
    "stage5_maze_block",
    "stage5_maze_path",
    "stage5_pattern",
    "stage5_animal_capsule_rare",
    "stage5_plant_capsule_rare",
    "stage5_treasure_box_rare",
    "stage6_item",
    "stage6_item_type",
    "stage6_random",
    "stage6_maze_block",
    "stage6_maze_path",
    "stage6_pattern",
    "stage6_animal_capsule_rare",
    "stage6_plant_capsule_rare",
    "stage6_treasure_box_rare",
    "stage7_item",
    "stage7_item_type",
    "stage7_random",
    "stage7_maze_block",
    "stage7_maze_path",
    "stage7_pattern",
    "stage7_animal_capsule_rare",
    "stage7_plant_capsule_rare",
    "stage7_treasure_box_rare",
    "stage8_item",
    "stage8_item_type",
    "stage8_random",
    "stage8_maze_block",
    "stage8_maze_path",
    "stage8_pattern",
    "stage8_animal_capsule_rare",
    "stage8_plant_capsule_rare",
    "stage8_treasure_box_rare",
    "stage9_item",
    "stage9_item_type",
    "stage9_random",
    "stage9_maze_block",
    "stage9_maze_path",
    "stage9_pattern",
    "stage9_animal_capsule_rare",
    "stage9_plant_capsule_rare",
    "stage9_treasure_box_rare",
    "stage10_item",
    "stage10_item_type",
    "stage10_random",
    "stage10_maze_block",
    "stage10_maze_path",
    "stage10_pattern",
    "stage10_animal_capsule_rare",
    "stage10_plant_capsule_rare",
    "stage10_treasure_box_rare",
};

constexpr const char* kEventNames[] = {
    "bingo_beginer_text", "bingo_senior_text", "bingo_common_text",
    "bingo_stamp",        "bingo_stamp_anime", "bingo_effect",
};

// These checks tie each name list to its count in the header, so adding a name without raising the
// count stops the build instead of leaving a table without a slot. The anime names are checked
// against 67, the name count, not the 68 slots.
static_assert(std::size(kMasterNames) == MasterDataManager::kMasterTableCount);
static_assert(std::size(kWorldNames) == MasterDataManager::kWorldTableCount);
static_assert(std::size(kAnimeNames) == MasterDataManager::kAnimeNameCount);
static_assert(std::size(kDungeonNames) == MasterDataManager::kDungeonTableCount);
static_assert(std::size(kEventNames) == MasterDataManager::kEventTableCount);

// getMasterTable returns a reference, so its out-of-range answer needs an object that outlives the
// call.
const VariantList kEmptyTable;

// The table of that name in a reply map, when it is there as a list.
const VariantList* tableIn(const VariantMap& result, const std::string& name) {
    // The pointer handed back refers to the list inside the reply map, so it may be used only
    // while that map lives and is not changed.
    const Variant& value = engine::valueOf(result, name);
    // The type is tested before the list is taken, so an absent member and one of another type
    // both come out as nullptr. An empty list is still a list and gives a valid pointer.
    return value.getType() == Variant::Type::VECTOR ? &value.asVariantList() : nullptr;
}

}  // namespace

// The five lists walked in their fixed order by the download, the save, the load and the update.
namespace {
// Describes one list by pointers to members, so a single loop can serve all five; each is applied
// to the manager with this->*. The set member carries the range check of the public setters.
struct TableList {
    std::vector<std::string> MasterDataManager::*names;
    std::vector<VariantList> MasterDataManager::*tables;
    void (MasterDataManager::*set)(int, VariantList);
    bool updated;  // replaced by updateMasterData
};
// The casts pick the (int, VariantList) setter, because each setter name also has an overload that
// takes a name and a reply. The row order fixes the order of requests, writes and reads. A new
// list needs a row here, or every walk passes it by.
const TableList kLists[] = {
    {&MasterDataManager::masterDataNames, &MasterDataManager::masterData,
     static_cast<void (MasterDataManager::*)(int, VariantList)>(&MasterDataManager::setMasterData), true},
    {&MasterDataManager::masterWorldDataNames, &MasterDataManager::masterWorldData,
     static_cast<void (MasterDataManager::*)(int, VariantList)>(&MasterDataManager::setMasterWorldData),
     true},
    {&MasterDataManager::masterAnimeDataNames, &MasterDataManager::masterAnimeData,
     static_cast<void (MasterDataManager::*)(int, VariantList)>(&MasterDataManager::setMasterAnimeData),
     true},
    {&MasterDataManager::masterDungeonDataNames, &MasterDataManager::masterDungeonData,
     static_cast<void (MasterDataManager::*)(int, VariantList)>(&MasterDataManager::setMasterDungeonData),
     false},
    {&MasterDataManager::masterEventDataNames, &MasterDataManager::masterEventData,
     static_cast<void (MasterDataManager::*)(int, VariantList)>(&MasterDataManager::setMasterEventData),
     false},
};
}  // namespace

// The static local is built once even if two threads arrive together. As the object is never
// deleted, a detached worker that holds its this pointer cannot outlive it.
MasterDataManager* MasterDataManager::getInstance() {
    static MasterDataManager* instance = new MasterDataManager();
    return instance;
}

// The names are copied from the arrays once, here; init rebuilds the tables but leaves the names
// alone.
MasterDataManager::MasterDataManager()
    : masterDataNames(std::begin(kMasterNames), std::end(kMasterNames)),
      masterWorldDataNames(std::begin(kWorldNames), std::end(kWorldNames)),
      masterAnimeDataNames(std::begin(kAnimeNames), std::end(kAnimeNames)),
      masterDungeonDataNames(std::begin(kDungeonNames), std::end(kDungeonNames)),
      masterEventDataNames(std::begin(kEventNames), std::end(kEventNames)) {
    // Sized from the start, so a manager that copies a table before init finds it empty.
    sizeTables();
}

// Uses assign rather than resize, so slots that already hold rows are emptied too. References
// obtained earlier from getMasterTable must not be used after this.
void MasterDataManager::sizeTables() {
    masterData.assign(kMasterTableCount, {});
    masterWorldData.assign(kWorldTableCount, {});
    // 68 slots for 67 names: loops over the names end at index 66, so slot 67 is left as an empty
    // table.
    masterAnimeData.assign(kAnimeTableCount, {});
    masterDungeonData.assign(kDungeonTableCount, {});
    masterEventData.assign(kEventTableCount, {});
}

void MasterDataManager::init() {
    // Must come first: a worker still running could otherwise fill the tables while they are being
    // emptied, or raise an end flag just after it was cleared.
    waitForWorker();
    engine::log("-- MasterDataManager Init --");
    isNeedDownLoad.store(true);
    // Starting a save or load does not lower its own end flag. Without an init in between, a
    // second run begins with the flag still raised from the first.
    isSaveEnd.store(false);
    isSaveComplete.store(false);
    isLoadEnd.store(false);
    sizeTables();
    // Save and load both count on from the current value: 249 after a save, 498 after a load that
    // follows it without another init.
    progressCount.store(0);
    progressMax = 0;
    // 48 + 38 + 68 + 90 + 6 = 250 slots, one more than the 249 names because of the spare anime
    // slot.
    tableCount = kTableSlotCount;
}

// Only hands the requests to the client and returns; the replies gather in the client's result,
// which must be complete before saveMasterData takes it.
void MasterDataManager::downLoadMasterData() {
    engine::log("-- downLoadMasterData --");
    ServerApiCalls* api = ServerApiCalls::getInstance();
    for (const TableList& list : kLists) {
        for (const std::string& name : this->*list.names) api->serverApi_GetMasterData(name);
    }
}

void MasterDataManager::saveMasterData() {
    engine::log("-- save Master Data --");
    // The result is taken on the calling thread, so the worker has its own map and does not reach
    // into the client while it writes.
    VariantMap result = ServerApiCalls::getInstance()->getResultData();
    // Claims the worker slot before the thread exists, so isWorkerRunning is already true when
    // this method returns. The caller blocks here while an earlier save or load is still running.
    beginWorker();
    // The lambda is mutable so that the captured map can be moved on instead of copied again.
    // endWorker runs after the body has raised its flags, so isSaveEnd may be seen shortly before
    // the slot is free.
    std::thread([this, copy = std::move(result)]() mutable {
        saveMasterDataThread(std::move(copy));
        endWorker();
    }).detach();
}

// Goes on after a table that fails, so the other files are still refreshed; one failure is enough
// to make the whole save incomplete.
void MasterDataManager::saveMasterDataThread(VariantMap result) {
    bool complete = true;
    for (const TableList& list : kLists) {
        const std::vector<std::string>& names = this->*list.names;
        for (size_t i = 0; i < names.size(); ++i) {
            // The write stands left of && on purpose: with the operands swapped, the first failure
            // would short-circuit and no later table would be written.
            complete = writeMasterData(static_cast<int>(i), names[i], result) && complete;
            // Counts failed tables as well, so the progress reaches its end even when the save is
            // incomplete.
            progressCount.fetch_add(1);
        }
    }
    if (!complete) engine::log("-- MasterData Save Incomplete: the cached version stays --");
    // Stored before isSaveEnd, so a thread that sees isSaveEnd raised (acquire) also sees the
    // final value of isSaveComplete. The reverse order could show a finished save with a stale
    // result.
    isSaveComplete.store(complete, std::memory_order_release);
    isSaveEnd.store(true, std::memory_order_release);
}

// The position serves only the log line; the file is chosen by name alone.
bool MasterDataManager::writeMasterData(int position, const std::string& name, const VariantMap& result) {
    engine::log("-- writeMasterData:%d %s --", position, name.c_str());
    const VariantList* table = tableIn(result, name);
    if (table == nullptr) {
        // Writing an empty table here would spoil a good cache file for a reply that went wrong.
        engine::log("-- MasterData Not In Reply:%s --", name.c_str());
        return false;
    }
    return engine::FileUtils::getInstance()->writeVariantListToFile(*table, cacheFilePath(name));
}

// Shares the worker slot with the save, so a load started during a save first waits for it and
// then reads finished files.
void MasterDataManager::loadMasterData() {
    engine::log("-- load Master Data --");
    beginWorker();
    std::thread([this] {
        loadMasterDataThread();
        endWorker();
    }).detach();
}

// Every slot that has a name is overwritten, also by the empty table that stands for an unreadable
// file. isLoadEnd therefore means that all files were tried, not that every table has rows.
void MasterDataManager::loadMasterDataThread() {
    for (const TableList& list : kLists) {
        const std::vector<std::string>& names = this->*list.names;
        for (size_t i = 0; i < names.size(); ++i) {
            (this->*list.set)(static_cast<int>(i), getMasterDataFromFile(names[i]));
            progressCount.fetch_add(1);
        }
    }
    // The tables have no lock of their own. This release store, paired with an acquire read, is
    // what makes the finished lists visible to another thread; until then they must not be read
    // there.
    isLoadEnd.store(true, std::memory_order_release);
}

VariantList MasterDataManager::getMasterDataFromFile(const std::string& name) {
    engine::log("-- getMasterDataFromFile:%s --", name.c_str());
    return engine::FileUtils::getInstance()->getVariantListFromFile(cacheFilePath(name));
}

// No separator is added, so the writable path has to end with one: "item" becomes that path
// followed by item.plist. Equal names share one file, so the second anime_world_vuzo rewrites the
// file of the first.
std::string MasterDataManager::cacheFilePath(const std::string& name) const {
    return engine::FileUtils::getInstance()->getWritablePath() + name + ".plist";
}

namespace {
// Accepts positions 0 to size - 1 and leaves the list's length unchanged. For the anime list 67 is
// still accepted, as the list has 68 slots, and 68 is refused. The text in what only names the
// list in the log.
void setAt(std::vector<VariantList>& tables, int position, VariantList table, const char* what) {
    if (position < 0 || static_cast<size_t>(position) >= tables.size()) {
        engine::log("-- %s position out of range:%d --", what, position);
        return;
    }
    tables[static_cast<size_t>(position)] = std::move(table);
}
// Looks the table up first, so a reply without it leaves the present table in place rather than
// emptying it.
void setFrom(std::vector<VariantList>& tables, int position, const std::string& name,
             const VariantMap& result, const char* what) {
    const VariantList* table = tableIn(result, name);
    if (table == nullptr) {
        engine::log("-- %s not in result:%s --", what, name.c_str());
        return;
    }
    // Passes a copy, since the reply is const and the same member may be wanted for a second
    // position.
    setAt(tables, position, *table, what);
}
}  // namespace

// This family takes the table by value and moves it into its slot, so a caller that gives up its
// list, as the load thread does with a temporary, avoids a copy of the rows.
void MasterDataManager::setMasterData(int position, VariantList table) {
    setAt(masterData, position, std::move(table), "MasterData");
}
void MasterDataManager::setMasterWorldData(int position, VariantList table) {
    setAt(masterWorldData, position, std::move(table), "MasterWorldData");
}
void MasterDataManager::setMasterAnimeData(int position, VariantList table) {
    setAt(masterAnimeData, position, std::move(table), "MasterAnimeData");
}
void MasterDataManager::setMasterDungeonData(int position, VariantList table) {
    setAt(masterDungeonData, position, std::move(table), "MasterDungeonData");
}
void MasterDataManager::setMasterEventData(int position, VariantList table) {
    setAt(masterEventData, position, std::move(table), "MasterEventData");
}
// This family takes the table out of a reply by name. The name is not compared with the list's own
// name at that position, so the caller must pass a matching pair.
void MasterDataManager::setMasterData(int position, const std::string& name, const VariantMap& result) {
    setFrom(masterData, position, name, result, "MasterData");
}
void MasterDataManager::setMasterWorldData(int position, const std::string& name, const VariantMap& result) {
    setFrom(masterWorldData, position, name, result, "MasterWorldData");
}
void MasterDataManager::setMasterAnimeData(int position, const std::string& name, const VariantMap& result) {
    setFrom(masterAnimeData, position, name, result, "MasterAnimeData");
}
void MasterDataManager::setMasterDungeonData(int position, const std::string& name,
                                             const VariantMap& result) {
    setFrom(masterDungeonData, position, name, result, "MasterDungeonData");
}
void MasterDataManager::setMasterEventData(int position, const std::string& name, const VariantMap& result) {
    setFrom(masterEventData, position, name, result, "MasterEventData");
}

// Searches by whole name, so stage1_item does not match stage10_item. With nine tables per stage,
// stage2_item is found at position 9 and stage10_item at 81. The result is a copy and stays valid
// after init or a new load.
VariantList MasterDataManager::getMasterDungeonData(const std::string& name) {
    engine::log("getMasterDungeonData:%s", name.c_str());
    for (size_t i = 0; i < masterDungeonDataNames.size(); ++i) {
        if (masterDungeonDataNames[i] == name) return masterDungeonData[i];
    }
    // Another stage's table would build a floor from the wrong rules; an empty one builds nothing.
    engine::log("-- Dungeon Master Data Not Found --");
    return {};
}

// Works on the calling thread without taking the worker slot, so it must not overlap a running
// load, which writes the same tables. The cache files are not touched.
void MasterDataManager::updateMasterData() {
    engine::log("-- update Master Data --");
    // A local copy keeps the pointers from tableIn valid for the whole walk.
    const VariantMap result = ServerApiCalls::getInstance()->getResultData();
    for (const TableList& list : kLists) {
        // Passes over the dungeon and event lists, whose rows in kLists carry false; they keep
        // their tables even if the reply has newer ones.
        if (!list.updated) continue;
        const std::vector<std::string>& names = this->*list.names;
        std::vector<VariantList>& tables = this->*list.tables;
        for (size_t i = 0; i < names.size(); ++i) {
            // Names absent from the reply keep their old table, so a partial reply updates just
            // what it holds. Direct indexing is enough because no list has more names than slots.
            if (const VariantList* table = tableIn(result, names[i])) tables[i] = *table;
        }
    }
}

// Serves the first list only, numbers 0 to 47. The reference points into the manager, so copy the
// table if it must outlast an init, load or update.
const VariantList& MasterDataManager::getMasterTable(int number) const {
    if (number < 0 || number >= static_cast<int>(masterData.size())) {
        engine::log("-- Master Table Not Found:%d --", number);
        return kEmptyTable;
    }
    return masterData[static_cast<size_t>(number)];
}

void MasterDataManager::beginWorker() {
    std::unique_lock lock(workerMutex_);
    // The predicate covers an idle slot, which passes at once, and spurious wake-ups. Waiting and
    // claiming happen under the same lock, so two starters cannot both take the slot.
    workerDone_.wait(lock, [this] { return !workerRunning_; });
    workerRunning_ = true;
}

void MasterDataManager::endWorker() {
    {
        // The flag changes under the mutex; otherwise a waiter could test it, miss the change and
        // go to sleep after the notification had passed.
        std::lock_guard lock(workerMutex_);
        workerRunning_ = false;
    }
    // Wakes all waiters, because init waits without claiming the slot: waking just one could spend
    // the signal on it and leave a waiting starter asleep.
    workerDone_.notify_all();
}

// A snapshot: false can be outdated as soon as another thread starts a worker.
bool MasterDataManager::isWorkerRunning() {
    std::lock_guard lock(workerMutex_);
    return workerRunning_;
}

// Waits but does not claim the slot, so it keeps out no worker that starts afterwards; init relies
// on no other thread starting one meanwhile.
void MasterDataManager::waitForWorker() {
    std::unique_lock lock(workerMutex_);
    workerDone_.wait(lock, [this] { return !workerRunning_; });
}
