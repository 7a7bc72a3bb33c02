#pragma once
// What the player tests stand on: a fresh record from the player manager's init, stored settings in a
// fresh writable folder, the local time zone fixed (nine hours east of UTC, so local and UTC dates differ),
// the log captured, a fresh game-API client, and master tables installed from JSON text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "Util/JsonConverter.h"
#include "data/MasterDataManager.h"
#include "data/PlayerManager.h"
#include "engine/system/FileUtils.h"
#include "engine/system/UserDefault.h"
#include "engine/system/support/TemporaryFolder.h"
#include "engine/system/support/VariantPrinter.h"
#include "net/ServerApiCalls.h"
#include "support/LogCapture.h"

namespace playertest {

using engine::valueOf;
using engine::Variant;
using engine::VariantList;
using engine::VariantMap;

inline VariantMap parse(const std::string& json) {
    return JsonConverter::getInstance()->convertToValueMap(json.c_str());
}

inline VariantList parseList(const std::string& json) {
    return JsonConverter::getInstance()->convertToValueVector(json.c_str());
}

class PlayerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("TZ", "JST-9", 1);
        ::tzset();
        engine::UserDefault::destroyInstance();
        engine::FileUtils::getInstance()->setWritablePath(folder_.path());
        ServerApiCalls::destroyInstance();
        MasterDataManager::getInstance()->init();
        manager()->init();
        manager()->levelTable.clear();
        log_.clear();
    }

    void TearDown() override {
        ServerApiCalls::destroyInstance();
        engine::UserDefault::destroyInstance();
        engine::FileUtils::getInstance()->resetForTesting();
    }

    // Reads the stored settings again, as a new start of the program does.
    void restart() {
        engine::UserDefault::destroyInstance();
        manager()->init();
    }

    static PlayerManager* manager() { return PlayerManager::getInstance(); }
    static Player& record() { return *PlayerManager::getInstance()->player; }
    static Player::PlayerParam& param() { return PlayerManager::getInstance()->player->playerParam; }

    static void installMasterTable(int number, const std::string& rowsJson) {
        MasterDataManager::getInstance()->setMasterData(number, parseList(rowsJson));
    }

    bool logged(const std::string& text) const { return log_.count(text) > 0; }

    testsupport::LogCapture log_;
    testsupport::TemporaryFolder folder_;
};

}  // namespace playertest
