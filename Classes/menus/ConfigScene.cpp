/*
 * Ties a slider to the sound manager's music volume, which is a fraction there and a whole
 * percentage on the slider. init runs the base layer's set-up first, then adds the picture,
 * headline, return button and slider. Slider events write the volume straight back, and the return
 * button pops the scene.
 */
#include "menus/ConfigScene.h"

#include "Util/Kob_SoundManager.h"
#include "Util/SceneManager.h"
#include "engine/base/Log.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Slider.h"
#include "menus/MenuSheetParts.h"

engine::Scene* ConfigScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (scene == nullptr) return nullptr;
    // A layer that cannot be made still leaves a scene to return, only without it; null means the
    // scene itself failed.
    if (ConfigScene* layer = engine::createAutoreleased<ConfigScene>()) scene->addChild(layer);
    return scene;
}

ConfigScene::~ConfigScene() {
    engine::log("ConfigScene destructor");
}

bool ConfigScene::init() {
    engine::log("-- ConfigScene init --");
    if (!WorldSceneLayer::init(kFooterTab, false)) return false;
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet);
    MenuSheetParts::addPicture(this, kBackground, MenuSheetParts::fromCentre(0.0f, 0.0f), kBackgroundZ);
    createHeadLine("設定", "　", 0, 0);
    returnButton = MenuSheetParts::addImageButton(
        this, MenuSheetParts::kReturnPicture, "",
        MenuSheetParts::fromCentre(MenuSheetParts::kReturnDx, MenuSheetParts::kReturnDy),
        MenuSheetParts::kReturnZ, [this] { returnCallback(); });

    slider = engine::ui::Slider::create(kBar, kKnob);
    slider->loadProgressBarTexture(kProgress);
    // The cast drops any fraction of a percent, so 0.5 shows as 50.
    slider->setPercent(static_cast<int>(Kob_SoundManager::GetVolumeMusic() * 100.0f));
    slider->setPosition(MenuSheetParts::fromCentre(0.0f, 0.0f));
    // The event type is ignored, so each event the slider sends sets the volume; 37 percent gives
    // 0.37.
    slider->addEventListener([this](engine::Ref*, engine::ui::Slider::EventType) {
        const int percent = slider->getPercent();
        engine::log("数値 %d", percent);
        engine::log("percent 数値:%d", percent);
        Kob_SoundManager::SetVolumeMusic(static_cast<float>(percent) * 0.01f);
    });
    addChild(slider, kSliderZ);
    scheduleUpdate();
    return true;
}

void ConfigScene::update(float dt) {
    WorldSceneLayer::update(dt);
}

void ConfigScene::returnCallback() {
    engine::log("return push");
    SceneManager::getInstance()->changeScene(0, SceneManager::POP);
}
