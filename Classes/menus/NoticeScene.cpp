/*
 * Builds a static page once in init, stacked by z as background (-600), return button (-500) and
 * text line (-400), after which the only action is the button popping the scene.
 */
#include "menus/NoticeScene.h"

#include "Util/SceneManager.h"
#include "engine/base/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItemImage.h"
#include "menus/MenuSheetParts.h"

// Reads the name pointer given at construction, which is not copied, so the subclass must pass
// strings that outlive the scene, such as literals.
NoticeScene::~NoticeScene() {
    engine::log("%s destructor", name);
}

bool NoticeScene::init() {
    engine::log("-- %s init --", name);
    if (!WorldSceneLayer::init(kFooterTab, false)) return false;
    const engine::Vec2 centre = MenuSheetParts::fromCentre(0.0f, 0.0f);
    MenuSheetParts::addPicture(this, kBackground, centre, kBackgroundZ);
    createHeadLine(title, "　", 0, 0);
    returnButton = MenuSheetParts::addImageButton(
        this, MenuSheetParts::kReturnPicture, "",
        MenuSheetParts::fromCentre(MenuSheetParts::kReturnDx, MenuSheetParts::kReturnDy),
        MenuSheetParts::kReturnZ, [this] { returnCallback(); });
    line = MenuSheetParts::addLabel(this, text, kLineSize, centre, kLineZ, 0.5f);
    scheduleUpdate();
    return true;
}

void NoticeScene::update(float dt) {
    WorldSceneLayer::update(dt);
}

void NoticeScene::returnCallback() {
    engine::log("return push");
    SceneManager::getInstance()->changeScene(0, SceneManager::POP);
}
