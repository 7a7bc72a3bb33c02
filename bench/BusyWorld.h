// The busiest world map of the package, as the world-map benchmarks build it: all 14 towns open and fully
// planted (45 fruiting plants and 21 animals a town), the avatar and guardian placed and the ring walked to
// its middle. Main thread only; one at a time, as the managers it fills are the game's singletons.
#pragma once

#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "world/parts/GroundManager.h"
#include "world/parts/PartsManager.h"
#include "world/parts/WorldCharaManager.h"
#include "world/parts/WorldGuardianManager.h"

namespace bench {

struct BusyWorld {
    static constexpr float kFrame = 1.0f / 60.0f;
    static constexpr int kTowns = 14;

    engine::Scene* scene = nullptr;
    engine::Layer* layer = nullptr;
    GroundManager* ground = nullptr;
    PartsManager* parts = nullptr;
    WorldCharaManager* avatar = nullptr;
    WorldGuardianManager* guardian = nullptr;
    WorldVuzo* vuzo = nullptr;

    // Resets the director, loads the package's tables and builds the map on a running scene.
    static BusyWorld build();
    // Gives back what build() filled, so the next benchmark starts from a clean director.
    void tearDown();
};

}  // namespace bench
