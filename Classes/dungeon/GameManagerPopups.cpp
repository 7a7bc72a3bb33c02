// The run's continue offer and pause menu. Until those popups exist the makers give none: a death waits
// in state 2 for resurrect or giveUp, and a pause holds the run until setIsPause(false).
#include "dungeon/GameManager.h"
#include "ui/ModalLayer.h"

ModalLayer* GameManager::makeContinueLayer() {
    return nullptr;
}

ModalLayer* GameManager::makePauseLayer() {
    return nullptr;
}

void GameManager::refreshGuardianMana(int, int) {}
