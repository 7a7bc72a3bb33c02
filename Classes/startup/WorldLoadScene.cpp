#include "startup/WorldLoadScene.h"

#include <functional>

#include "Util/SceneManager.h"
#include "data/PlayerManager.h"
#include "dungeon/avatar/CharacterManager.h"
#include "dungeon/guardian/GuardianManager.h"
#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "net/ServerApiCalls.h"

namespace {

ServerApiCalls* api() {
    return ServerApiCalls::getInstance();
}

PlayerManager* players() {
    return PlayerManager::getInstance();
}

Player::PlayerParam* param() {
    Player* player = players()->player;
    return player ? &player->playerParam : nullptr;
}

struct StepHandler {
    int step;
    void (WorldLoadScene::*handler)();
};
constexpr StepHandler kStepHandlers[] = {
    {1, &WorldLoadScene::getLoginBonus},    {2, &WorldLoadScene::getTotalLoginBonus},
    {3, &WorldLoadScene::getHarvestCheck},  {4, &WorldLoadScene::callbackHarvestCheck},
    {5, &WorldLoadScene::getHarvestResult}, {6, &WorldLoadScene::callbackHarvestResult},
    {7, &WorldLoadScene::getWorldMapData},
};

}  // namespace

engine::Scene* WorldLoadScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    auto* layer = engine::createAutoreleased<WorldLoadScene>();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

bool WorldLoadScene::init() {
    engine::log("-- WorldLoadScene init --");
    if (!WorldSceneLayer::init(0, false)) return false;
    loadStep = 0;
    // A support friend chosen for the last run is not carried into the next one.
    if (Player::PlayerParam* p = param()) {
        p->selectSupport = 0;
        p->supportFriend.clear();
    }
    players()->initUseMasterData();
    setIsLoading(true, 1);
    scheduleUpdate();
    return true;
}

void WorldLoadScene::update(float dt) {
    // Before the error watch runs: a refusal of another command that keeps the player here clears the
    // client's result, and with it a good reply of the current step that came first.
    holdReply();
    WorldSceneLayer::update(dt);
    if (getIsAlertShown()) {
        // A refusal that keeps the player here clears the client's result, so what the current step waits
        // for may be gone; whether it is, the step's own outcome tells once the alert has gone.
        if (loadStep == kLastStep)
            isBatchFailed = true;
        else
            isStepAlerted = true;
        return;
    }
    updateStep();
}

void WorldLoadScene::updateStep() {
    if (loadStep == 0) {
        firstStep();
        return;
    }
    if (loadStep == kLastStep) {
        nextScene(0.0f);
        return;
    }
    for (const StepHandler& entry : kStepHandlers) {
        if (entry.step == loadStep) {
            (this->*entry.handler)();
            return;
        }
    }
}

void WorldLoadScene::sendStep(bool (ServerApiCalls::*command)()) {
    ServerApiCalls* client = api();
    stepFailuresBefore = client->failedCount;
    isStepAlerted = false;
    heldReply.clear();
    (client->*command)();
}

const char* WorldLoadScene::stepReplyKey() const {
    switch (loadStep) {
        case 1:
        case 2:
            return "bonus_info";
        case 4:
            return "harvest_check_info";
        case 6:
            return "harvest_history_info";
        default:
            return nullptr;
    }
}

void WorldLoadScene::holdReply() {
    ServerApiCalls* client = api();
    if (stepReplyKey() == nullptr || !client->isResultReady) return;
    // Later members win, as they would in the client's own accumulated result.
    for (auto& [name, value] : client->takeResultData()) heldReply[name] = std::move(value);
    hasHeldReply = true;
}

WorldLoadScene::Outcome WorldLoadScene::stepOutcome() {
    ServerApiCalls* client = api();
    if (client->isWorking()) return Outcome::Waiting;
    holdReply();
    const char* key = stepReplyKey();
    const bool ownReply = key != nullptr && heldReply.count(key) != 0;
    // No reply of the step's own: its command failed, or an alert's refusal cleared what it brought.
    const bool failed = client->failedCount != stepFailuresBefore || isStepAlerted;
    if (!ownReply && (failed || !hasHeldReply)) return failed ? Outcome::Failed : Outcome::Waiting;
    // A good reply counts even when another command's error was shown meanwhile.
    players()->mergeResultData(std::move(heldReply));
    heldReply.clear();
    hasHeldReply = false;
    return Outcome::Answered;
}

// Applies the step's reply and runs then, or gives the step up; false while it still waits.
bool WorldLoadScene::decideStep(const std::function<void()>& then) {
    switch (stepOutcome()) {
        case Outcome::Waiting:
            return false;
        case Outcome::Answered:
            then();
            return true;
        case Outcome::Failed:
            goOnWithout();
            return true;
    }
    return false;
}

bool WorldLoadScene::goOnWithout() {
    Player::PlayerParam* p = param();
    switch (loadStep) {
        case 1:
            // No daily bonus this time: the total bonus is still asked for.
            engine::log("-- WorldLoadScene: login bonus failed, going on --");
            loadStep = 2;
            sendStep(&ServerApiCalls::serverApi_GetTotalLoginBonus);
            return true;
        case 2:
            engine::log("-- WorldLoadScene: total login bonus failed, going on --");
            loadStep = 3;
            return true;
        case 4:
            // No harvest known: the world map's own check asks again.
            engine::log("-- WorldLoadScene: harvest check failed, going on --");
            if (p) p->harvest_check_info["is_harvest"] = false;
            loadStep = 7;
            return true;
        case 6:
            // Without the history there is no result to show; the world map's check finds the harvest.
            engine::log("-- WorldLoadScene: harvest history failed, going on --");
            if (p) p->harvest_check_info["is_harvest"] = false;
            loadStep = 7;
            return true;
        default:
            // A step that sends its command has nothing to give up.
            return false;
    }
}

void WorldLoadScene::firstStep() {
    Player::PlayerParam* p = param();
    if (p && engine::valueOf(p->user_info, "first_login").asBool()) {
        loadStep = 1;
        sendStep(&ServerApiCalls::serverApi_GetLoginBonus);
    } else {
        loadStep = 3;
    }
}

void WorldLoadScene::getLoginBonus() {
    decideStep([this] {
        if (Player* player = players()->player) player->loginBonusInput();
        loadStep = 2;
        sendStep(&ServerApiCalls::serverApi_GetTotalLoginBonus);
    });
}

void WorldLoadScene::getTotalLoginBonus() {
    decideStep([this] {
        if (Player* player = players()->player) player->totalLoginBonusInput();
        loadStep = 3;
    });
}

void WorldLoadScene::getHarvestCheck() {
    loadStep = 4;
    sendStep(&ServerApiCalls::serverApi_CheckHarvest);
}

void WorldLoadScene::callbackHarvestCheck() {
    decideStep([this] {
        Player::PlayerParam* p = param();
        loadStep = p && engine::valueOf(p->harvest_check_info, "is_harvest").asBool() ? 5 : 7;
    });
}

void WorldLoadScene::getHarvestResult() {
    loadStep = 6;
    sendStep(&ServerApiCalls::serverApi_GetHarvestHistory);
}

void WorldLoadScene::callbackHarvestResult() {
    decideStep([this] {
        // The history's reply may bring a fresh check; the world map still has a result to show.
        if (Player::PlayerParam* p = param()) p->harvest_check_info["is_harvest"] = true;
        loadStep = 7;
    });
}

void WorldLoadScene::getWorldMapData() {
    ServerApiCalls* client = api();
    client->resetApiResultCode();
    isBatchFailed = false;
    client->serverApi_GetPlayerStatus();
    client->serverApi_GetUserWorld(players()->visitUserId);
    client->serverApi_GetUserAnimalPlant(0);
    client->serverApi_GetItemList();
    client->serverApi_GetCustomizeGiant();
    client->serverApi_GetCustomizeUser();
    client->serverApi_GetEvent();
    loadStep = kLastStep;
}

void WorldLoadScene::nextScene(float) {
    if (loadStep != kLastStep || getIsAlertShown()) return;
    ServerApiCalls* client = api();
    if (client->isWorking()) {
        // One look-again at a time: the per-frame step does not stack timers.
        if (!isScheduled("nextScene"))
            scheduleOnce([this](float dt) { nextScene(dt); }, kNextSceneSeconds, "nextScene");
        return;
    }
    // Without the whole batch the map would open on a model partly old: once the error watch's alert
    // has been closed (the player stays here), the batch goes out again.
    if (isBatchFailed || client->apiResultCode != 0 || !client->checkHttpStatuCode()) {
        engine::log("-- WorldLoadScene: world data incomplete, asking again --");
        client->resetResultData();
        client->isResultReady = false;
        loadStep = 7;
        return;
    }
    if (client->isWorking() || !client->isResultReady) return;
    players()->serverDataUpdate();
    PlayerManager* manager = players();
    manager->updateUserAnimalData();
    manager->updateUserPlantData();
    manager->updateWorldMap();
    manager->updateUserItemData();
    manager->updateGurdianDataFromPlayer(GuardianManager::getInstance()->guardian);
    manager->updateCharcterDataFromPlayer(CharacterManager::getInstance()->avatar);
    if (Player::PlayerParam* p = param(); p && p->lastFriendMax == -1)
        p->lastFriendMax = engine::valueOf(p->user_info, "friend_max").asInt();
    setIsLoading(false, 0);
    loadStep = kLeftStep;
    SceneManager::getInstance()->changeScene(kWorldMapScene, SceneManager::REPLACE);
}
