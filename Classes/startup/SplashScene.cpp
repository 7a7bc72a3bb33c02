/*
 * The time the logo is on screen is used to prepare the player record and the sound levels, while
 * a one-shot timer set in init leads to nextScene. The touch listener has no release handler, so a
 * tap does not shorten the wait.
 */
#include "startup/SplashScene.h"

#include <algorithm>

#include "Util/Kob_SoundManager.h"
#include "Util/SceneManager.h"
#include "data/PlayerManager.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TextureCache.h"
#include "engine/system/UserDefault.h"
#include "ui/BaseUI.h"

engine::Scene* SplashScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    auto* layer = engine::createAutoreleased<SplashScene>();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

SplashScene::~SplashScene() {
    engine::log("SplashScene destructor");
    if (touchListener)
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(touchListener.get());
}

bool SplashScene::init() {
    engine::log("-- SplashScene init --");
    if (!MultiResolutionLayer::init()) return false;
    // Comes after the base init, so a layer that fails there leaves the player record untouched.
    PlayerManager::getInstance()->init();

    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    // A logo that cannot be loaded does not stop the start: the scene runs on without it and the
    // timer still fires.
    if (engine::Sprite* logo = engine::Sprite::create(kLogoFile)) {
        logo->setPosition(visible.width / 2.0f, visible.height / 2.0f);
        addChild(logo);
    }
    BaseUI* frame = BaseUI::create();
    frame->setData(kCommonFrameScreen, 0);
    frame->setPosition(0.0f, 0.0f);
    addChild(frame, kCommonFrameZ);
    engine::log("textureCache: %s", engine::TextureCache::getInstance()->getCachedTextureInfo().c_str());

    scheduleOnce([this](float dt) { nextScene(dt); }, kNextSceneSeconds, "nextScene");

    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    // The reference is kept so that the destructor can name the listener it has to remove.
    touchListener = listener;
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(
        listener, kListenerPriority);
    applyStoredVolumes();
    scheduleUpdate();
    return true;
}

// Each channel gets its own mute flag and step. An unmuted step of 7 gives 0.7, a stored 14 is
// held at 10 and gives 1.0, and a muted channel gives 0 whatever its step.
void SplashScene::applyStoredVolumes() {
    const engine::UserDefault* stored = engine::UserDefault::getInstance();
    // A step outside 0 to 10 is held at the nearer end rather than driving the mixer past full volume.
    const auto volume = [stored](const char* muteKey, const char* stepKey) {
        // The mute leaves the stored step alone, so unmuting brings the earlier level back.
        if (stored->getBoolForKey(muteKey, false)) return 0.0f;
        // Without a stored step the default of 5 applies, which is half volume.
        const int step = std::clamp(stored->getIntegerForKey(stepKey, kDefaultVolume), 0, kMaxVolume);
        return static_cast<float>(step) * kVolumeStep;
    };
    Kob_SoundManager::SetVolumeMusic(volume("isMuteBgm", "volumeBgm"));
    Kob_SoundManager::SetVolumeSound(volume("isMuteSound", "volumeSound"));
}

void SplashScene::nextScene(float) {
    SceneManager::getInstance()->changeScene(kOpeningScene, SceneManager::REPLACE);
}

void SplashScene::update(float dt) {
    MultiResolutionLayer::update(dt);
}
