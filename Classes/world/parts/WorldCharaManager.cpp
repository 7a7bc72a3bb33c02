/*
 * Passes calls on to one avatar, held by a counted reference so that it outlives the autorelease
 * pool it is created in. Without an avatar the move calls return 0.
 */
#include "world/parts/WorldCharaManager.h"

WorldCharaManager* WorldCharaManager::getInstance() {
    static WorldCharaManager* instance = new WorldCharaManager();
    return instance;
}

void WorldCharaManager::init() {
    vuzo_ = engine::createAutoreleased<WorldVuzo>();
}

bool WorldCharaManager::instant(engine::Node* worldLayer) {
    // Makes the avatar when init has not run or reset dropped it.
    if (!vuzo_) init();
    return vuzo_ && vuzo_->initialize(worldLayer);
}

void WorldCharaManager::update(float /*dt*/, int carryingMode) {
    if (vuzo_) vuzo_->update(carryingMode);
}

int WorldCharaManager::moveToGroundLeft(const engine::Vec2& point, int openBlocks) {
    return vuzo_ ? vuzo_->moveToGroundLeft(point, openBlocks) : 0;
}

int WorldCharaManager::moveToGroundRight(const engine::Vec2& point, int openBlocks) {
    return vuzo_ ? vuzo_->moveToGroundRight(point, openBlocks) : 0;
}

void WorldCharaManager::moveToGroundStop() {
    if (vuzo_) vuzo_->moveToGroundStop();
}
