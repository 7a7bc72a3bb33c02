/*
 * Runs the opening tutorial in two halves, chosen in init by the step the tutorial manager holds.
 * The guide layer is opened by a trigger on the scene animation, or directly at the start of the
 * first half. A completed tap on it goes through advance, which moves the step on, to
 * stepTutorial, which refills the guide, closes it or opens the name entry. isBusy stays set from
 * a guide's opening until its close callback, so a trigger that fires again cannot stack a second
 * guide on the first.
 */
#include "startup/TutorialScene.h"

#include "Util/Kob_SoundManager.h"
#include "Util/SceneManager.h"
#include "Util/StringManager.h"
#include "anime/AnimeManager.h"
#include "anime/AnimeSprite.h"
#include "data/PlayerManager.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/director/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Widget.h"
#include "net/ServerApiCalls.h"
#include "social/InputProfileLayer.h"
#include "startup/FirstActionLayer.h"
#include "startup/TutorialManager.h"

namespace {

TutorialManager* tutorial() {
    return TutorialManager::getInstance();
}

}  // namespace

engine::Scene* TutorialScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    auto* layer = engine::createAutoreleased<TutorialScene>();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

TutorialScene::~TutorialScene() {
    AnimeManager* animes = AnimeManager::getInstance();
    // The first half never creates the companion and the second never creates the arrow, so null
    // entries are normal here.
    for (AnimeSprite* sprite : {sceneAnime, avatar, sky, arrow, companion}) {
        if (sprite) animes->removeSprite(sprite);
    }
}

AnimeSprite* TutorialScene::createAnime(int project) {
    return AnimeManager::getInstance()->createAnime(project, 0);
}

bool TutorialScene::init() {
    engine::log("-- TutorialScene init --");
    if (!WorldSceneLayer::init(0, true)) return false;
    isPressed = false;
    isBusy = false;

    engine::Director* director = engine::Director::getInstance();
    const engine::Vec2 origin = director->getVisibleOrigin();
    const engine::Size visible = director->getVisibleSize();
    sceneAnime = createAnime(kSceneAnime);
    sceneAnime->setPosition(origin.x + visible.width / 2.0f, origin.y + visible.height / 2.0f);
    addChild(sceneAnime, kSceneAnimeZ);

    avatar = createAnime(kAvatarAnime);
    avatar->setAnime(0, 0, false);
    sceneAnime->addPartsChild("null_vuzo", avatar);
    sky = createAnime(kSkyAnime);
    sky->setAnime(2, 0, false);
    sceneAnime->addPartsChild("null_sky", sky);

    // Steps 0 to 2 play the first half, step 3 and above the second. lastStep is the cap that
    // advance applies: 3 in the first half, 14 in the second.
    if (tutorial()->getStep() < kDungeonStep) {
        beforeDungeon();
        lastStep = kDungeonStep;
    } else {
        afterDungeon();
        // The check keeps a later visit to this half from reporting guide 19 again.
        if (!tutorial()->getFirstAction(kResultGuide)) tutorial()->endFirstAction(kResultGuide);
        lastStep = kLastAfterStep;
    }
    scheduleUpdate();
    return true;
}

void TutorialScene::beforeDungeon() {
    sceneAnime->setAnime(0, 1, false);
    // Trigger 0 only rewinds the animation. Trigger 1 also opens the guide of the current step,
    // which is how row 1 appears after the first guide has closed.
    sceneAnime->setTriggerCallBack(0, [](AnimeSprite* sprite) { sprite->setAnimeStep(0.0f); });
    sceneAnime->setTriggerCallBack(1, [this](AnimeSprite* sprite) {
        sprite->setAnimeStep(0.0f);
        showFirstAction(tutorial()->getStep());
    });

    arrow = createAnime(kArrowAnime);
    arrow->setAnime(1, 0, false);
    sceneAnime->addPartsChild("null_arrow", arrow);
    // The area stands on the arrow's origin, centred, reaching up.
    arrowArea = engine::ui::Widget::create();
    // With the anchor at (0.5, 0), the 400 by 500 box spans x from -200 to 200 and y from 0 to 500
    // in the arrow's coordinates.
    arrowArea->setContentSize(engine::Size(kArrowAreaWidth, kArrowAreaHeight));
    arrowArea->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
    arrowArea->setPosition(0.0f, 0.0f);
    arrowArea->setTouchEnabled(true);
    arrowArea->addTouchEventListener([this](engine::Ref*, engine::ui::Widget::TouchEventType type) {
        if (type == engine::ui::Widget::TouchEventType::ENDED) onArrowTap();
    });
    arrow->addChild(arrowArea);

    showFirstAction(tutorial()->getStep());
}

void TutorialScene::afterDungeon() {
    sceneAnime->setAnime(1, 1, false);
    // No guide is opened directly in this half; the first one waits for this trigger. When the
    // trigger fires again with a guide up, showFirstAction returns at once.
    sceneAnime->setTriggerCallBack(0, [this](AnimeSprite* sprite) {
        sprite->setAnimeStep(0.0f);
        showFirstAction(tutorial()->getStep());
    });
    sceneAnime->setTriggerCallBack(1, [](AnimeSprite*) { Kob_SoundManager::PlaySound(kAfterSound1); });
    sceneAnime->setTriggerCallBack(2, [](AnimeSprite*) { Kob_SoundManager::PlaySound(kAfterSound2); });

    avatar->setAnime(24, 1, false);
    companion = createAnime(kCompanionAnime);
    companion->setAnime(5, 1, false);
    sceneAnime->addPartsChild("null_piku", companion);
    companion->setTriggerCallBack(1, [](AnimeSprite*) {
        // The 3 is the length of kCompanionSounds and has to change with it.
        Kob_SoundManager::PlaySound(kCompanionSounds[engine::Random::lrand48() % 3]);
    });
}

void TutorialScene::onArrowTap() {
    engine::log("-- touch arrow -");
    // The arrow is there from the start of the first half, so taps before step 3 are dropped.
    // isLeaving lets a single tap start the scene change.
    if (tutorial()->getStep() < kDungeonStep || isLeaving) return;
    isLeaving = true;
    SceneManager::getInstance()->replaceScene(kDungeonLoadScene, SceneManager::FADE_BLACK,
                                              kDungeonFadeSeconds);
}

void TutorialScene::update(float dt) {
    WorldSceneLayer::update(dt);
    ServerApiCalls* api = ServerApiCalls::getInstance();
    if (!api->isWorking() && api->isResultReady) {
        // The merge comes first so that the popup, told next, finds the reply already in the
        // player data.
        PlayerManager::getInstance()->serverDataUpdate();
        if (inputPopUp && inputPopUp->getParent()) inputPopUp->onReplyMerged();
    }
    // A popup taken out of the tree has no parent but is still held by inputPopUp, so the
    // reference is dropped here.
    if (inputPopUp && !inputPopUp->getParent()) inputPopUp.reset();
    avatar->update();
    if (companion) companion->update();
}

// --- Guides -----------------------------------------------------------------------------------------------

void TutorialScene::showFirstAction(int row) {
    if (isBusy) return;
    auto* layer = engine::createAutoreleased<FirstActionLayer>();
    if (!layer) return;
    // Set only once the layer exists, so a failed creation leaves a later trigger free to try
    // again. guide must be assigned before setNaviParam, which fills the layer through it.
    isBusy = true;
    guide = layer;
    setNaviParam(row);
    layer->setTouchCallback([this](engine::Ref*) { isPressed = true; },
                            [this](engine::Ref*) { isPressed = false; }, [this](engine::Ref*) { advance(); });
    addChildUi(layer, FirstActionLayer::kGuideZ);
    layer->setGlobalZOrder(FirstActionLayer::kGuideGlobalZ);
    layer->setIsActive(true);
}

void TutorialScene::setNaviParam(int row) {
    if (!guide) return;
    TutorialManager* t = tutorial();
    guide->initParam(t->getNaviAnime(row), t->getNaviPosition(row), t->getNaviBackGround(row),
                     t->getNaviText(row));
}

void TutorialScene::closeFirstAction() {
    if (guide) guide->closeLayer();
}

void TutorialScene::closeGuideThen(const std::function<void()>& then) {
    if (!guide) return;
    isClosing = true;
    // The callback is installed before the close begins so that it cannot be missed. `then` runs
    // last, with the guide released and isClosing cleared; with no guide up it does not run at
    // all.
    guide->setCloseCallback([this, then](engine::Ref*) {
        guide.reset();
        isClosing = false;
        then();
    });
    closeFirstAction();
}

void TutorialScene::advance() {
    // A tap counts only if the first touch callback set isPressed and the second has not cleared
    // it since. The flag is cleared even while the guide is closing, so that tap is used up
    // without moving the step.
    if (!isPressed) return;
    isPressed = false;
    if (isClosing) return;
    TutorialManager* t = tutorial();
    t->nextStep();
    // In the first half, a tap that takes the step from 3 to 4 is set back to 3.
    if (t->getStep() > lastStep) t->setStep(lastStep);
    stepTutorial(t->getStep());
}

void TutorialScene::stepTutorial(int step) {
    // Before the dungeon, taps from row 0 give step 1 (close), 2 (refill) and 3 (close, the arrow
    // now answers). After it, taps from row 3 give 4 and 5 (refill), 6 (name entry), 7 (refill)
    // and 8 (report and leave). Steps from 9 up change nothing.
    switch (step) {
        case 1:
            closeGuideThen([this] {
                sceneAnime->setAnimeStep(1.0f);
                avatar->setAnime(23, 1, false);
                isBusy = false;
            });
            break;
        case 2:
        case 4:
        case 5:
        case 7:
            setNaviParam(step);
            break;
        case kDungeonStep:
            closeGuideThen([this] {
                tutorial()->setStep(kDungeonStep);
                isBusy = false;
            });
            break;
        case kInputStep:
            showInput(kInputStep);
            break;
        case kEndStep:
            closeGuideThen([this] {
                // The report carries the constant 8, while the manager's own step then moves on to
                // 9. The scene change does not wait for the reply.
                ServerApiCalls::getInstance()->serverApi_UpdateTutorial(kEndStep);
                tutorial()->nextStep();
                SceneManager::getInstance()->changeScene(kWorldLoadScene, SceneManager::REPLACE);
                isBusy = false;
            });
            break;
        default:
            break;
    }
}

void TutorialScene::showInput(int row) {
    StringManager* strings = StringManager::getInstance();
    InputProfileLayer* popup = InputProfileLayer::createTutorial(
        strings->getTitle(kInputTextRow), strings->getPopupText(kInputTextRow),
        strings->getButtonName(kInputTextRow), strings->getButtonCell(kInputTextRow));
    if (!popup) return;
    // The guide stays underneath on its earlier row until the callback below moves it to this one.
    inputRow = row;
    popup->_decideCallback = [this] {
        // The guide goes on to its next row only for a name the last check let stand.
        Player* player = PlayerManager::getInstance()->player;
        if (player && player->getNgWordCheckResultisStay() && !player->playerParam.replaced)
            setNaviParam(inputRow);
    };
    inputPopUp = popup;
    addChildUi(popup, kInputZ);
}
