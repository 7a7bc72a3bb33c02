#pragma once
// Scene 38: the dungeon setting screen (party, support friend, boosts, departure) on the way from the
// bingo card to its dungeon; the setting screen brings its own headline, whose return goes back to
// scene 37 and whose second button to the root scene. Created by the scene manager, owned by its scene;
// main thread only.
#include <string>

#include "engine/scene/Scene.h"
#include "ui/WorldSceneLayer.h"

class BaseUI;
class DungeonSettingLayer;

class BingoDungeonSettingScene : public WorldSceneLayer {
public:
    static constexpr int kBackGroundScreen = 28;
    static constexpr int kBackGroundZ = -300;

    static engine::Scene* createScene();

    BingoDungeonSettingScene() = default;
    ~BingoDungeonSettingScene() override;
    std::string getDescription() const override { return "BingoDungeonSettingScene"; }

    using WorldSceneLayer::init;
    bool init() override;
    void update(float dt) override;

    DungeonSettingLayer* getSetting() const { return setting; }
    BaseUI* getBackGround() const { return backGround; }

private:
    DungeonSettingLayer* setting = nullptr;
    BaseUI* backGround = nullptr;
};
