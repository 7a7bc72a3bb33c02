/*
 * Builds typed item records from master rows and answers questions from them or from the items the
 * player holds. The records are filled by init or, while there are none yet, by masterDataUpdata;
 * both go through fillRecords. Lookups by id use findRecord, while questions about held items
 * fetch a list from the player and search that. Before the records are loaded, id lookups find
 * nothing and answer with a record of id -1, 0 or an empty text.
 */
#include "data/ItemManager.h"

#include "data/MasterDataManager.h"
#include "data/MasterTable.h"
#include "data/PlayerManager.h"
#include "engine/base/Log.h"

using engine::Variant;
using engine::VariantList;
using engine::VariantMap;

namespace {

// The integer columns of an item row and the record fields they fill, in the record's order.
struct IntColumn {
    const char* column;
    // A pointer to member, which lets one loop fill all listed fields. A new integer column needs
    // an int32_t field in the record and a row in the table below.
    int32_t itemParamMaster::*field;
};
// unlock_flag is not listed because it is read only on request; see fillRecords.
constexpr IntColumn kIntColumns[] = {
    {"id", &itemParamMaster::id},
    {"category_id", &itemParamMaster::category_id},
    {"icon_id", &itemParamMaster::icon_id},
    {"type", &itemParamMaster::type},
    {"buy_flag", &itemParamMaster::buy_flag},
    {"price", &itemParamMaster::price},
    {"sell_flag", &itemParamMaster::sell_flag},
    {"sell", &itemParamMaster::sell},
    {"sort1", &itemParamMaster::sort1},
    {"sort2", &itemParamMaster::sort2},
    {"sort3", &itemParamMaster::sort3},
    {"param1", &itemParamMaster::param1},
    {"param2", &itemParamMaster::param2},
    {"param3", &itemParamMaster::param3},
    {"rare", &itemParamMaster::rare},
};
struct TextColumn {
    const char* column;
    std::string itemParamMaster::*field;
};
constexpr TextColumn kTextColumns[] = {
    {"name", &itemParamMaster::name},
    {"description1", &itemParamMaster::description1},
    {"description2", &itemParamMaster::description2},
    {"description3", &itemParamMaster::description3},
};

// An id of -1 is the mark for "not found", which addItem tests for.
itemParamMaster missingRecord() {
    itemParamMaster record;
    record.id = -1;
    return record;
}

Player* player() {
    return PlayerManager::getInstance()->player;
}

}  // namespace

ItemManager* ItemManager::getInstance() {
    static ItemManager* instance = new ItemManager();
    return instance;
}

void ItemManager::init() {
    // fillRecords appends, so without this a second init would double the records.
    itemMasterList.clear();
    const MasterDataManager* master = MasterDataManager::getInstance();
    fillRecords(master->getMasterTable(kItemTable), true);
    uiIconList = master->getMasterTable(kIconTable);
    sortList = master->getMasterTable(kSortTable);
}

// Appends one record per row in table order. Without withUnlockFlag, unlock_flag keeps the default
// value of the record.
void ItemManager::fillRecords(const VariantList& rows, bool withUnlockFlag) {
    for (const Variant& value : rows) {
        // A row that is not a map (or lacks a column) reads as zeros and empty texts.
        const VariantMap& row = value.asVariantMap();
        itemParamMaster record;
        for (const IntColumn& c : kIntColumns) record.*c.field = engine::valueOf(row, c.column).asInt();
        if (withUnlockFlag) record.unlock_flag = engine::valueOf(row, "unlock_flag").asInt();
        for (const TextColumn& c : kTextColumns) record.*c.field = engine::valueOf(row, c.column).asString();
        itemMasterList.push_back(std::move(record));
    }
}

// Searches from the front, so the first record wins if an id occurs twice. The pointer leads into
// itemMasterList and must not be kept across a refill of that list.
const itemParamMaster* ItemManager::findRecord(int id) const {
    for (const itemParamMaster& record : itemMasterList) {
        if (record.id == id) return &record;
    }
    return nullptr;
}

// Returns a copy, which stays valid when the list is refilled.
itemParamMaster ItemManager::getMasterItemParam(int id) const {
    const itemParamMaster* record = findRecord(id);
    return record == nullptr ? missingRecord() : *record;
}

// Only builds an entry and returns it; what the player holds is not changed. An unknown id gives
// an entry with the requested itemId and count but a master.id of -1.
itemParamPlayer ItemManager::addItem(int id, int count) const {
    itemParamPlayer item;
    item.itemId = id;
    item.count = count;
    item.master = getMasterItemParam(id);
    if (item.master.id == -1) engine::log("-- MasterItem not found id:%d --", id);
    return item;
}

// Returns a copy of the held entry. An item that is not held, or a missing player, leads to a
// fresh entry with count 0, so the caller gets an entry in each case.
itemParamPlayer ItemManager::getPlayerItemParam(int id) const {
    const itemParamMaster master = getMasterItemParam(id);
    if (Player* p = player()) {
        for (const itemParamPlayer& held : p->getGameItemListAll(0, 0)) {
            if (held.master.id == master.id) return held;
        }
    }
    return addItem(id, 0);
}

// Searches held items, not the master list, so 0 may just mean that the player holds none of that
// category. The first match in the list's order is taken.
int ItemManager::getItemIdfromCategoryId(int type, int categoryId) const {
    if (Player* p = player()) {
        for (const itemParamPlayer& held : p->getGameItemList(type, 0)) {
            if (held.master.category_id == categoryId) return held.master.id;
        }
    }
    return 0;
}

// Knows only items the player holds, unlike getIconIdfromItemId, which reads the master records.
int ItemManager::getCategoryIdfromItemId(int id) const {
    if (Player* p = player()) {
        for (const itemParamPlayer& held : p->getGameItemListAll(0, 0)) {
            if (held.master.id == id) return held.master.category_id;
        }
    }
    return 0;
}

int ItemManager::getIconIdfromItemId(int id) const {
    const itemParamMaster* record = findRecord(id);
    return record == nullptr ? 0 : record->icon_id;
}

std::string ItemManager::getItemName(int id) const {
    const itemParamMaster* record = findRecord(id);
    return record == nullptr ? std::string() : record->name;
}

std::string ItemManager::getIconFileNameActive(int iconId) const {
    return MasterTable::asString(uiIconList, iconId, "activate", __func__);
}

std::string ItemManager::getIconFileNameDeactive(int iconId) const {
    return MasterTable::asString(uiIconList, iconId, "deactivate", __func__);
}

std::string ItemManager::getSortName(int n) const {
    return MasterTable::asString(sortList, n, "name", __func__);
}

// Copies the matching records in table order and gives an empty list when the type has none. The
// second argument has no effect.
std::vector<itemParamMaster> ItemManager::getMasterList(int type, int /*extra*/) const {
    std::vector<itemParamMaster> records;
    for (const itemParamMaster& record : itemMasterList) {
        if (record.type == type) records.push_back(record);
    }
    return records;
}

// n counts from 0, with 0 standing for row kFruitIconFirst of the icon table.
std::string ItemManager::getFruitIconName(int n) const {
    return getIconFileNameActive(n + kFruitIconFirst);
}

void ItemManager::masterDataUpdata(const VariantList& rows) {
    // Once records are loaded the call does nothing, so these rows neither replace nor mix with
    // those from init. The sort table is not fetched here, which leaves getSortName dependent on
    // init.
    if (!itemMasterList.empty()) return;
    fillRecords(rows, false);
    uiIconList = MasterDataManager::getInstance()->getMasterTable(kIconTable);
}
