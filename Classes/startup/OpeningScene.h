#pragma once
// Scene 3, the way to the title: plays the opening animation with its music and gives way to the title
// when the animation ends or at the first tap, whichever comes first. The title and the server-error
// alerts come back here, so every visit starts the animation again. Owned by its scene; main thread only.
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/input/EventListener.h"
#include "ui/MultiResolutionLayer.h"

class AnimeSprite;
namespace engine {
class Scene;
}

class OpeningScene : public MultiResolutionLayer {
public:
    static constexpr int kOpeningAnime = 101;
    static constexpr int kCommonFrameScreen = 6;
    static constexpr int kCommonFrameZ = 50;
    static constexpr int kAnimeZ = -600;
    static constexpr int kOpeningMusic = 0;
    static constexpr int kTitleScene = 2;
    static constexpr int kListenerPriority = 2;

    static engine::Scene* createScene();
    OpeningScene() = default;
    ~OpeningScene() override;
    bool init() override;
    std::string getDescription() const override { return "OpeningScene"; }
    void update(float dt) override;

    AnimeSprite* getOpeningAnime() const { return openingAnime; }
    bool getCanSkip() const { return canSkip; }

private:
    void goToTitle();

    AnimeSprite* openingAnime = nullptr;
    // Set once the scene is built; the first accepted tap clears it.
    bool canSkip = false;
    bool isLeaving = false;
    engine::RefPtr<engine::EventListenerTouchOneByOne> touchListener;
};
