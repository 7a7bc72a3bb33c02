/*
 * Routes the world map's movement, carrying and tower requests to the one guardian held by a
 * shared instance. With no guardian held, a request's callback is dropped without being called, so
 * a caller must not wait on it until instant has returned true.
 */
#include "world/parts/WorldGuardianManager.h"

WorldGuardianManager* WorldGuardianManager::getInstance() {
    static WorldGuardianManager* instance = new WorldGuardianManager();
    return instance;
}

bool WorldGuardianManager::instant(engine::Node* worldLayer) {
    // The held reference is overwritten whatever the result, so a failed build also lets go of the
    // previous guardian, and the forwarding calls then do nothing until another instant succeeds.
    guardian_ = engine::createAutoreleased<WorldGuardian>(worldLayer);
    return static_cast<bool>(guardian_);
}

void WorldGuardianManager::update(float dt, const engine::Rect& viewRect) {
    if (guardian_) guardian_->update(dt, viewRect);
}

void WorldGuardianManager::moveToGroundLeft() {
    if (guardian_) guardian_->controller_MoveToGroundLeft();
}

void WorldGuardianManager::moveToGroundRight() {
    if (guardian_) guardian_->controller_MoveToGroundRight();
}

void WorldGuardianManager::moveToGroundStop() {
    if (guardian_) guardian_->controller_Stop();
}

void WorldGuardianManager::moveToCenter(const WorldGuardian::Callback& callback) {
    if (guardian_) guardian_->moveToCenter(callback);
}

void WorldGuardianManager::vuzoCatch(const WorldGuardian::Callback& callback) {
    if (guardian_) guardian_->vuzoCatch(callback);
}

void WorldGuardianManager::vuzoRelease(const WorldGuardian::Callback& callback) {
    if (guardian_) guardian_->vuzoRelease(callback);
}

void WorldGuardianManager::towerMoveStart(const WorldGuardian::Callback& callback) {
    if (guardian_) guardian_->towerMoveStart(callback);
}

void WorldGuardianManager::towerMoveEnd(const WorldGuardian::Callback& callback) {
    if (guardian_) guardian_->towerMoveEnd(callback);
}
