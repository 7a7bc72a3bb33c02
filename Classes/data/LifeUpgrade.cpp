#include "data/LifeUpgrade.h"

#include <cstdint>

#include "data/DiamondTotal.h"
#include "data/Player.h"
#include "data/PlayerManager.h"
#include "engine/base/Log.h"
#include "engine/system/UserDefault.h"
#include "net/ServerApiCalls.h"

namespace {

int64_t heldStones() {
    const Player* player = PlayerManager::getInstance()->player;
    if (player == nullptr) return 0;
    return diamondTotal(player->playerParam.user_info);
}

}  // namespace

bool LifeUpgrade::request() {
    if (state != State::None) return false;
    state = State::Waiting;
    return true;
}

LifeUpgrade::Outcome LifeUpgrade::poll() {
    ServerApiCalls* api = ServerApiCalls::getInstance();
    if (state == State::None || api->isWorking()) return Outcome::None;
    if (state == State::Waiting) {
        failuresBefore = api->failedCount;
        stonesBefore = heldStones();
        state = State::Sent;
        api->serverApi_UseStone(kUseType);
        return Outcome::None;
    }
    const bool failed = api->failedCount != failuresBefore;
    if (state == State::Sent && failed) {
        // A payment without an answer may still have been taken (its reply lost or late): the record is
        // read back, and a payment that went through counts instead of being lost.
        failuresBefore = api->failedCount;
        state = State::Checking;
        api->serverApi_GetPlayerStatus();
        return Outcome::None;
    }
    bool paid = !failed;
    if (state == State::Checking && paid) {
        if (api->isResultReady) PlayerManager::getInstance()->serverDataUpdate();
        paid = heldStones() == stonesBefore - kPrice;
    }
    state = State::None;
    Player* player = PlayerManager::getInstance()->player;
    if (!paid || player == nullptr) {
        engine::log("-- UseStone for the life limit was not confirmed; the life limit stays --");
        return Outcome::Refused;
    }
    int32_t& count = player->playerParam.lifeAddCount;
    ++count;
    engine::UserDefault::getInstance()->setIntegerForKey(kStoredCountKey, count);
    return Outcome::Accepted;
}

void LifeUpgrade::loadStored(Player& player) {
    const int stored = engine::UserDefault::getInstance()->getIntegerForKey(kStoredCountKey);
    // A stored value out of range (a damaged settings file) counts as none bought.
    player.playerParam.lifeAddCount = stored >= 0 && stored <= INT32_MAX / 5 ? stored : 0;
}
