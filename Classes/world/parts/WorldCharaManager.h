#pragma once
// Owns the world map's avatar and forwards the scene's calls to it; the avatar object is made once at
// login (init) and rebuilt into each world map's layer (instant). Calls before init do nothing. A
// singleton created on first use and never destroyed; main thread only.
#include "engine/base/RefPtr.h"
#include "world/parts/WorldVuzo.h"

class WorldCharaManager {
public:
    static WorldCharaManager* getInstance();

    void init();
    bool instant(engine::Node* worldLayer);
    void update(float dt, int carryingMode);
    int moveToGroundLeft(const engine::Vec2& point, int openBlocks);
    int moveToGroundRight(const engine::Vec2& point, int openBlocks);
    void moveToGroundStop();

    WorldVuzo* getVuzo() const { return vuzo_.get(); }
    // Drops the avatar (tests).
    void reset() { vuzo_ = nullptr; }

private:
    WorldCharaManager() = default;
    engine::RefPtr<WorldVuzo> vuzo_;
};
