#pragma once
// Scene 9: the defeat screen a give-up leads to. It plays the game-over jingle and the game-over animation
// with the avatar and the guardian on it, and a tap anywhere marks the run as lost and changes to the
// result screen (scene 8), which then shows its defeat form. Owned by its scene; main thread only.
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Scene.h"
#include "ui/ScreenEffectLayer.h"

class AnimeSprite;

class GameOverScene : public ScreenEffectLayer {
public:
    static constexpr int kResultScene = 8;
    static constexpr int kGameOverAnime = 87;
    static constexpr int kAvatarAnime = 54;
    static constexpr int kGuardianAnime = 19;
    static constexpr int kAvatarPose = 19;
    static constexpr int kGuardianPose = 3;
    static constexpr int kUnderlayScreen = 6;
    static constexpr int kGradientZ = -600;
    static constexpr int kUnderlayZ = 50;
    static constexpr int kAnimeZ = 2;
    static constexpr int kGameOverSound = 20;
    static constexpr int kListenerPriority = 2;

    // The factory of scene id 9: a new scene holding one initialised layer.
    static engine::Scene* createScene();

    GameOverScene() = default;
    ~GameOverScene() override;
    std::string getDescription() const override { return "GameOverScene"; }

    bool init() override;
    // The argument is not read.
    void initAnime(float delay);
    // The scene base's duties, then the guardian's pending frame jump.
    void update(float dt) override;

    AnimeSprite* getGameOverSprite() const { return gameOverSprite; }
    AnimeSprite* getAvatarSprite() const { return avatarSprite; }
    AnimeSprite* getGuardianSprite() const { return guardianSprite; }

private:
    void onTapped();

    engine::RefPtr<engine::EventListenerTouchOneByOne> touchListener;
    AnimeSprite* gameOverSprite = nullptr;
    AnimeSprite* avatarSprite = nullptr;
    AnimeSprite* guardianSprite = nullptr;
    bool isLeaving = false;
};
