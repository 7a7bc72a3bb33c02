#pragma once
// The ghosts as the floor's rules and the avatar reach them: a monster reserves a ghost at a point, the
// goal block kills the ghosts. Stands in until the ghosts are built and only keeps the requests. A singleton
// created on first use and never destroyed; main thread only.
#include <utility>
#include <vector>

#include "engine/base/Geometry.h"

class GhostManager {
public:
    static GhostManager* getInstance();
    void setReserveGhost(const engine::Vec2& point, int count);
    void killGhost(int mode) { kills.push_back(mode); }
    void resetForTesting() {
        reservations.clear();
        kills.clear();
    }

    std::vector<std::pair<engine::Vec2, int>> reservations;
    std::vector<int> kills;

private:
    GhostManager() = default;
};
