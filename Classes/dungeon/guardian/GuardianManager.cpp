#include "dungeon/guardian/GuardianManager.h"

#include "data/MasterDataManager.h"
#include "data/MasterTable.h"
#include "engine/base/Log.h"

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
