// The run's continue offer and pause menu.
#include "dungeon/GameManager.h"
#include "dungeon/continue/ContinueLayer.h"
#include "dungeon/continue/PauseLayer.h"
#include "dungeon/guardian/Guardian.h"
#include "dungeon/guardian/GuardianManager.h"
#include "ui/ModalLayer.h"

// Both callbacks capture raw pointers. The resurrection one also captures the layer, so the
// recovery values are read when the player chooses, not while the layer is being built.
ModalLayer* GameManager::makeContinueLayer() {
    ContinueLayer* layer = engine::createAutoreleased<ContinueLayer>();
    if (!layer) return nullptr;
    layer->continueMode = 1;
    const Guardian* guardian = GuardianManager::getInstance()->guardian;
    // Without a guardian the offer is built with a maximum of 0.
    layer->maxMana = guardian ? guardian->maxMana : 0;
    layer->resurrectionCallback = [this, layer] {
        resurrect(layer->getRecoveryLife(), layer->getRecoveryType(), layer->getRecoveryMana());
    };
    layer->giveUpCallback = [this] { giveUp(); };
    return layer;
}

// The offer fades in over its own time and builds its menu at the end of the fade.
void GameManager::activateContinueLayer(ModalLayer* layer) {
    // The cast makes the call go through the ContinueLayer type. Any other layer takes the plain
    // ModalLayer call, and a null layer fails both tests, so nothing happens.
    if (auto* offer = dynamic_cast<ContinueLayer*>(layer)) {
        offer->setIsActive(true);
    } else if (layer) {
        layer->setIsActive(true);
    }
}

ModalLayer* GameManager::makePauseLayer() {
    PauseLayer* layer = engine::createAutoreleased<PauseLayer>();
    if (!layer) return nullptr;
    layer->resumeCallback = [this] { pushPause(); };
    return layer;
}

void GameManager::refreshGuardianMana(int recoveryType, int recoveryMana) {
    GuardianManager::getInstance()->refreshMana(recoveryType, recoveryMana);
}
