/*
 * Puts a stage detail layer, a headline and a background into a scene of their own. The detail
 * layer reports a chosen floor through onFloorSelected, which sends the player on to the setting
 * scene.
 */
#include "event/BingoDungeonSelectScene.h"

#include "Util/SceneManager.h"
#include "dungeon/screens/StageDetailScene.h"
#include "engine/base/Log.h"
#include "startup/FirstActionLayer.h"
#include "ui/BaseUI.h"

engine::Scene* BingoDungeonSelectScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    BingoDungeonSelectScene* layer = engine::createAutoreleased<BingoDungeonSelectScene>();
    // Without a scene or a layer the caller gets null; once added, the layer is owned by the
    // scene.
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

BingoDungeonSelectScene::~BingoDungeonSelectScene() {
    engine::log("BingoDungeonSelectScene destructor");
}

bool BingoDungeonSelectScene::init() {
    engine::log("-- BingoDungeonSelectScene init --");
    if (!WorldSceneLayer::init(0, false)) return false;
    createHeadLine(kHeadLineRow, 0, 0);

    backGround = BaseUI::create();
    backGround->setData(kBackGroundScreen, 0);
    backGround->setAnime(0, 3, 0);
    addChild(backGround, kBackGroundZ);

    StageDetailScene* detail = engine::createAutoreleased<StageDetailScene>();
    if (!detail) return false;
    stageDetail = detail;
    detail->showStage(false);
    // The headline is this scene's; the layer's own stored returns stay idle.
    detail->headLineBackCallback = [] {};
    detail->headLineHomeCallback = [] {};
    detail->onFloorSelected = [](engine::Ref*) {
        SceneManager::getInstance()->changeScene(kSettingScene, SceneManager::GO_TO);
    };
    addChild(detail);
    scheduleUpdate();
    return true;
}

// Goes to MultiResolutionLayer by name, so an update step of WorldSceneLayer is passed over here.
void BingoDungeonSelectScene::update(float dt) {
    MultiResolutionLayer::update(dt);
}
