/*
 * Wraps the dungeon setting layer in a scene with a background. The layer does the actual work;
 * this scene supplies its two headline callbacks, which turn into scene changes, and the per-frame
 * update.
 */
#include "event/BingoDungeonSettingScene.h"

#include "Util/SceneManager.h"
#include "dungeon/screens/DungeonSettingLayer.h"
#include "dungeon/screens/SupportSelectLayer.h"
#include "engine/base/Log.h"
#include "ui/BaseUI.h"
#include "ui/PopUpLayer.h"

engine::Scene* BingoDungeonSettingScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    BingoDungeonSettingScene* layer = engine::createAutoreleased<BingoDungeonSettingScene>();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

BingoDungeonSettingScene::~BingoDungeonSettingScene() {
    engine::log("BingoDungeonSettingScene destructor");
}

bool BingoDungeonSettingScene::init() {
    engine::log("-- BingoDungeonSettingScene init --");
    if (!WorldSceneLayer::init(0, false)) return false;

    backGround = BaseUI::create();
    backGround->setData(kBackGroundScreen, 0);
    backGround->setAnime(0, 3, 0);
    addChild(backGround, kBackGroundZ);

    DungeonSettingLayer* layer = engine::createAutoreleased<DungeonSettingLayer>();
    if (!layer) return false;
    setting = layer;
    // Both callbacks capture nothing and go through the SceneManager singleton, so they do not
    // depend on this scene's lifetime.
    layer->headLineBackCallback = [] { SceneManager::getInstance()->changeScene(0, SceneManager::POP); };
    layer->headLineHomeCallback = [] {
        SceneManager::getInstance()->changeScene(0, SceneManager::POP_TO_ROOT);
    };
    addChild(layer);
    scheduleUpdate();
    return true;
}

// Calls MultiResolutionLayer's update by name, so an override in WorldSceneLayer does not run.
void BingoDungeonSettingScene::update(float dt) {
    MultiResolutionLayer::update(dt);
}
