/*
 * Runs one dungeon floor as a state machine: gameState decides which managers step each frame,
 * which touches count and which popups may open. init binds the two layers and calls gameInit,
 * which builds the run; touches and the guides' close callbacks then lead to startPlay, and
 * gameUpdate moves the run on to death or the goal. Popups stop play through the layer's and the
 * animations' pause and bring the state back when they close. resurrect returns a dead run to
 * play, while victory and giveUp take it to StateResult and start the report. pollRunReport later
 * follows that report's commands, needing no layers.
 */
#include "dungeon/GameManager.h"

#include "Util/Kob_SoundManager.h"
#include "Util/SceneManager.h"
#include "anime/AnimeManager.h"
#include "anime/EffectManager.h"
#include "data/PlayerManager.h"
#include "data/StageManager.h"
#include "dungeon/avatar/CharacterManager.h"
#include "dungeon/guardian/GhostManager.h"
#include "dungeon/guardian/GuardianManager.h"
#include "dungeon/map/MapChip.h"
#include "dungeon/map/MapMaker.h"
#include "dungeon/run/BackGroundManager.h"
#include "dungeon/run/ClippingSprite.h"
#include "dungeon/run/CustomFollow.h"
#include "dungeon/run/GameHeaderFooter.h"
#include "dungeon/run/GameLayer.h"
#include "dungeon/run/GameTimer.h"
#include "dungeon/run/ProgressBar.h"
#include "dungeon/run/UiLayer.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "net/ServerApiCalls.h"
#include "startup/FirstActionLayer.h"
#include "startup/TutorialManager.h"

namespace {

// Null while no player record is loaded, so callers test it before use.
Player* player() {
    return PlayerManager::getInstance()->player;
}

// Without a player the step counts as 0, which setIsPause treats like an early tutorial step and
// refuses to pause.
int tutorialStep() {
    Player* p = player();
    return p ? engine::valueOf(p->playerParam.user_info, "tutorial_step").asInt() : 0;
}

// Most callers use the result without a null test, so they rely on the character manager having
// its avatar by then; startFollow is the one that checks.
AnimeCharacter* avatar() {
    return CharacterManager::getInstance()->avatar;
}

// No player and an empty list both give 0, the same as a first stage without a cleared floor, so
// gameInit hides the guardian's body in those cases too.
int clearedFloorsOfFirstStage() {
    Player* p = player();
    return p && !p->clearedFloorCounts.empty() ? p->clearedFloorCounts.front() : 0;
}

}  // namespace

GameManager* GameManager::getInstance() {
    // The instance is never deleted, so the callbacks here that capture this never outlive it.
    // What can go away under them is the layers and the HUD, and that is what they test for.
    static GameManager* instance = new GameManager();
    return instance;
}

int GameManager::selectedStage() const {
    return StageManager::getInstance()->selectStage;
}

// --- Binding and set-up ---------------------------------------------------------------------------------

void GameManager::init(GameLayer* game, UiLayer* ui) {
    engine::log("-- GameManager init --");
    gameLayer = game;
    uiLayer = ui;
    // The guardian manager asks this whenever it needs to know if play is held. Waiting and
    // run-over do not count as held. releaseLayers takes the function away again together with the
    // layer.
    GuardianManager::getInstance()->isPlayHeld = [this] {
        return gameState == StatePaused || gameState == StateDead || gameState == StateGuide ||
               gameState == StateResult;
    };
    gameInit();
    // Re-arms httpErrorProc, which pauses a run for a server error once. Only init and
    // resetForTesting clear the flag; a bare gameInit keeps it.
    isHttpError = false;
}

void GameManager::parentAdd() {
    if (!gameLayer) return;
    MapMaker::getInstance()->parentAdd(gameLayer->getMapLayer());
    CharacterManager::getInstance()->parentAdd(gameLayer->getMapLayer());
}

// Acts only when both layers are the bound ones. If the next scene has already bound its own
// layers when the old one is destroyed, the late call must not unbind the new run.
void GameManager::releaseLayers(GameLayer* game, UiLayer* ui) {
    if (game != gameLayer || ui != uiLayer) return;
    // The guardian's casting must not reach this run's layer or window once they are gone.
    GuardianManager* guardians = GuardianManager::getInstance();
    if (guardians->gameLayer == game) {
        guardians->gameLayer = nullptr;
        guardians->isPlayHeld = nullptr;
    }
    // The window belongs to the HUD, so the comparison has to come before headerFooter is reset. A
    // window that is not this HUD's stays bound.
    if (headerFooter &&
        guardians->guardianWindow == static_cast<GuardianWindow*>(headerFooter->getGuardianWindow()))
        guardians->guardianWindow = nullptr;
    headerFooter.reset();
    progressBar.reset();
    pauseLayer = nullptr;
    continueLayer = nullptr;
    firstActionLayer = nullptr;
    gameLayer = nullptr;
    uiLayer = nullptr;
    // With this false, touchedEvent and longTouchedEvent return at once, so a late touch cannot
    // reach the cleared layers.
    isInitEnd = false;
}

// Builds a fresh run on the bound layers. The order matters: the map is loaded before the
// background and characters read its groups and sizes, the avatar is placed before the chip
// hiding, camera and HUD use it, and isInitEnd comes last.
void GameManager::gameInit() {
    if (!gameLayer || !uiLayer) return;
    gameLayer->gameInit();
    headerFooter.reset();
    pauseLayer = nullptr;
    continueLayer = nullptr;
    firstActionLayer = nullptr;
    // The HUD and the popup references are dropped first, then everything left on the UI layer
    // goes, so nothing of an earlier run stays on screen under the new HUD.
    uiLayer->removeAllChildren();
    gameState = StateWaiting;
    isGameStart = isFollow = isTouchProc = isInitEnd = isPlayStarted = goalReached = false;
    report = Report::None;
    pauseRequests.clear();
    firstActionRequests.clear();
    AnimeManager::getInstance()->clearSprite();
    PlayerManager* players = PlayerManager::getInstance();
    if (players->player) players->gameInit();
    GuardianManager* guardians = GuardianManager::getInstance();
    if (guardians->guardian) {
        players->updateGurdianDataFromPlayer(guardians->guardian);
        // The mana is filled after the update from the player record, so that it starts at the
        // maximum valid for this run.
        guardians->guardian->mana = guardians->guardian->maxMana;
    }

    engine::Layer* mapLayer = gameLayer->getMapLayer();
    b2World* world = gameLayer->getPhysicsWorld();
    StageManager* stages = StageManager::getInstance();
    MapMaker* maker = MapMaker::getInstance();
    maker->init(world);
    maker->loadMap(stages->getSelectMapFileName());

    BackGroundManager* backGrounds = BackGroundManager::getInstance();
    backGrounds->init(maker->backGroundGroup, maker->rowCount, stages->getFloorBackGroundId());
    backGrounds->parentAdd(gameLayer, mapLayer);

    CharacterManager* characters = CharacterManager::getInstance();
    characters->gameInit(world);
    // columnCount, rowCount and the position group come from the map loaded above, so this cannot
    // move before loadMap.
    characters->getPositionData(maker->columnCount, maker->rowCount, maker->characterPositionGroup);
    characters->initStartPosition();
    characters->initStartPickel(players->player ? players->getGameLife() : 0);
    // Uses the avatar's column and row, so it has to follow initStartPosition.
    maker->updateMapChipHide(avatar()->column, avatar()->row, avatar()->lightRange);

    startFollow();

    progressBar = std::make_unique<ProgressBar>();
    progressBar->initProgressBar(uiLayer);
    const std::vector<MapChip*> chips = maker->getMapData();
    // The bar's range runs from the first chip's position to the last one's. An empty map, or a
    // missing chip at either end, leaves the range unset.
    if (!chips.empty() && chips.front() && chips.back())
        progressBar->setProgressBarUpdateData(chips.front()->getPosition(), chips.back()->getPosition());

    GhostManager* ghosts = GhostManager::getInstance();
    ghosts->init();
    ghosts->parentAdd(mapLayer);

    EffectManager::getInstance()->init(mapLayer, uiLayer,
                                       gameLayer->getPositionY() - gameLayer->getMapLayerOffset());

    const int supportAnimal =
        players->player ? engine::valueOf(players->player->selectedUserInfo, "friend_animal_id").asInt() : 0;
    headerFooter = std::make_unique<GameHeaderFooter>();
    headerFooter->init(uiLayer, gameLayer, players->player ? players->player->selectedUnit : 0,
                       supportAnimal);
    // No magic before the first stage has a cleared floor, and no guardian to cast it.
    if (clearedFloorsOfFirstStage() == 0 && guardians->guardian && guardians->guardian->bodySprite)
        guardians->guardian->bodySprite->setVisible(false);

    Kob_SoundManager::PlaySound(kStartSound);
    engine::log("-- GameManager gameInit End --");
    // Set last: until here a touch is ignored, so none can act on a half-built run.
    isInitEnd = true;
}

// --- Frames ------------------------------------------------------------------------------------------------

void GameManager::gameUpdate(float dt) {
    // StateResult means a scene change is under way. Stepping on would find the goal or the death
    // again and leave a second time.
    if (gameState == StateResult || !gameLayer) return;
    CharacterManager* characters = CharacterManager::getInstance();
    // Death is looked for only while playing, so the offer opens once: the state is StateDead
    // before the popup is made, and the next frames skip this branch. The return keeps the
    // managers from stepping in the frame of the death.
    if (gameState == StatePlaying && characters->checkCharacterDie()) {
        gameState = StateDead;
        setIsContinue(true);
        return;
    }
    // Runs on each stepped frame while the cool-down lasts. When a stage-clear guide closes it
    // sets the state back to playing; this turns it to run-over again, and victory is asked once
    // more until no guide is due.
    if (characters->getCoolDown()) {
        goalReached = true;
        gameState = StateRunOver;
        Kob_SoundManager::StopMusic();
        if (headerFooter) headerFooter->setHeaderMode(GameHeaderFooter::HeaderRunOver);
        if (avatar()->actionState == kVictoryDone) {
            victory();
            // victory may have opened a guide instead of leaving. Only the departure for the
            // result scene ends the frame here.
            if (gameState == StateResult) return;
        }
    }
    BackGroundManager::getInstance()->update(gameLayer);
    characters->update(dt);
    MapMaker* maker = MapMaker::getInstance();
    maker->update(gameLayer->getMapLayer(), dt);
    // checkMapScrool is called only while playing, as part of this call. A scroll made in another
    // state is therefore still reported on the first playing frame after it.
    if (gameState == StatePlaying)
        GhostManager::getInstance()->update(gameLayer->getMapLayer(), checkMapScrool());
    checkIsFollow(avatar()->row, maker->rowCount);
}

void GameManager::uiUpdate(float dt) {
    // The sound count and the fade are stepped before the HUD check, so a music fade goes on even
    // when no HUD exists.
    Kob_SoundManager::ResetSoundEffectsNum();
    Kob_SoundManager::UpdateFade();
    if (!progressBar || !headerFooter) return;
    // The bar is moved first because the header reads its progress three lines down; the other way
    // round, the header would show the value of the frame before.
    progressBar->updateProgressBar(avatar()->getPositionY());
    headerFooter->update(dt);
    headerFooter->updateMana();
    headerFooter->updateProgress(progressBar->getProgress());
    headerFooter->setFever(avatar()->isFever);
}

// --- Touches -----------------------------------------------------------------------------------------------

void GameManager::touchedEvent(const engine::Vec2& point) {
    if (!isInitEnd || isTouchProc) return;
    // Blocks a touch that arrives while another is being handled. Each way out below must clear
    // the flag, or the run would take no further taps.
    isTouchProc = true;
    // The first touch has three outcomes: the game-start guide if it is still unseen, else the
    // magic guide if it is unseen and an animal is equipped, else the count-down. Only the magic
    // guide leaves isGameStart false.
    if (!isGameStart) {
        TutorialManager* tutorial = TutorialManager::getInstance();
        GuardianManager* guardians = GuardianManager::getInstance();
        if (!tutorial->getFirstAction(kGameStartGuide)) {
            isGameStart = true;
            showGameStartFirstAction();
        } else if (!tutorial->getFirstAction(kMagicGuide) && guardians->checkEquipedAnimal()) {
            // The magic guide comes first; the touch after it is again the run's first.
            engine::log("-- equiped animal ! --");
            showFirstAction(kMagicGuide, guardians->getEquipedAnimal());
            isTouchProc = false;
            return;
        } else {
            isGameStart = true;
            gameState = StateWaiting;
            showStartCountDown();
        }
    }
    // The touch that opened the guide or the count-down falls through to here but does nothing,
    // because the state is then StateGuide or StateWaiting. Taps during the count-down are dropped
    // the same way.
    if (gameState == StatePlaying) {
        MapMaker::getInstance()->mapTouchedProc(point);
        if (!CharacterManager::getInstance()->characterAction()) {
            // The point is in map-layer coordinates and the effect is drawn on the UI layer, so
            // the scroll is added back. With point.y 100, a layer at 300 and an offset of 50, the
            // effect appears at y 350.
            const engine::Vec2 ui(point.x,
                                  point.y + gameLayer->getPositionY() - gameLayer->getMapLayerOffset());
            EffectManager::getInstance()->setUiEffect(0, ui);
        }
    }
    isTouchProc = false;
}

void GameManager::longTouchedEvent(const engine::Vec2&) {
    if (!isInitEnd) return;
    if (!isGameStart) {
        gameState = StatePlaying;
        isGameStart = true;
        GameTimer::getInstance()->start();
    }
    if (gameState == StatePlaying) CharacterManager::getInstance()->longTapAction();
}

void GameManager::showStartCountDown() {
    EffectManager::getInstance()->setScreenEffect(2, 0.0f, 3, 1);
    // The wait is an action on the game layer, so stopping that layer's actions before the two
    // seconds are over would also cancel the start of play.
    gameLayer->runAction(engine::Sequence::createWithTwoActions(
        engine::DelayTime::create(kCountDownSeconds), engine::CallFunc::create([this] { startPlay(); })));
}

// The count-down and the close of the game-start guide both end here. Setting isPlayStarted makes
// later guides simply resume the run instead of starting the clock and music again.
void GameManager::startPlay() {
    gameState = StatePlaying;
    isPlayStarted = true;
    GameTimer::getInstance()->start();
    setHudActive(true);
    // The track follows from the floor's background: background 2 plays track 2 + 4 = 6.
    Kob_SoundManager::PlayMusic(StageManager::getInstance()->getFloorBackGroundId() + kMusicBase);
}

// --- Popups ------------------------------------------------------------------------------------------------

void GameManager::setHudActive(bool active) {
    if (headerFooter) headerFooter->isActive = active;
}

void GameManager::pauseRun(bool pause) {
    if (gameLayer) gameLayer->setPause(pause);
    AnimeManager::getInstance()->setPause(pause);
}

// The caller must have checked uiLayer. The same z is used as local and global order; guides at
// -700 therefore lie above the pause menu and continue offer at -800.
void GameManager::addPopup(ModalLayer* popup, int z) {
    uiLayer->addChild(popup, z);
    popup->setGlobalZOrder(static_cast<float>(z));
}

// Opening leaves gameState alone: gameUpdate has already set StateDead, which resurrect and giveUp
// require. Closing sets StatePlaying itself.
void GameManager::setIsContinue(bool open) {
    if (!gameLayer || !uiLayer) return;
    if (open) {
        setHudActive(false);
        continueLayer = makeContinueLayer();
        if (continueLayer) addPopup(continueLayer.get(), kPopupZ);
        gameLayer->setPause(true);
        // The progress at the moment of death is kept in the player record; victory writes 100
        // there instead.
        if (player() && progressBar) player()->gameProgress = progressBar->getProgress();
        Kob_SoundManager::PauseMusic();
        AnimeManager::getInstance()->setPause(true);
        if (continueLayer) activateContinueLayer(continueLayer.get());
        return;
    }
    gameState = StatePlaying;
    setHudActive(true);
    gameLayer->setPause(false);
    Kob_SoundManager::ResumeMusic();
    // The avatar's continue action comes half a second after the offer closes. The HUD is tested
    // again inside the callback, since it may have been released during the wait.
    uiLayer->runAction(engine::Sequence::createWithTwoActions(engine::DelayTime::create(kContinueActionDelay),
                                                              engine::CallFunc::create([this] {
                                                                  avatar()->callContinue();
                                                                  if (headerFooter)
                                                                      headerFooter->setManaEffect();
                                                              })));
    AnimeManager::getInstance()->setPause(false);
    if (continueLayer && continueLayer->getIsActive()) continueLayer->setIsActive(false);
    continueLayer = nullptr;
}

void GameManager::resurrect(int recoveryLife, int recoveryType, int recoveryMana) {
    // Only a dead run can be revived. A second call finds StatePlaying and does nothing, so the
    // life and mana are not given twice.
    if (gameState != StateDead) return;
    setIsContinue(false);
    // Must happen before the next gameUpdate: the state is already playing again, and an avatar
    // still without life would bring the offer straight back.
    CharacterManager::getInstance()->procReborn(recoveryLife);
    refreshGuardianMana(recoveryType, recoveryMana);
    GhostManager::getInstance()->killGhost(1);
    gameState = StatePlaying;
}

void GameManager::giveUp() {
    if (gameState != StateDead) return;
    StageManager* stages = StageManager::getInstance();
    // Taken before the two commands below go out, so that a failure of either is counted against
    // the report's starting number.
    beginRunReport();
    ServerApiCalls::getInstance()->serverApi_SendContinueResult(stages->selectStage, stages->selectFloor,
                                                                false, 0);
    stages->sendGiveUpForServer();
    // Stops gameUpdate and makes a repeated giveUp return at its first line, so the commands are
    // sent once.
    gameState = StateResult;
    SceneManager::getInstance()->replaceScene(kGameOverScene, 0, kSceneFadeSeconds);
}

void GameManager::setIsPause(bool pause) {
    pauseRequests.push_back(pause);
    // Pausing needs a tutorial step of at least 4: step 3 is refused, and so is a missing player,
    // whose step reads as 0.
    if (!gameLayer || !uiLayer || tutorialStep() <= 3) return;
    // Waiting, death, run-over, guides and the result each control the run themselves. A pause
    // here would overwrite their state, and closing the menu would then force the run into play.
    if (gameState == StateWaiting || gameState == StateDead || gameState == StateRunOver ||
        gameState == StateGuide || gameState == StateResult)
        return;
    if (pause) {
        if (gameState == StatePaused) return;
        gameState = StatePaused;
        setHudActive(false);
        pauseLayer = makePauseLayer();
        if (pauseLayer) addPopup(pauseLayer.get(), kPopupZ);
        gameLayer->setPause(true);
        if (player() && progressBar) player()->gameProgress = progressBar->getProgress();
        AnimeManager::getInstance()->setPause(true);
        if (pauseLayer) pauseLayer->setIsActive(true);
        return;
    }
    // Closing a menu that is not open changes nothing, so the background handler may ask freely.
    if (gameState == StatePlaying) return;
    gameState = StatePlaying;
    setHudActive(true);
    gameLayer->setPause(false);
    AnimeManager::getInstance()->setPause(false);
    if (pauseLayer && pauseLayer->getIsActive()) pauseLayer->setIsActive(false);
    pauseLayer = nullptr;
}

void GameManager::pushPause() {
    if (gameState == StatePlaying)
        setIsPause(true);
    else if (gameState == StatePaused)
        setIsPause(false);
}

void GameManager::httpErrorProc() {
    if (isHttpError) return;
    // An alert that comes while a guide closes or the count-down runs finds nothing to pause yet: the
    // pause waits for play to begin under the alert, so the run never plays on behind it.
    if (gameState != StatePlaying && gameState != StatePaused) return;
    setIsPause(true);
    isHttpError = true;
}

// This form stops the running sounds and takes the guide's standard contents; the one with flags
// passes them to the guide and lets sounds play on.
void GameManager::showFirstAction(int guide) {
    openGuide(guide, nullptr, true);
}

void GameManager::showFirstAction(int guide, const std::vector<bool>& flags) {
    openGuide(guide, &flags, false);
}

// Shows one guide over a stopped run. The flags are read during this call only and are not
// captured by the touch callback, so the caller's vector need not outlive it.
void GameManager::openGuide(int guide, const std::vector<bool>* flags, bool stopSounds) {
    engine::log("-- show First Action --");
    firstActionRequests.push_back(guide);
    if (!gameLayer || !uiLayer) return;
    // One guide at a time: a second one would be left on screen while the first's closing resumes the
    // run. It is not marked done, so it comes again at its next occasion.
    if (gameState == StateGuide && firstActionLayer) {
        engine::log("-- First Action %d waits: a guide is open --", guide);
        return;
    }
    gameState = StateGuide;
    setHudActive(false);
    firstActionLayer = engine::createAutoreleased<FirstActionLayer>();
    if (!firstActionLayer) return;
    if (flags) {
        TutorialManager* tutorial = TutorialManager::getInstance();
        firstActionLayer->initParam(guide, *flags, tutorial->getFirstActionNaviAnime(guide),
                                    tutorial->getFirstActionNaviPosition(guide),
                                    tutorial->getFirstActionNaviBackGround(guide),
                                    tutorial->getFirstActionText(guide));
    } else {
        setFirstActionParam(guide);
    }
    firstActionLayer->setTouchCallback(nullptr, nullptr, [this, guide](engine::Ref*) {
        // Marks the guide as done before closing it, so the code that resumes the run already
        // finds it seen.
        TutorialManager::getInstance()->endFirstAction(guide);
        closeFirstAction();
    });
    uiLayer->addChild(firstActionLayer.get(), kGuideZ);
    firstActionLayer->setGlobalZOrder(static_cast<float>(kGuideZ));
    pauseRun(true);
    firstActionLayer->setIsActive(true);
    if (stopSounds) Kob_SoundManager::StopSound();
}

// The guide has two pages in one layer: the first touch swaps guide 14 for 15 in place, the second
// closes it. Unlike openGuide it does not record the request or stop the sounds.
void GameManager::showGameStartFirstAction() {
    if (!gameLayer || !uiLayer) return;
    gameState = StateGuide;
    setHudActive(false);
    firstActionLayer = engine::createAutoreleased<FirstActionLayer>();
    if (!firstActionLayer) return;
    setFirstActionParam(kGameStartGuide);
    // Its own counter: a later opening of the guide starts again on its first page.
    gameStartGuideTouches = 0;
    firstActionLayer->setTouchCallback(nullptr, nullptr, [this](engine::Ref*) {
        TutorialManager* tutorial = TutorialManager::getInstance();
        if (gameStartGuideTouches == 0) {
            setFirstActionParam(kGameStartSecondGuide);
            // The first guide counts as seen as soon as its second page appears, not when the
            // whole layer closes.
            tutorial->endFirstAction(kGameStartGuide);
            ++gameStartGuideTouches;
            return;
        }
        tutorial->endFirstAction(kGameStartSecondGuide);
        closeFirstAction();
        gameStartGuideTouches = 1;
    });
    uiLayer->addChild(firstActionLayer.get(), kGuideZ);
    firstActionLayer->setGlobalZOrder(static_cast<float>(kGuideZ));
    pauseRun(true);
    firstActionLayer->setIsActive(true);
}

// Fills whatever guide layer is open, which lets the game-start guide turn its page without making
// a new layer.
void GameManager::setFirstActionParam(int guide) {
    if (!firstActionLayer) return;
    TutorialManager* tutorial = TutorialManager::getInstance();
    firstActionLayer->initParam(
        guide, tutorial->getFirstActionNaviAnime(guide), tutorial->getFirstActionNaviPosition(guide),
        tutorial->getFirstActionNaviBackGround(guide), tutorial->getFirstActionText(guide));
}

void GameManager::closeFirstAction() {
    engine::log("-- close First Action --");
    if (!firstActionLayer) return;
    // The guide keeps its own callback, so the callback must not keep the guide.
    FirstActionLayer* closing = firstActionLayer.get();
    closing->setCloseCallback([this, closing](engine::Ref*) {
        // Clears the reference only if it still holds this guide, so a guide opened in the
        // meantime is not dropped by the old one's closing.
        if (firstActionLayer.get() == closing) firstActionLayer = nullptr;
        // The scene may have been released while the guide was closing; then there is no run to
        // resume.
        if (!gameLayer) return;
        pauseRun(false);
        if (isGameStart && !isPlayStarted) {
            // The game-start guide leads straight into play, with the floor's music as after a count-down.
            startPlay();
            return;
        }
        // A guide in mid-run returns to play. The magic guide, shown before the run has started,
        // returns to waiting with the HUD inactive, and the next touch counts as the first again.
        gameState = isGameStart ? StatePlaying : StateWaiting;
        setHudActive(isGameStart);
    });
    closing->closeLayer();
}

// --- Victory -----------------------------------------------------------------------------------------------

void GameManager::victory() {
    // May run more than once per run: while a stage-clear guide is due it shows that guide and
    // returns without leaving. After the guide closes, gameUpdate calls it again, and the result
    // scene follows when none is left.
    engine::log("Go To Result");
    StageManager* stages = StageManager::getInstance();
    const int guide =
        TutorialManager::getInstance()->checkStageClearFirstAction(stages->selectStage, stages->selectFloor);
    if (guide >= 0) {
        showFirstAction(guide);
        // The step encodes the floor: clearing floor 2 gives step 12. It is set locally and sent
        // to the server as the same number.
        const int step = 10 + stages->selectFloor;
        TutorialManager::getInstance()->setStep(step);
        ServerApiCalls::getInstance()->serverApi_UpdateTutorial(step);
        engine::log("-- StageClear serverApi_UpdateTutorial:%d --", step);
        return;
    }
    if (Player* p = player()) {
        p->gameResultType = 0;
        p->gameProgress = 100;
    }
    beginRunReport();
    SceneManager::getInstance()->replaceScene(kResultScene, 0, kSceneFadeSeconds);
    gameState = StateResult;
    stages->clear();
    if (TutorialManager::getInstance()->getIsTutorial() && stages->selectStage == 0)
        ServerApiCalls::getInstance()->serverApi_UpdateTutorial(kTutorialFirstRunStep);
}

void GameManager::beginRunReport() {
    report = Report::Out;
    // The counter is compared with this value rather than with zero, so failures from before the
    // run's end do not count against its report.
    reportFailuresBefore = ServerApiCalls::getInstance()->failedCount;
}

// Does nothing while a command is still out, so each step judges finished exchanges only. The path
// is Out to Settled when the settlement was answered, otherwise through ReadBackDue and
// ReadingBack to Unsettled.
void GameManager::pollRunReport(bool alertShown) {
    ServerApiCalls* api = ServerApiCalls::getInstance();
    if (api->isWorking()) return;
    switch (report) {
        case Report::Out: {
            // Without a new failure the report stays at Out; it is then up to the screen to end it
            // with endRunReport.
            if (api->failedCount == reportFailuresBefore) return;
            // The quest's settlement answered (its reply names it), whatever became of the rest.
            bool settled = false;

            if (api->isResultReady) {
                const engine::VariantMap result = api->getResultData();
                // Raised again after the data was taken for a look, so that the result still
                // counts as pending for the merge below.
                api->isResultReady = true;
                // Only a map under the settlement member counts as an answer; a missing member or
                // another type leads to the read-back.
                settled = engine::valueOf(result, kSettlementMember).getType() == engine::Variant::Type::MAP;
            }
            if (settled) {
                // Merged at once: the error watch's stay branch clears a pending result.
                PlayerManager* players = PlayerManager::getInstance();
                players->serverDataUpdate();
                players->updateResultData();
                players->updateOverFlowTownObj();
                report = Report::Settled;
                return;
            }
            // A settlement without an answer may still have been taken: the record is read back.
            engine::log("-- the run's result was not taken: reading the record back --");
            report = Report::ReadBackDue;
            [[fallthrough]];
        }
        case Report::ReadBackDue:
            // Not before the error watch has seen a failed exchange: a new command clears its status. The
            // watch's own reset only takes while the transport holds nothing, so a failure met while a
            // later command was still out stays recorded under the watch's alert until it is closed.
            if (!api->checkHttpStatuCode() && !alertShown) return;
            // From here the isWorking test at the top holds the report until the status request
            // has finished.
            report = Report::ReadingBack;
            api->serverApi_GetPlayerStatus();
            return;
        case Report::ReadingBack:
            if (api->isResultReady) PlayerManager::getInstance()->serverDataUpdate();
            // Reached whether or not the read-back brought data: the settlement itself stays
            // unconfirmed either way.
            report = Report::Unsettled;
            return;
        default:
            return;
    }
}

// --- Camera ------------------------------------------------------------------------------------------------

void GameManager::startFollow() {
    if (!gameLayer || !avatar()) return;
    if (CustomFollow* follow = CustomFollow::create(avatar())) gameLayer->runAction(follow);
    isFollow = true;
}

void GameManager::stopFollow() {
    // Ends every action on the game layer, not just the follow, so anything else run on that layer
    // stops with it.
    if (gameLayer) gameLayer->stopAllActions();
}

void GameManager::checkIsFollow(int row, int rowCount) {
    // With 40 rows the camera follows through row 34 and stops at row 35. isFollow then stays
    // false, so the actions are not stopped again each frame, until startFollow is called anew.
    if (!isFollow || row < rowCount - kFollowStopRows) return;
    isFollow = false;
    stopFollow();
}

// Each call uses up the change it reports: a second call in the same frame compares equal heights
// and returns false outside stage 0.
bool GameManager::checkMapScrool() {
    bool scrolled = false;
    if (gameLayer) {
        layerY = gameLayer->getPositionY();
        if (layerY != prevLayerY) {
            prevLayerY = layerY;
            scrolled = true;
        }
    }
    return scrolled || selectedStage() == 0;
}

void GameManager::addSpeedTest() {
    // Steps round 0 to 3: from the initial 2 it goes to 3, then 0, 1 and 2 again.
    charaSpeed = charaSpeed >= 3 ? 0 : charaSpeed + 1;
    engine::log("charaSpeed:%d", charaSpeed);
}

// Needed because the singleton survives from one test to the next. It clears this object only and,
// unlike releaseLayers, leaves the guardian manager's pointers as they are.
void GameManager::resetForTesting() {
    gameLayer = nullptr;
    uiLayer = nullptr;
    headerFooter.reset();
    progressBar.reset();
    pauseLayer = nullptr;
    continueLayer = nullptr;
    firstActionLayer = nullptr;
    gameState = StateWaiting;
    isFollow = isGameStart = isHttpError = isTouchProc = isInitEnd = isPlayStarted = goalReached = false;
    report = Report::None;
    reportFailuresBefore = 0;
    prevLayerY = layerY = 0.0f;
    gameStartGuideTouches = 0;
    pauseRequests.clear();
    firstActionRequests.clear();
    charaSpeed = 2;
}
