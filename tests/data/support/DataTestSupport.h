#pragma once
// What the data-model tests stand on: tables written as JSON text, put into the master-data manager at a
// master table number, and a fresh player record. Header only; main thread.
#include <string>

#include "Util/JsonConverter.h"
#include "data/MasterDataManager.h"
#include "data/PlayerManager.h"
#include "engine/base/Variant.h"

namespace datatest {

// A table from a JSON array of row objects.
inline engine::VariantList rows(const std::string& json) {
    return JsonConverter::getInstance()->convertToValueVector(json.c_str());
}

// Empties every table of the master-data manager, then sets master table `number` to `json`.
inline void freshMaster() {
    MasterDataManager::getInstance()->init();
}
inline void setMaster(int number, const std::string& json) {
    MasterDataManager::getInstance()->setMasterData(number, rows(json));
}

// A new player record with its defaults.
inline Player& freshPlayer() {
    PlayerManager::getInstance()->init();
    return *PlayerManager::getInstance()->player;
}

}  // namespace datatest
