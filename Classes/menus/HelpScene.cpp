#include "menus/HelpScene.h"

#include "Util/SceneManager.h"
#include "engine/base/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/Scene.h"
#include "menus/MenuSheetParts.h"

engine::Scene* HelpScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (scene == nullptr) return nullptr;
    if (HelpScene* layer = engine::createAutoreleased<HelpScene>()) scene->addChild(layer);
    return scene;
}

HelpScene::~HelpScene() {
    engine::log("HelpScene destructor");
}

bool HelpScene::init() {
    engine::log("-- HelpScene init --");
    if (!WorldSceneLayer::init(kFooterTab, false)) return false;
    const engine::Vec2 centre = MenuSheetParts::fromCentre(0.0f, 0.0f);
    MenuSheetParts::addPicture(this, kBackground, centre, kBackgroundZ);
    createHeadLine(kTitle, "　", 0, 0);
    returnButton = MenuSheetParts::addImageButton(
        this, MenuSheetParts::kReturnPicture, "",
        MenuSheetParts::fromCentre(MenuSheetParts::kReturnDx, MenuSheetParts::kReturnDy),
        MenuSheetParts::kReturnZ, [this] { returnCallback(); });
    line = MenuSheetParts::addLabel(this, kLine, kLineSize, centre, kLineZ, 0.5f);
    scheduleUpdate();
    return true;
}

void HelpScene::update(float dt) {
    WorldSceneLayer::update(dt);
}

void HelpScene::returnCallback() {
    engine::log("return push");
    SceneManager::getInstance()->changeScene(0, SceneManager::POP);
}
