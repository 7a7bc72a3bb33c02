/*
 * Looks up what a recovery costs and restores, as single integer cells of two master tables. init
 * has to run first, because the getters read the member copies it fills and never go back to the
 * master data. The diamond getters index one table and the rest index the other, so a row number
 * valid for one need not be valid for the other.
 */
#include "data/RecoveryManager.h"

#include "data/MasterDataManager.h"
#include "data/MasterTable.h"
#include "engine/base/Log.h"

RecoveryManager* RecoveryManager::getInstance() {
    static RecoveryManager* instance = new RecoveryManager();
    return instance;
}

void RecoveryManager::init() {
    engine::log("-- Recovery Manager Init -- ");
    const MasterDataManager* master = MasterDataManager::getInstance();
    // Both copies are replaced together, so a later init picks up changed master data for the two
    // tables at once.
    recoverDiamondList = master->getMasterTable(kRecoverDiamondTable);
    recoverList = master->getMasterTable(kRecoverTable);
}

int RecoveryManager::getRecoveryId(int n) const {
    return MasterTable::asInt(recoverDiamondList, n, "recovery_id", __func__);
}
int RecoveryManager::getUseDiamondNum(int n) const {
    return MasterTable::asInt(recoverDiamondList, n, "use_num", __func__);
}
int RecoveryManager::getRecoveryType(int n) const {
    return MasterTable::asInt(recoverList, n, "type", __func__);
}
int RecoveryManager::getRecoveryLife(int n) const {
    return MasterTable::asInt(recoverList, n, "life", __func__);
}
int RecoveryManager::getRecoveryStamina(int n) const {
    return MasterTable::asInt(recoverList, n, "stamina", __func__);
}
int RecoveryManager::getRecoveryDungeonMana(int n) const {
    return MasterTable::asInt(recoverList, n, "dungeon_mana", __func__);
}
int RecoveryManager::getRecoveryWorldMana(int n) const {
    return MasterTable::asInt(recoverList, n, "world_mana", __func__);
}
