#include "dungeon/GameScene.h"

#include "Util/Kob_SoundManager.h"
#include "dungeon/GameManager.h"
#include "dungeon/run/GameLayer.h"
#include "dungeon/run/UiLayer.h"
#include "engine/base/Log.h"

namespace {

GameScene* shared = nullptr;

}  // namespace

engine::Scene* GameScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    GameScene* layer = engine::createAutoreleased<GameScene>();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

GameScene* GameScene::sharedLayer() {
    return shared;
}

GameScene::~GameScene() {
    engine::log("GameScene destructor");
    if (shared == this) shared = nullptr;
    // The run's layers go with this scene; the controller must not reach them afterwards.
    GameManager::getInstance()->releaseLayers(gameLayer(), uiLayer());
    removeAllChildren();
}

bool GameScene::init() {
    engine::log("-- GameScene init --");
    if (!MultiResolutionLayer::init()) return false;
    shared = this;
    auto* game = engine::createAutoreleased<GameLayer>();
    auto* ui = engine::createAutoreleased<UiLayer>();
    if (!game || !ui) return false;
    contentLayer->addChild(game, 0, kGameLayerTag);
    contentLayer->addChild(ui, 1, kUiLayerTag);
    GameManager* manager = GameManager::getInstance();
    manager->init(game, ui);
    manager->parentAdd();
    // The scene's own step runs after the two layers' steps, which registered first.
    unscheduleUpdate();
    scheduleUpdate();
    return true;
}

void GameScene::update(float dt) {
    GameManager* manager = GameManager::getInstance();
    // Once the goal is dug this scene only closes and fades away: what fails from then on (the run's
    // report, the stage-clear guide's, the tutorial step) is shown by the screen that follows, which
    // stays, and not on this one (nor cleared here before that screen reads it).
    if (manager->isGoalReached() || manager->isRunReportOut()) {
        Kob_SoundManager::ResetSoundEffectsNum();
        return;
    }
    MultiResolutionLayer::update(dt);
    if (getIsAlertShown()) manager->httpErrorProc();
}

GameLayer* GameScene::gameLayer() const {
    return contentLayer ? dynamic_cast<GameLayer*>(contentLayer->getChildByTag(kGameLayerTag)) : nullptr;
}

UiLayer* GameScene::uiLayer() const {
    return contentLayer ? dynamic_cast<UiLayer*>(contentLayer->getChildByTag(kUiLayerTag)) : nullptr;
}

engine::Node* GameScene::backGroundLayer() const {
    return contentLayer ? contentLayer->getChildByTag(kBackGroundLayerTag) : nullptr;
}
