#pragma once
// Scene 24, the way into the world map: under the loading cover it brings the player model up to date in
// a fixed order of server commands (the login bonuses on the day's first login, the harvest check and,
// when a harvest is pending, its history, then one batch of seven world-data commands) and then gives way
// to the world map. Owned by its scene; main thread only.
#include <string>

#include "ui/WorldSceneLayer.h"

namespace engine {
class Scene;
}

class WorldLoadScene : public WorldSceneLayer {
public:
    static constexpr int kWorldMapScene = 5;
    static constexpr float kNextSceneSeconds = 1.0f;
    static constexpr int kLastStep = 8;
    // After the scene change has been asked for.
    static constexpr int kLeftStep = 9;

    static engine::Scene* createScene();
    WorldLoadScene() = default;
    ~WorldLoadScene() override = default;
    using WorldSceneLayer::init;
    bool init() override;
    std::string getDescription() const override { return "WorldLoadScene"; }
    void update(float dt) override;

    // The handler of the current step; each waiting step goes on only once the client is idle with a
    // result ready.
    void updateStep();
    void getLoginBonus();
    void getTotalLoginBonus();
    void getHarvestCheck();
    void callbackHarvestCheck();
    void getHarvestResult();
    void callbackHarvestResult();
    void getWorldMapData();
    // Applies the world data and opens the world map once all of it has come; while the client is busy it
    // looks again in a second; after a failed batch (once its alert has gone) it sends the batch again.
    void nextScene(float dt);

    int getLoadStep() const { return loadStep; }

private:
    void firstStep();
    // After an alert over a waiting step (1, 2, 4 or 6): the step's command is given up and the load goes on
    // to the step after it, as with an empty reply. False for a step that waits for nothing.
    bool goOnWithout();
    // The client is idle and has a result: it is merged into the player record.
    static bool takeResult();

    int loadStep = 0;
    // An error of the world batch was seen (the error watch may have reset what it saw).
    bool isBatchFailed = false;
    // An alert stood over a waiting step before the world batch.
    bool isStepFailed = false;
};
