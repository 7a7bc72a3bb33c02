#pragma once
// Scene 37: the floor list of the selected stage on the way from the bingo card to its dungeon, with a
// headline of its own; an open floor leads on to scene 38. Created by the scene manager, owned by its
// scene; main thread only.
#include <string>

#include "engine/scene/Scene.h"
#include "ui/WorldSceneLayer.h"

class BaseUI;
class StageDetailScene;

class BingoDungeonSelectScene : public WorldSceneLayer {
public:
    static constexpr int kHeadLineRow = 20;
    static constexpr int kBackGroundScreen = 28;
    static constexpr int kBackGroundZ = -300;
    static constexpr int kSettingScene = 38;

    static engine::Scene* createScene();

    BingoDungeonSelectScene() = default;
    ~BingoDungeonSelectScene() override;
    std::string getDescription() const override { return "BingoDungeonSelectScene"; }

    using WorldSceneLayer::init;
    bool init() override;
    void update(float dt) override;

    StageDetailScene* getStageDetail() const { return stageDetail; }
    BaseUI* getBackGround() const { return backGround; }

private:
    StageDetailScene* stageDetail = nullptr;
    BaseUI* backGround = nullptr;
};
