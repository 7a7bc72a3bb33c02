/*
 * Builds the screen that follows a lost run and keeps the run's report to the server moving while
 * the screen stands. init stacks the background and the sprites, swaps the sound and registers the
 * touch listener; update then polls the report before the base class does its own work. A tap
 * leaves a defeat mark in the player record and replaces the scene, and the result screen later
 * reads that mark to choose its form. The destructor hands the sprites back to AnimeManager and
 * the listener back to the dispatcher.
 */
#include "dungeon/GameOverScene.h"

#include "Util/Kob_SoundManager.h"
#include "Util/SceneManager.h"
#include "anime/AnimeManager.h"
#include "anime/AnimeSprite.h"
#include "data/Player.h"
#include "data/PlayerManager.h"
#include "dungeon/GameManager.h"
#include "dungeon/results/ResultAvatar.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/LayerColor.h"
#include "ui/BaseUI.h"

engine::Scene* GameOverScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    auto* layer = engine::createAutoreleased<GameOverScene>();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

GameOverScene::~GameOverScene() {
    engine::log("GameOverScene destructor");
    AnimeManager* animes = AnimeManager::getInstance();
    // The two attached sprites go before the one that carries them, the reverse of the order in
    // which initAnime made them.
    animes->removeSprite(guardianSprite);
    animes->removeSprite(avatarSprite);
    animes->removeSprite(gameOverSprite);
    // A fixed-priority listener is not tied to a node, and its handler captures this, so it must
    // be removed before the layer is gone.
    if (touchListener)
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(touchListener.get());
}

bool GameOverScene::init() {
    engine::log("-- GameOverScene init --");
    if (!ScreenEffectLayer::init()) return false;

    auto* gradient = engine::LayerGradient::create(engine::Color4B(49, 55, 72, 255),
                                                   engine::Color4B(0, 0, 0, 255), engine::Vec2(0.0f, -1.0f));
    addToSceneLayer(gradient, kGradientZ);
    BaseUI* underlay = BaseUI::create();
    underlay->setData(kUnderlayScreen, 0);
    underlay->setPosition(0.0f, 0.0f);
    addChild(underlay, kUnderlayZ);
    initAnime(0.0f);

    // The dungeon's music never plays on here.
    Kob_SoundManager::StopMusic();
    Kob_SoundManager::StopSound();
    // The jingle has to start after StopSound, which would otherwise cut it off.
    Kob_SoundManager::PlaySound(kGameOverSound);

    auto* listener = engine::EventListenerTouchOneByOne::create();
    // Returning true claims the touch; without that, onTouchEnded would not be delivered and no
    // tap could leave the screen.
    listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    listener->onTouchMoved = [](engine::Touch*, engine::Event*) {};
    listener->onTouchEnded = [this](engine::Touch*, engine::Event*) { onTapped(); };
    touchListener = listener;
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(
        listener, kListenerPriority);
    scheduleUpdate();
    return true;
}

void GameOverScene::initAnime(float) {
    AnimeManager* animes = AnimeManager::getInstance();
    engine::Director* director = engine::Director::getInstance();
    const engine::Vec2 origin = director->getVisibleOrigin();
    const engine::Size visible = director->getVisibleSize();

    gameOverSprite = animes->createAnime(kGameOverAnime, 0);
    gameOverSprite->setAnime(1, 1, false);
    // The visible area need not begin at zero: with an origin of (0, 50) and a size of 640 by 960
    // the centre is (320, 530).
    gameOverSprite->setPosition(origin.x + visible.width * 0.5f, origin.y + visible.height * 0.5f);
    addChild(gameOverSprite, kAnimeZ);

    avatarSprite = animes->createAnime(kAvatarAnime, 0);
    ResultAvatar::dress(avatarSprite);
    avatarSprite->setAnime(kAvatarPose);

    guardianSprite = animes->createAnime(kGuardianAnime, 0);
    guardianSprite->setAnime(kGuardianPose, 1, false);
    const int armour = ResultAvatar::guardianArmour();
    for (int i = 0; i < guardianSprite->getPartCount(); ++i) guardianSprite->setPartsSSCE(i, armour);

    // Only the game-over sprite is a child of the layer. The other two hang on its named parts.
    gameOverSprite->addPartsChild("vuzo", avatarSprite);
    gameOverSprite->addPartsChild("piku", guardianSprite);
}

void GameOverScene::update(float dt) {
    // The give-up's outcome before the error watch, whose alert stands here and whose stay branch clears
    // a pending result; the result screen after this one shows the rest.
    GameManager::getInstance()->pollRunReport(getIsAlertShown());
    ScreenEffectLayer::update(dt);
    if (guardianSprite) guardianSprite->update();
}

void GameOverScene::onTapped() {
    // Two taps in one frame ask for the result once.
    if (isLeaving) return;
    isLeaving = true;
    // The mark is written before the scene change, because initResult reads gameResultType and
    // takes a nonzero value as a defeat.
    if (Player* player = PlayerManager::getInstance()->player) player->gameResultType = 1;
    SceneManager::getInstance()->changeScene(kResultScene, SceneManager::REPLACE);
}
