/*
 * Once init has built the layer, two independent triggers can end it: the play-end callback of the
 * animation and the release of a touch. Both lead to goToTitle, where isLeaving lets the scene
 * change be requested once; canSkip guards the touch alone. The destructor takes back what init
 * registered with the shared animation manager and event dispatcher.
 */
#include "startup/OpeningScene.h"

#include "Util/Kob_SoundManager.h"
#include "Util/SceneManager.h"
#include "anime/AnimeManager.h"
#include "anime/AnimeSprite.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "ui/BaseUI.h"

engine::Scene* OpeningScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    auto* layer = engine::createAutoreleased<OpeningScene>();
    if (!scene || !layer) return nullptr;
    // The layer is autoreleased, so it needs the scene as its owner to live on.
    scene->addChild(layer);
    return scene;
}

OpeningScene::~OpeningScene() {
    engine::log("OpeningScene destructor");
    AnimeManager::getInstance()->removeSprite(openingAnime);
    // The listener's release handler holds this layer, so left registered it would call into a
    // destroyed object. It is null when init returned early.
    if (touchListener)
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(touchListener.get());
}

bool OpeningScene::init() {
    engine::log("-- OpeningScene init --");
    // Sprites the earlier scenes left registered go before this scene makes its own.
    AnimeManager::getInstance()->clearSprite();
    if (!MultiResolutionLayer::init()) return false;

    openingAnime = AnimeManager::getInstance()->createAnime(kOpeningAnime, 0);
    openingAnime->setAnime(1, 1, false);
    engine::Director* director = engine::Director::getInstance();
    const engine::Vec2 origin = director->getVisibleOrigin();
    const engine::Size visible = director->getVisibleSize();
    // The centre of the visible area, origin included: origin (0, 40) and size 640 x 960 give
    // (320, 520).
    openingAnime->setPosition(origin.x + visible.width / 2.0f, origin.y + visible.height / 2.0f);
    openingAnime->setPlayEndCallBack([this](AnimeSprite*) { goToTitle(); });
    addChild(openingAnime, kAnimeZ);

    BaseUI* frame = BaseUI::create();
    frame->setData(kCommonFrameScreen, 0);
    frame->setPosition(0.0f, 0.0f);
    addChild(frame, kCommonFrameZ);
    Kob_SoundManager::PlayMusic(kOpeningMusic);

    auto* listener = engine::EventListenerTouchOneByOne::create();
    // Claiming the touch here is what lets its release reach onTouchEnded.
    listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    listener->onTouchMoved = [](engine::Touch*, engine::Event*) {};
    listener->onTouchEnded = [this](engine::Touch*, engine::Event*) {
        if (!canSkip) return;
        canSkip = false;
        goToTitle();
    };
    touchListener = listener;
    director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, kListenerPriority);
    canSkip = true;
    scheduleUpdate();
    return true;
}

void OpeningScene::goToTitle() {
    // The animation's end and a tap can fall in one frame: the title is asked for once.
    if (isLeaving) return;
    // Set before the request, so a call arriving during changeScene already finds it set.
    isLeaving = true;
    SceneManager::getInstance()->changeScene(kTitleScene, SceneManager::REPLACE);
}

void OpeningScene::update(float dt) {
    MultiResolutionLayer::update(dt);
}
