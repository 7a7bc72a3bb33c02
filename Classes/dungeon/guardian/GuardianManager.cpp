#include "dungeon/guardian/GuardianManager.h"

#include "data/MasterDataManager.h"
#include "data/MasterTable.h"
#include "engine/base/Log.h"

namespace {

// Column of each magic attribute in a magic-level row, by attribute index.
constexpr const char* kLevelInfoColumns[GuardianManager::kMagicAttributeCount] = {
    "fire_info", "power_info", "light_info", "snowstorm_info", "bubble_info",
    "life_info", "tree_info",  "bind_info",  "double_info"};

}  // namespace

GuardianManager* GuardianManager::getInstance() {
    static GuardianManager* instance = new GuardianManager();
    return instance;
}

Guardian* GuardianManager::init() {
    engine::log("-- Guardian Manager Init --");
    dungeonMagicTable = MasterDataManager::getInstance()->getMasterTable(kDungeonMagicTable);
    if (!guardian) guardian = new Guardian();
    return guardian;
}

void GuardianManager::setAddMana(int mana) {
    manaAdded += mana;
}

std::string GuardianManager::getDungeonMagicName(int magicType) const {
    return MasterTable::asString(dungeonMagicTable, magicType, "magic_name", "getDungeonMagicName");
}

int GuardianManager::getMagicIconId(int magicType) const {
    return MasterTable::asInt(dungeonMagicTable, magicType, "ui_icon_id", "getMagicIconId");
}

std::string GuardianManager::getMagicLevelInfo(int level, int attribute) const {
    if (attribute < 0 || attribute >= kMagicAttributeCount) return "";
    return MasterTable::asString(MasterDataManager::getInstance()->getMasterTable(kMagicLevelTable), level,
                                 kLevelInfoColumns[attribute], "getMagicLevelInfo");
}
