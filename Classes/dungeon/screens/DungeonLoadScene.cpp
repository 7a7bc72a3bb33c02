/*
 * Holds the loading cover for a fixed time between two scenes: init raises the cover and arms a
 * one-shot timer, and nextScene lowers the cover before it asks for the scene change.
 */
#include "dungeon/screens/DungeonLoadScene.h"

#include "Util/SceneManager.h"
#include "engine/base/Log.h"

engine::Scene* DungeonLoadScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    DungeonLoadScene* layer = engine::createAutoreleased<DungeonLoadScene>();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

DungeonLoadScene::~DungeonLoadScene() {
    engine::log("DungeonLoadScene destructor");
}

bool DungeonLoadScene::init() {
    engine::log("-- DungeonLoadScene init --");
    if (!WorldSceneLayer::init(0, false)) return false;
    setIsLoading(true, 1);
    // Armed after the base init has succeeded, so a failed init returns without a pending scene
    // change.
    scheduleOnce([this](float dt) { nextScene(dt); }, kWaitSeconds, "nextScene");
    scheduleUpdate();
    return true;
}

void DungeonLoadScene::update(float dt) {
    WorldSceneLayer::update(dt);
}

void DungeonLoadScene::nextScene(float) {
    setIsLoading(false, 0);
    SceneManager::getInstance()->changeScene(kDungeonScene, SceneManager::REPLACE);
}
