/*
 * Creates the shared clock on first request; init also stops it, which reset() does not.
 */
#include "dungeon/run/GameTimer.h"

GameTimer* GameTimer::getInstance() {
    static GameTimer* instance = new GameTimer();
    return instance;
}

void GameTimer::init() {
    isRunning = false;
    totalTime = endTime = 0.0f;
}
