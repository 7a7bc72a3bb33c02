#pragma once
// Scene 1, the first scene the scene manager runs: the logo for one second, the player record created and
// the stored sound volumes applied, then the opening. Touches are claimed and ignored. Owned by its scene;
// main thread only.
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/input/EventListener.h"
#include "ui/MultiResolutionLayer.h"

namespace engine {
class Scene;
}

class SplashScene : public MultiResolutionLayer {
public:
    static constexpr const char* kLogoFile = "texture/otherScene/logo/logo.png";
    static constexpr int kCommonFrameScreen = 6;
    static constexpr int kCommonFrameZ = 50;
    static constexpr float kNextSceneSeconds = 1.0f;
    static constexpr int kOpeningScene = 3;
    static constexpr int kListenerPriority = 2;
    // Stored volume steps 0 to 10; one step is a tenth of full volume.
    static constexpr int kDefaultVolume = 5;
    static constexpr int kMaxVolume = 10;
    static constexpr float kVolumeStep = 0.1f;

    static engine::Scene* createScene();
    SplashScene() = default;
    ~SplashScene() override;
    bool init() override;
    std::string getDescription() const override { return "SplashScene"; }

    void nextScene(float dt);
    void update(float dt) override;
    // The stored volumes and mutes applied to the sound manager.
    static void applyStoredVolumes();

private:
    engine::RefPtr<engine::EventListenerTouchOneByOne> touchListener;
};
