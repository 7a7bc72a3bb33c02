#pragma once
// Scene 7, the dungeon: the scene base holding the play layer (tag 0: physics, map layer, gestures) and
// the UI layer (tag 2: HUD and popups), bound to the run controller when the scene starts. Each frame runs
// the game layer's step (physics, then the run), the UI layer's (the HUD) and then this scene's (the
// server-error watch, which pauses the run once per run while an alert shows).
// Ownership: owned by its engine scene (the scene manager's stack); the two layers are its children.
// Main thread only.
#include <string>

#include "engine/scene/Scene.h"
#include "ui/MultiResolutionLayer.h"

class GameLayer;
class UiLayer;

class GameScene : public MultiResolutionLayer {
public:
    static constexpr int kGameLayerTag = 0;
    static constexpr int kBackGroundLayerTag = 1;
    static constexpr int kUiLayerTag = 2;

    // The factory of scene id 7: a new scene holding one initialised dungeon scene.
    static engine::Scene* createScene();
    // The most recently initialised dungeon scene (null when none is alive).
    static GameScene* sharedLayer();

    GameScene() = default;
    ~GameScene() override;
    std::string getDescription() const override { return "GameScene"; }
    bool init() override;
    void update(float dt) override;

    GameLayer* gameLayer() const;
    UiLayer* uiLayer() const;
    // There is no background layer; null.
    engine::Node* backGroundLayer() const;
};
