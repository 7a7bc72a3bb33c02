#include "menus/CreditScene.h"

#include "Util/SceneManager.h"
#include "engine/base/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/Scene.h"
#include "menus/MenuSheetParts.h"

engine::Scene* CreditScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (scene == nullptr) return nullptr;
    if (CreditScene* layer = engine::createAutoreleased<CreditScene>()) scene->addChild(layer);
    return scene;
}

CreditScene::~CreditScene() {
    engine::log("CreditScene destructor");
}

bool CreditScene::init() {
    engine::log("-- CreditScene init --");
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

void CreditScene::update(float dt) {
    WorldSceneLayer::update(dt);
}

void CreditScene::returnCallback() {
    engine::log("return push");
    SceneManager::getInstance()->changeScene(0, SceneManager::POP);
}
