#pragma once
// Holds the guardian of the world map built last (instant makes a new one into the scene's world layer)
// and forwards the scene's calls to it; every call is a no-op before the first instant. A singleton
// created on first use and never destroyed; main thread only.
#include "engine/base/RefPtr.h"
#include "world/parts/WorldGuardian.h"

class WorldGuardianManager {
public:
    static WorldGuardianManager* getInstance();

    void init() {}
    bool instant(engine::Node* worldLayer);
    void update(float dt, const engine::Rect& viewRect);
    void moveToGroundLeft();
    void moveToGroundRight();
    void moveToGroundStop();
    void moveToCenter(const WorldGuardian::Callback& callback);
    void vuzoCatch(const WorldGuardian::Callback& callback);
    void vuzoRelease(const WorldGuardian::Callback& callback);
    void towerMoveStart(const WorldGuardian::Callback& callback);
    void towerMoveEnd(const WorldGuardian::Callback& callback);

    WorldGuardian* getGuardian() const { return guardian_.get(); }
    // Drops the guardian (tests).
    void reset() { guardian_ = nullptr; }

private:
    WorldGuardianManager() = default;
    engine::RefPtr<WorldGuardian> guardian_;
};
