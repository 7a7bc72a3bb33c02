/*
 * Wraps the help layer in an engine scene, which stays empty if the layer fails.
 */
#include "menus/HelpScene.h"

#include "engine/scene/Scene.h"

engine::Scene* HelpScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (scene == nullptr) return nullptr;
    if (HelpScene* layer = engine::createAutoreleased<HelpScene>()) scene->addChild(layer);
    return scene;
}
