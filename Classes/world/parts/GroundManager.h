#pragma once
// The facade through which the world map drives its ground ring: it holds the ring of the scene built
// last (GroundManager::init makes a new one) and forwards to it; every call is a no-op before the first
// init. A singleton created on first use and never destroyed; main thread only.
#include "engine/base/RefPtr.h"
#include "world/parts/AnimeGround.h"

class GroundManager {
public:
    static GroundManager* getInstance();

    bool init(engine::Node* worldLayer);
    // The current block is not used by the ring.
    void update(float dt, int carryingMode, int currentBlock);
    void moveToGroundLeft();
    void moveToGroundRight();
    void stop();
    void Left();
    void Right();
    void nullPartsDestroy();
    bool createNullParts();

    AnimeGround* getGround() const { return ground_.get(); }
    // Drops the current ring (tests, between scenes of different engines).
    void reset() { ground_ = nullptr; }

private:
    GroundManager() = default;
    engine::RefPtr<AnimeGround> ground_;
};
