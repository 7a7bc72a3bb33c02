#pragma once
// The run's ghosts: placed from the floor's "enemy" objects, spawned beside the screen while the camera
// stands still, called by monsters (reserved until the next frame), bound by the guardian's magic and
// cleared by a continue. The run controller calls init and parentAdd after the floor is built, then
// update once per frame while the run is playing.
// Ownership: a plain singleton created on first use and never destroyed. It keeps a reference to each
// ghost of the run (the next init lets them go); the ghosts are shown on the run's map layer, which owns
// them in the node tree. Main thread only.
#include <array>
#include <vector>

#include "dungeon/guardian/Ghost.h"
#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"

namespace engine {
class Node;
}

class GhostManager {
public:
    static constexpr int kGhostZ = -1500;
    static constexpr int kPopLevels = 5;
    static constexpr int kPopInterval = 120;
    static constexpr const char* kGhostFrame = "chip_30_block.png";
    // The band of screen heights (design points at a 1334-point screen) in which a ghost comes into play.
    static constexpr float kBandBottom = -143.0f;
    static constexpr float kBandTop = 1081.0f;
    enum Kind { KindPlaced = 0, KindCalled = 1 };

    static GhostManager* getInstance();

    // Per run: lets the last run's ghosts go and places a kind-0 ghost on each "enemy" object's chip.
    void init();
    // Adds every ghost of the run to the map layer.
    void parentAdd(engine::Node* layer);
    // One frame: fog colours, activation by the camera, the state cycles, the idle spawn (unless the map
    // layer moved this frame) and the reserved ghosts joining.
    void update(engine::Node* layer, bool scrolled);
    // A ghost of `kind` at a map-layer point; null (and a log line) when its sprite frame is not loaded.
    Ghost* setGhost(const engine::Vec2& point, int kind);
    Ghost* setGhost(const engine::Vec2& point, int kind, engine::Node* layer);
    // A ghost that joins at the next update, on the screen's side away from the avatar, above `point`.
    Ghost* setReserveGhost(const engine::Vec2& point, int kind);
    // The idle spawn; true when a ghost was made.
    bool popGhost(engine::Node* layer);
    // Every active ghost stops; mode 0 fades it away after 3 s, mode 1 ends it now.
    void killGhost(int mode);
    // Every active ghost is bound for `seconds` (a pending explosion is cancelled).
    void bindGhost(float seconds);
    // The chip ids (-1 for none) right of, above, left of and below a point, one cell away.
    void getBlock(int x, int y, int chipIds[4]) const;

    // Back to the first-use state (tests).
    void resetForTesting();

    int popLevel = 0;
    std::vector<engine::RefPtr<Ghost>> ghosts;
    std::vector<engine::RefPtr<Ghost>> reservedGhosts;
    int idleFrames = 0;
    std::array<int, kPopLevels> popIntervals{kPopInterval, kPopInterval, kPopInterval, kPopInterval,
                                             kPopInterval};

private:
    GhostManager() = default;
    // A new ghost of `kind` with the settings of its kind and source; null when it cannot be made.
    Ghost* makeGhost(int kind, bool reserved);
    static void addToLayer(Ghost* ghost, engine::Node* layer);
    // The fog over the ghost's cell decides its colours.
    static void applyFog(Ghost* ghost);
};
