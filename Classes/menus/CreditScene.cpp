/*
 * Wraps the credits layer in a new engine scene, or returns null without one.
 */
#include "menus/CreditScene.h"

#include "engine/scene/Scene.h"

engine::Scene* CreditScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (scene == nullptr) return nullptr;
    if (CreditScene* layer = engine::createAutoreleased<CreditScene>()) scene->addChild(layer);
    return scene;
}
