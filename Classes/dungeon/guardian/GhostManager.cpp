#include "dungeon/guardian/GhostManager.h"

GhostManager* GhostManager::getInstance() {
    static GhostManager* instance = new GhostManager();
    return instance;
}

void GhostManager::setReserveGhost(const engine::Vec2& point, int count) {
    reservations.emplace_back(point, count);
}
