#pragma once
// Scene 23: the short loading screen between the dungeon setting screen and the dungeon. It shows the
// animated loading cover and, one second after it starts, replaces the scene stack with the dungeon
// (scene 7), whether or not the commands queued before it have been answered. Owned by its scene; main
// thread only.
#include <string>

#include "engine/scene/Scene.h"
#include "ui/WorldSceneLayer.h"

class DungeonLoadScene : public WorldSceneLayer {
public:
    static constexpr int kDungeonScene = 7;
    static constexpr float kWaitSeconds = 1.0f;

    // The factory of scene id 23: a new scene holding one initialised layer.
    static engine::Scene* createScene();

    DungeonLoadScene() = default;
    ~DungeonLoadScene() override;
    std::string getDescription() const override { return "DungeonLoadScene"; }

    using WorldSceneLayer::init;
    bool init() override;
    // The scene base's duties only (the server-error watch runs while the cover shows).
    void update(float dt) override;
    // Hides the cover and changes to the dungeon.
    void nextScene(float dt);
};
