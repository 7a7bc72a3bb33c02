/*
 * Each method reads one cell of the guardian manager's table, with the magic type as the row and a
 * fixed or composed column name.
 */
#include "menus/MagicTextLookup.h"

#include "data/MasterTable.h"
#include "dungeon/guardian/GuardianManager.h"

std::string MagicTextLookup::getEffect(int magicType) {
    return MasterTable::asString(GuardianManager::getInstance()->dungeonMagicTable, magicType, "effect",
                                 "getDungeonMagicEffect");
}

std::string MagicTextLookup::getInfo(int magicType, int line) {
    return MasterTable::asString(GuardianManager::getInstance()->dungeonMagicTable, magicType,
                                 "info" + std::to_string(line), "getDungeonMagicInfo");
}

int MagicTextLookup::getAttribute(int magicType) {
    return MasterTable::asInt(GuardianManager::getInstance()->dungeonMagicTable, magicType, "attribute",
                              "getDungeonMagicAttribute");
}
