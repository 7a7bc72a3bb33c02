#pragma once
// Scene 24, the way into the world map: under the loading cover it brings the player model up to date in
// a fixed order of server commands (the login bonuses on the day's first login, the harvest check and,
// when a harvest is pending, its history, then one batch of seven world-data commands) and then gives way
// to the world map. Owned by its scene; main thread only.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/base/VariantMap.h"
#include "ui/WorldSceneLayer.h"

class ServerApiCalls;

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
    enum class Outcome { Waiting, Answered, Failed };

    void firstStep();
    // Sends a step's command, noting the failures counted so far so that the step learns its own outcome.
    void sendStep(bool (ServerApiCalls::*command)());
    // Once the client is idle: Answered when the step's own reply came (what came is merged into the
    // player record), Failed when it did not and a command failed since the step's was sent or an alert
    // stood over the step; Answered too for a reply without the step's member when nothing failed.
    Outcome stepOutcome();
    // The reply member that tells the current waiting step's own reply has come; nullptr for other steps.
    const char* stepReplyKey() const;
    // Takes what the client has merged while a step waits, so no error watch can clear it.
    void holdReply();
    bool decideStep(const std::function<void()>& then);
    // After a failed waiting step (1, 2, 4 or 6): the step's command is given up and the load goes on to the
    // step after it, as with an empty reply. False for a step that waits for nothing.
    bool goOnWithout();

    int loadStep = 0;
    // An error of the world batch was seen (the error watch may have reset what it saw).
    bool isBatchFailed = false;
    // An alert stood over the current waiting step.
    bool isStepAlerted = false;
    uint32_t stepFailuresBefore = 0;
    // Replies taken while the current step waits, merged into the record once the client is idle.
    engine::VariantMap heldReply;
    bool hasHeldReply = false;
};
