/*
 * Forwards each call to the ring held in ground_, which init must set up first; after that update
 * is meant to run every frame, applying the speed that the move calls or stop have set.
 */
#include "world/parts/GroundManager.h"

GroundManager* GroundManager::getInstance() {
    static GroundManager* instance = new GroundManager();
    return instance;
}

bool GroundManager::init(engine::Node* worldLayer) {
    AnimeGround* ground = AnimeGround::create();
    if (ground == nullptr) return false;
    // Held before its init runs, so the ring is kept even when a null layer makes init return
    // false.
    ground_ = ground;
    return ground->init(worldLayer);
}

void GroundManager::update(float dt, int carryingMode, int /*currentBlock*/) {
    if (ground_) ground_->update(dt, carryingMode);
}

void GroundManager::moveToGroundLeft() {
    if (ground_) ground_->moveToLeft();
}

void GroundManager::moveToGroundRight() {
    if (ground_) ground_->moveToRight();
}

void GroundManager::stop() {
    if (ground_) ground_->stop();
}

void GroundManager::Left() {
    if (ground_) ground_->Left();
}

void GroundManager::Right() {
    if (ground_) ground_->Right();
}

void GroundManager::nullPartsDestroy() {
    if (ground_) ground_->nullPartsDestroy();
}

bool GroundManager::createNullParts() {
    return ground_ ? ground_->createNullParts() : true;
}
