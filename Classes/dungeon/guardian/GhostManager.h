#pragma once
// The ghosts as the floor's rules reach them: a monster reserves a ghost at a point. Stands in until
// the ghosts are built and only keeps the reservations. A singleton created on first use and never
// destroyed; main thread only.
#include <utility>
#include <vector>

#include "engine/base/Geometry.h"

class GhostManager {
public:
    static GhostManager* getInstance();
    void setReserveGhost(const engine::Vec2& point, int count);
    void resetForTesting() { reservations.clear(); }

    std::vector<std::pair<engine::Vec2, int>> reservations;

private:
    GhostManager() = default;
};
