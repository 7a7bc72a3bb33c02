/*
 * Runs the bingo card screen: it asks the server for the state of the card, stamps newly cleared
 * panels one by one, plays completed lines and shows the prize popups. init builds the widgets,
 * then the card's opening animation triggers the check; its answer goes through updatePanelDiff
 * into BingoManager, and updateSheet reads it back from there. While sequenceState is not kIdle,
 * panel selection is blocked, and first a timed action, then the play-end handler of one line
 * sprite, moves the sequence forward. The buttons share one press flag, and server waits are
 * polling actions on this layer.
 */
#include "event/BingoEventScene.h"

#include <algorithm>
#include <cstdio>

#include "Util/Kob_SoundManager.h"
#include "Util/SceneManager.h"
#include "Util/StringManager.h"
#include "anime/AnimeManager.h"
#include "anime/AnimeSprite.h"
#include "data/Player.h"
#include "data/PlayerManager.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "event/BingoCompleteGetLayer.h"
#include "event/BingoGetLayer.h"
#include "event/BingoHowToLayer.h"
#include "event/BingoRewardLayer.h"
#include "net/ServerApiCalls.h"
#include "ui/BaseUI.h"
#include "ui/DialogLayer.h"

namespace {

// Card screen widgets.
constexpr int kCardCoverNode = 0;
// Stamps, cursor and line sprite all hang on this node, so panelPosition and linePosition share
// its origin.
constexpr int kCardSpriteNode = 1;
constexpr int kCardPrevNode = 2;
constexpr int kCardNextNode = 3;
constexpr int kCardRewardNode = 4;
constexpr int kCardPictureImage = 0;
constexpr int kCardSequenceImage = 1;
constexpr int kCardRow = 2;
// Frame widgets.
constexpr int kFrameHowToNode = 0;
constexpr int kFrameMissionNode = 1;
constexpr int kFrameRow = 2;
constexpr int kFrameCheckFrame = 13;
// Mission panel widgets.
constexpr int kMissionBoxNode = 0;
constexpr int kMissionResetNode = 1;
constexpr int kMissionDungeonNode = 2;
constexpr int kClearedImage = 0;
// Reset dialogs: background variant and button cells.
constexpr int kDialogBackGround = 0;
constexpr int kNoCell = 2;
constexpr int kYesCell = 1;
constexpr int kCloseCell = 0;

// A card's rows as 25 panel flags: at most 25 taken, missing rows count as not cleared.
std::vector<bool> panelFlags(std::vector<bool> sheet) {
    sheet.resize(BingoManager::kPanelCount, false);
    return sheet;
}

}  // namespace

engine::Scene* BingoEventScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    BingoEventScene* layer = engine::createAutoreleased<BingoEventScene>();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

// createAnime leaves a sprite held by the AnimeManager registry, so the scene hands its sprites
// back here. The checks and the empty vectors cover a scene whose init stopped early.
BingoEventScene::~BingoEventScene() {
    engine::log("BingoEventScene destructor");
    AnimeManager* animes = AnimeManager::getInstance();
    if (cursor) animes->removeSprite(cursor);
    for (AnimeSprite* stamp : stamps) animes->removeSprite(stamp);
    for (AnimeSprite* effect : effects) animes->removeSprite(effect);
    if (lineSprite) animes->removeSprite(lineSprite);
}

// Panels run row by row, five to a row, 88 apart across and 80 apart down. Panel 7 is column 2 of
// row 1: x = 130 + 176 = 306, y = -124 - 80 = -204.
std::pair<float, float> BingoEventScene::panelPosition(int panel) {
    return {130.0f + 88.0f * static_cast<float>(panel % 5), -124.0f - 80.0f * static_cast<float>(panel / 5)};
}

// Missions skip the centre panel, so the panels behind it shift down by one: panel kCentrePanel +
// 1 is mission kCentrePanel. The centre and panels outside the card give -1, which pushBingoSheet
// takes as nothing to select.
int BingoEventScene::missionOfPanel(int panel) {
    if (panel < 0 || panel >= kPanelCount || panel == kCentrePanel) return -1;
    return panel < kCentrePanel ? panel : panel - 1;
}

// Inverse of missionOfPanel for valid missions. It checks no range, so the caller compares the
// result with its own sizes, as updateMission does.
int BingoEventScene::panelOfMission(int mission) {
    return mission < kCentrePanel ? mission : mission + 1;
}

std::pair<float, float> BingoEventScene::linePosition(int line) {
    if (line < 0 || line >= kLineCount) return {0.0f, 0.0f};
    if (line < 5) return {130.0f + 88.0f * static_cast<float>(line), -313.0f};
    if (line < 10) return {306.0f, -124.0f - 80.0f * static_cast<float>(line - 5)};
    return {306.0f, -313.0f};
}

// The -1 for an unknown line is what checkBingo uses to skip it. Columns share one animation and
// rows another, since linePosition does the placing; the diagonals have their own.
int BingoEventScene::lineAnime(int line) {
    if (line < 0 || line >= kLineCount) return -1;
    if (line < 5) return kColumnLineAnime;
    if (line < 10) return kRowLineAnime;
    return line == 10 ? kDiagonalLineAnime : kOtherDiagonalLineAnime;
}

AnimeSprite* BingoEventScene::getStamp(int panel) const {
    return panel >= 0 && static_cast<size_t>(panel) < stamps.size() ? stamps[static_cast<size_t>(panel)]
                                                                    : nullptr;
}

bool BingoEventScene::init() {
    engine::log("-- BingoEventScene init --");
    isPressed = false;
    isComplete = false;
    pressedPanel = 0;
    sequenceState = kIdle;
    newStampCount = 0;
    nextStamp = 0;
    nextLine = 0;
    const Player* record = PlayerManager::getInstance()->player;
    // The remembered card can be only 0 or 1: a saved 5 becomes 1, and without a player record
    // card 0 is shown.
    cardIndex = record ? std::clamp(record->bingoSheet, 0, 1) : 0;
    if (!WorldSceneLayer::init(0, false)) return false;

    PlayerManager* players = PlayerManager::getInstance();
    createHeadLine(players->getEventName(players->getEventId(kEventType)), "", 0, 0);
    buildScreens();
    buildSprites();
    scheduleUpdate();
    return true;
}

void BingoEventScene::update(float dt) {
    WorldSceneLayer::update(dt);
}

// --- Building ----------------------------------------------------------------------------------------

void BingoEventScene::buildScreens() {
    frameUi = BaseUI::create();
    frameUi->setData(kFrameScreen, 0);
    frameUi->setAnime(1, 3, 0);
    frameUi->setAnime(kFrameRow, 1, 1);
    frameUi->setTriggerCallback(kFrameRow, 0, [this](engine::Ref*) { frameUi->setAnimeStep(kFrameRow, 0); });
    frameUi->setAnimeFrameChecker(kFrameRow, kFrameCheckFrame, 0);
    addChild(frameUi, kFrameZ);

    missionUi = BaseUI::create();
    missionUi->setData(kMissionScreen, 0);
    missionUi->setIsImageVisible(kClearedImage, false);
    frameUi->setNode(kFrameMissionNode, missionUi);

    progressUi = BaseUI::create();
    progressUi->setData(kProgressScreen, 0);
    progressUi->setVisible(false);
    // The progress box and the hint box share this node. Both start hidden, and updateMission
    // shows at most one of them.
    missionUi->setNode(kMissionBoxNode, progressUi);
    progressBarUi = BaseUI::create();
    progressBarUi->setData(kBarScreen, 0);
    progressUi->setNode(0, progressBarUi);

    hintUi = BaseUI::create();
    hintUi->setData(kHintScreen, 0);
    hintUi->setVisible(false);
    missionUi->setNode(kMissionBoxNode, hintUi);
    hintBarUi = BaseUI::create();
    hintBarUi->setData(kBarScreen, 0);
    hintUi->setNode(0, hintBarUi);

    howToUi = BaseUI::create();
    howToUi->setData(kHowToScreen, 0);
    howToUi->setIsTextVisible(0, false);
    howToUi->setPartsCell(0, 56);
    frameUi->setNode(kFrameHowToNode, howToUi);
    bindButton(howToUi, 0, [this] { showHowTo(); });

    resetUi = BaseUI::create();
    resetUi->setData(kResetScreen, 0);
    resetUi->setIsImageVisible(0, false);
    resetUi->setText(0, kResetText);
    resetUi->setVisible(false);
    missionUi->setNode(kMissionResetNode, resetUi);
    bindButton(resetUi, 0, [this] { showResetCheck(); });

    dungeonUi = BaseUI::create();
    dungeonUi->setData(kDungeonScreen, 0);
    dungeonUi->setIsImageVisible(0, false);
    dungeonUi->setPartsCell(0, 15);
    dungeonUi->setText(0, kDungeonText);
    dungeonUi->setAnime(0, 0, 0);
    missionUi->setNode(kMissionDungeonNode, dungeonUi);
    BaseUI* dungeon = dungeonUi;
    dungeonUi->setTouchCallback(
        0,
        [this, dungeon](engine::Ref*) {
            if (!takePress()) return;
            // A release animation may still be waiting to return to rest; dropping its play-end
            // callback keeps it from cutting off this press.
            dungeon->setPlayEndCallback(0, nullptr);
            dungeon->setAnime(0, 1, 1);
        },
        [this, dungeon](engine::Ref*) {
            if (!releasePress()) return;
            dungeon->setAnime(0, 2, 1);
            dungeon->setPlayEndCallback(0, [dungeon](engine::Ref*) { dungeon->setAnime(0, 0, 0); });
        },
        [this, dungeon](engine::Ref*) {
            if (!releasePress()) return;
            dungeon->setAnime(0, 3, 1);
            dungeon->setPlayEndCallback(0, [dungeon](engine::Ref*) { dungeon->setAnime(0, 0, 0); });
            Kob_SoundManager::PlaySound(kButtonSound);
            SceneManager::getInstance()->changeScene(kDungeonScene, SceneManager::GO_TO);
        },
        0, -1);

    cardUi = BaseUI::create();
    cardUi->setData(kCardScreen, 0);
    cardUi->setIsNodeVisible(kCardCoverNode, false);
    cardUi->setAnime(kCardRow, 1, 1);
    // The server check hangs on this trigger, so no request goes out until the opening animation
    // reaches it.
    cardUi->setTriggerCallback(kCardRow, 0, [this](engine::Ref*) { onCardOpened(); });
    addChildUi(cardUi, kCardZ);

    prevArrowUi = BaseUI::create();
    prevArrowUi->setData(kArrowScreen, 0);
    cardUi->setNode(kCardPrevNode, prevArrowUi);
    bindArrow(prevArrowUi, 0);
    nextArrowUi = BaseUI::create();
    nextArrowUi->setData(kArrowScreen, 0);
    nextArrowUi->setAnime(0, 1, 0);
    cardUi->setNode(kCardNextNode, nextArrowUi);
    bindArrow(nextArrowUi, 1);

    rewardUi = BaseUI::create();
    rewardUi->setData(kRewardScreen, 0);
    rewardUi->setPartsCell(0, 57);
    cardUi->setNode(kCardRewardNode, rewardUi);
    bindButton(rewardUi, 0, [this] { showReward(); });

    for (int panel = 0; panel < kPanelCount; ++panel) bindPanel(panel);
}

void BingoEventScene::buildSprites() {
    AnimeManager* animes = AnimeManager::getInstance();
    // The index in stamps and effects equals the panel number, which updateSheet and stampStep
    // rely on. An effect is a part of its stamp and rests hidden at step 0 until the stamp's
    // trigger starts it.
    for (int panel = 0; panel < kPanelCount; ++panel) {
        AnimeSprite* stamp = animes->createAnime(kStampAnime, 0);
        stamp->setAnime(1, 1, false);
        stamp->setAnimeStep(0);
        const auto [x, y] = panelPosition(panel);
        stamp->setPosition(x, y);
        cardUi->setNode(kCardSpriteNode, stamp);
        AnimeSprite* effect = animes->createAnime(kEffectAnime, 0);
        stamp->addPartsChild("effect", effect);
        effect->setAnime(1, 1, false);
        effect->setVisible(false);
        effect->setAnimeStep(0);
        // Runs when the stamp's animation reaches its trigger: the effect is rewound to frame 0
        // before it gets step 1, so it plays from the start, and the play-end callback below hides
        // it again.
        stamp->setTriggerCallBack(0, [effect](AnimeSprite*) {
            effect->setVisible(true);
            effect->setAnime(0);
            effect->setAnime(1, 1, false);
            effect->setAnimeFrame(0);
            effect->setAnimeStep(1);
        });
        effect->setPlayEndCallBack([](AnimeSprite* played) {
            played->setAnimeStep(0);
            played->setVisible(false);
        });
        stamps.push_back(stamp);
        effects.push_back(effect);
    }
    cursor = animes->createAnime(kCursorAnime, 0);
    cursor->setAnime(0);
    cardUi->setNode(kCardSpriteNode, cursor);

    lineSprite = animes->createAnime(kStampAnime, 0);
    lineSprite->setAnime(kLineRestAnime);
    const auto [x, y] = panelPosition(0);
    lineSprite->setPosition(x, y);
    lineSprite->setVisible(false);
    // One play-end handler for every step, so none is replaced while it runs.
    lineSprite->setPlayEndCallBack([this](AnimeSprite*) { onLineEnded(); });
    cardUi->setNode(kCardSpriteNode, lineSprite);
}

// --- Buttons -----------------------------------------------------------------------------------------

bool BingoEventScene::takePress() {
    // One flag serves the arrows, panels and buttons alike, so a second finger cannot start
    // another press while one is held.
    if (isPressed) return false;
    isPressed = true;
    return true;
}

bool BingoEventScene::releasePress() {
    if (!isPressed) return false;
    isPressed = false;
    return true;
}

// Wires the three touch phases: press, cancel and decide. The press is given back before decided
// runs, so a popup or scene change started there does not leave the flag set.
void BingoEventScene::bindButton(BaseUI* screen, int button, std::function<void()> decided) {
    screen->setTouchCallback(
        button,
        [this, screen](engine::Ref*) {
            if (takePress()) screen->setAnime(0, 1, 1);
        },
        [this, screen](engine::Ref*) {
            if (releasePress()) screen->setAnime(0, 2, 1);
        },
        [this, screen, decided](engine::Ref*) {
            if (!releasePress()) return;
            screen->setAnime(0, 3, 1);
            Kob_SoundManager::PlaySound(kButtonSound);
            decided();
        },
        0, -1);
}

void BingoEventScene::bindArrow(BaseUI* screen, int direction) {
    screen->setTouchCallback(
        0, [this](engine::Ref*) { takePress(); }, [this](engine::Ref*) { releasePress(); },
        [this, direction](engine::Ref*) {
            if (!releasePress()) return;
            Kob_SoundManager::PlaySound(kButtonSound);
            changeSheet(direction);
        },
        0, -1);
}

// pressedPanel remembers which panel took the press. With panel 3 held, a cancel or release
// reported for panel 4 is ignored and the press stays with 3.
void BingoEventScene::bindPanel(int panel) {
    cardUi->setTouchCallback(
        panel,
        [this, panel](engine::Ref*) {
            if (takePress()) pressedPanel = panel;
        },
        [this, panel](engine::Ref*) {
            if (panel == pressedPanel) releasePress();
        },
        [this, panel](engine::Ref*) {
            if (panel != pressedPanel || !releasePress()) return;
            pushBingoSheet(panel);
        },
        0, -1);
}

void BingoEventScene::showHowTo() {
    addChildUi(engine::createAutoreleased<BingoHowToLayer>(), kPopupZ);
}

// The prizes of the card on screen.
void BingoEventScene::showReward() {
    BingoRewardLayer* popup = engine::createAutoreleased<BingoRewardLayer>();
    popup->setCard(cardIndex);
    addChildUi(popup, kPopupZ);
}

// --- The bingo check ---------------------------------------------------------------------------------

void BingoEventScene::onCardOpened() {
    cardUi->setAnimeStep(kCardRow, 0);
    setIsLoading(true, 0);
    ServerApiCalls* api = ServerApiCalls::getInstance();
    // The count is taken before the request goes out, so that an answer arriving at once still
    // makes a difference. Success and failure both count: from 7 answered and 1 failed, either
    // outcome moves the sum from 8 to 9.
    answersBeforeCheck = api->answeredCount + api->failedCount;
    api->serverApi_GetCheckBingo(PlayerManager::getInstance()->getEventId(kEventType));
    waitCatchBingoList();
}

void BingoEventScene::waitCatchBingoList() {
    ServerApiCalls* api = ServerApiCalls::getInstance();
    const bool answered = api->answeredCount + api->failedCount != answersBeforeCheck;
    // An idle API alone is not taken as an answer; the sum must have changed as well. The next
    // look is a delayed action on this layer rather than a loop, so frames keep running in
    // between.
    if (api->isWorking() || !answered) {
        runAction(engine::Sequence::create(engine::DelayTime::create(kPollSeconds),
                                           engine::CallFunc::create([this] { waitCatchBingoList(); }),
                                           nullptr));
        return;
    }
    // A refused check leaves the alert to the error watch and the card as last merged.
    setIsLoading(false, 0);
    isChecked = true;
    if (api->isResultReady) PlayerManager::getInstance()->serverDataUpdate();
    updatePanelDiff();
    updateSheet();
}

// --- The card ----------------------------------------------------------------------------------------

void BingoEventScene::updatePanelDiff() {
    PlayerManager* players = PlayerManager::getInstance();
    // Row 2 of the sheet gives the panels that are cleared, row 1 the ones updateSheet treats as
    // new. panelFlags brings both to the full panel count, so an empty sheet means nothing
    // cleared.
    const std::vector<bool> now = panelFlags(players->getBingoSheet(cardIndex, 2));
    const std::vector<bool> diff = panelFlags(players->getBingoSheet(cardIndex, 1));
    BingoManager* bingo = BingoManager::getInstance();
    bingo->updateNowBingoPanel(now);
    bingo->updateDiffBingoPanel(diff);
    bingo->updatePrevBingoPanel(now);
}

// Rebuilds the card from BingoManager's flags and throws away what the last sequence left behind.
// The counters and sequenceState are cleared first because pushBingoSheet below does nothing
// unless the state is kIdle and the card not complete.
void BingoEventScene::updateSheet() {
    hintFlags.clear();
    stampStates.clear();
    newStamps.clear();
    stampAnimes.clear();
    isComplete = false;
    isCompletePending = false;
    sequenceState = kIdle;
    nextStamp = 0;
    newStampCount = 0;
    newLineCount = 0;
    nextLine = 0;
    engine::log("~~~~BingoEventScene updateSheet~~~~");

    const BingoManager* bingo = BingoManager::getInstance();
    auto flag = [](const std::vector<bool>& flags, int i) {
        return static_cast<size_t>(i) < flags.size() && flags[static_cast<size_t>(i)];
    };
    for (int panel = 0; panel < kPanelCount; ++panel) {
        // The new flags are tested before the cleared ones, so a panel set in both counts as new
        // and gets its stamp played. With new panels 3 and 9, newStamps becomes {3, 9} and
        // newStampCount 2.
        if (flag(bingo->diffBingoPanel, panel)) {
            stampStates.push_back(kNewlyCleared);
            engine::log("_stampState = new : %d", panel);
        } else if (flag(bingo->nowBingoPanel, panel)) {
            stampStates.push_back(kStamped);
            engine::log("_stampState = old : %d", panel);
        } else {
            stampStates.push_back(kNotCleared);
            engine::log("_stampState = none: %d", panel);
        }
    }
    for (int mission = 0; mission < BingoManager::kMissionCount; ++mission)
        hintFlags.push_back(bingo->getHintFlag(cardIndex, mission));
    for (int panel = 0; panel < kPanelCount; ++panel)
        if (stampStates[static_cast<size_t>(panel)] == kNewlyCleared) newStamps.push_back(panel);
    newStampCount = static_cast<int>(newStamps.size());
    newLines = {10};
    for (int panel = 0; panel < kPanelCount; ++panel) stampAnimes.push_back(bingo->getStampNum(panel));
    lineRewards.assign(kLineRewardCount, BingoManager::bingoReward{});

    cardUi->setImageFile(kCardPictureImage, BingoEventScene::kCardPicture);
    for (int panel = 0; panel < kPanelCount; ++panel) {
        AnimeSprite* stamp = stamps[static_cast<size_t>(panel)];
        stamp->setAnime(0);
        stamp->setAnime(stampAnimes[static_cast<size_t>(panel)], 1, false);
        stamp->setVisible(true);
        // An old stamp jumps to its finished frame and stays there at step 0. A newly cleared
        // panel is hidden like an empty one until stampStep reveals it.
        if (stampStates[static_cast<size_t>(panel)] == kStamped) {
            stamp->setAnimeFrame(kFinishedStampFrame);
        } else {
            stamp->setVisible(false);
        }
        stamp->setAnimeStep(0);
    }
    progressUi->setVisible(false);
    hintUi->setVisible(false);
    missionUi->setIsImageVisible(kClearedImage, false);
    cursor->setVisible(false);
    lineSprite->setVisible(false);
    cardUi->setIsImageVisible(kCardSequenceImage, false);
    // Has to come before checkStamp, which may leave kIdle and so close the way for a selection.
    pushBingoSheet(0);
    resetUi->setVisible(isComplete);
    checkStamp();
}

// With three new stamps the action list has seven entries: a stamp step and a delay for each, then
// checkBingo. The cover goes up and the arrows go away first, to keep the card from being switched
// while the list still works through newStamps.
void BingoEventScene::checkStamp() {
    if (newStampCount == 0) {
        sequenceState = kIdle;
        pushBingoSheet(0);
        return;
    }
    sequenceState = kStampsPlaying;
    cardUi->setIsNodeVisible(kCardCoverNode, true);
    cardUi->setIsImageVisible(kCardSequenceImage, true);
    prevArrowUi->setVisible(false);
    nextArrowUi->setVisible(false);
    cursor->setVisible(false);
    std::vector<engine::FiniteTimeAction*> steps;
    for (int k = 0; k < newStampCount; ++k) {
        steps.push_back(engine::CallFunc::create([this] { stampStep(); }));
        steps.push_back(engine::DelayTime::create(kStampSeconds));
    }
    steps.push_back(engine::CallFunc::create([this] { checkBingo(); }));
    frameUi->runAction(engine::Sequence::create(steps));
}

// Step 1 releases the stamp held by updateSheet, and its trigger then sets off the effect. The
// check keeps an extra call from reading past newStamps.
void BingoEventScene::stampStep() {
    if (nextStamp >= newStampCount) return;
    AnimeSprite* stamp = stamps[static_cast<size_t>(newStamps[static_cast<size_t>(nextStamp)])];
    stamp->setAnimeStep(1);
    stamp->setVisible(true);
    ++nextStamp;
}

// Entered after the last stamp, from presentLines and again after each line, and plays at most one
// line per call. For lines {2, 10} the first call plays column 2, the second the diagonal, and the
// third finds nextLine at 2 and plays the closing animation, which leads to showGet.
void BingoEventScene::checkBingo() {
    if (newLineCount == 0) {
        // Back to kIdle before pushBingoSheet, which would otherwise return at once.
        sequenceState = kIdle;
        cardUi->setIsNodeVisible(kCardCoverNode, false);
        prevArrowUi->setVisible(true);
        nextArrowUi->setVisible(true);
        cursor->setVisible(true);
        pushBingoSheet(0);
        return;
    }
    // Ids outside the line table have nothing to show: skip them rather than stall the sequence.
    while (nextLine < newLineCount && lineAnime(newLines[static_cast<size_t>(nextLine)]) < 0) {
        engine::log("BingoEventScene: no line %d", newLines[static_cast<size_t>(nextLine)]);
        ++nextLine;
    }
    if (nextLine >= newLineCount) {
        lineStep = LineStep::LinesDone;
        const auto [x, y] = linePosition(kLastLine);
        lineSprite->setPosition(x, y);
        lineSprite->setVisible(true);
        lineSprite->setAnime(0);
        lineSprite->setAnime(kLinesDoneAnime, 1, false);
        return;
    }
    const int line = newLines[static_cast<size_t>(nextLine)];
    // Advanced before the animation starts, so the call from onLineEnded finds the following line.
    ++nextLine;
    lineStep = LineStep::Line;
    const auto [x, y] = linePosition(line);
    lineSprite->setVisible(true);
    lineSprite->setAnime(0);
    lineSprite->setAnime(lineAnime(line), 1, false);
    lineSprite->setPosition(x, y);
}

void BingoEventScene::onLineEnded() {
    auto after = [this](std::function<void()> next) {
        lineSprite->runAction(engine::Sequence::create(engine::DelayTime::create(kLinePauseSeconds),
                                                       engine::CallFunc::create(std::move(next)), nullptr));
    };
    // lineStep says which animation has just ended. The two popup steps wait kLinePauseSeconds
    // first, so the last picture stays on screen for a moment.
    switch (lineStep) {
        case LineStep::Line:
            // The next line starts once this play end has returned.
            lineSprite->runAction(engine::CallFunc::create([this] { checkBingo(); }));
            break;
        case LineStep::LinesDone:
            after([this] { showGet(); });
            break;
        case LineStep::CardComplete:
            after([this] { showCompleteGet(); });
            break;
    }
}

// Can arrive while stamps are still playing: it then stores the lines, and the checkBingo at the
// end of the stamp list picks them up. From kIdle it starts the sequence itself. With no lines it
// stores the values and sets the reset button, nothing more.
void BingoEventScene::presentLines(const std::vector<int>& lines,
                                   const std::vector<BingoManager::bingoReward>& rewards, bool cardComplete) {
    newLines = lines;
    newLineCount = static_cast<int>(newLines.size());
    nextLine = 0;
    lineRewards = rewards;
    isCompletePending = cardComplete;
    isComplete = cardComplete;
    resetUi->setVisible(isComplete);
    if (sequenceState != kIdle || newLineCount == 0) return;
    sequenceState = kStampsPlaying;
    cardUi->setIsNodeVisible(kCardCoverNode, true);
    cardUi->setIsImageVisible(kCardSequenceImage, true);
    prevArrowUi->setVisible(false);
    nextArrowUi->setVisible(false);
    cursor->setVisible(false);
    checkBingo();
}

void BingoEventScene::endSequence() {
    sequenceState = kIdle;
    cardUi->setIsNodeVisible(kCardCoverNode, false);
    prevArrowUi->setVisible(true);
    nextArrowUi->setVisible(true);
    cursor->setVisible(true);
    cardUi->setIsImageVisible(kCardSequenceImage, false);
}

void BingoEventScene::showGet() {
    BingoGetLayer* popup = engine::createAutoreleased<BingoGetLayer>();
    std::vector<BingoGetLayer::bingoReward> rewards(lineRewards.begin(), lineRewards.end());
    popup->setData("", {"", ""}, rewards);
    // The popup is removed last, since that may destroy it along with this callback. Before that,
    // a pending completion goes on to its own animation; otherwise the card is freed for input.
    popup->closeCallback = [this](engine::Ref* sender) {
        if (isCompletePending) {
            showComplete();
        } else {
            endSequence();
        }
        if (auto* node = dynamic_cast<engine::Node*>(sender)) node->removeFromParentAndCleanup(true);
    };
    addChildUi(popup, kPopupZ);
}

// lineStep is set before the animation so that its end leads to showCompleteGet. The sprite keeps
// the position of kLastLine, which checkBingo gave it for the closing animation.
void BingoEventScene::showComplete() {
    sequenceState = kCompletionPlaying;
    lineStep = LineStep::CardComplete;
    lineSprite->setVisible(true);
    lineSprite->setAnime(0);
    lineSprite->setAnime(kCardCompleteAnime, 1, false);
}

void BingoEventScene::showCompleteGet() {
    BingoCompleteGetLayer* popup = engine::createAutoreleased<BingoCompleteGetLayer>();
    // The popup's close button does no more than run this callback, so closing it with
    // setIsActive(false) has to happen here.
    popup->setData(BingoCompleteGetLayer::rewardParam{}, nullptr, [this](BingoCompleteGetLayer* shown) {
        endSequence();
        shown->setIsActive(false);
    });
    popup->setIsActive(true);
    addChildUi(popup, kPopupZ);
}

// --- The card reset ----------------------------------------------------------------------------------

void BingoEventScene::showResetCheck() {
    DialogLayer* dialog = engine::createAutoreleased<DialogLayer>();
    dialog->setData(
        kResetCheckTitle,
        {"リセットするとビンゴが最初からになります", "このビンゴカードをリセットしますか？", "", ""},
        {"いいえ", "はい"}, {kNoCell, kYesCell},
        {[](engine::Ref* sender) { static_cast<DialogLayer*>(sender)->closeDialog(); },
         [this](engine::Ref* sender) {
             ServerApiCalls* api = ServerApiCalls::getInstance();
             // Both counts are stored before the request: the sum shows that an answer came, the
             // failures alone whether it was a refusal.
             answersBeforeReset = api->answeredCount + api->failedCount;
             failuresBeforeReset = api->failedCount;
             api->serverApi_ResetBingo(PlayerManager::getInstance()->getEventId(kEventType), cardIndex);
             static_cast<DialogLayer*>(sender)->closeDialog();
             setIsLoading(true, 0);
             waitResetBingo();
         }});
    dialog->setBackGround(kDialogBackGround);
    addChildUi(dialog, kPopupZ);
}

void BingoEventScene::waitResetBingo() {
    ServerApiCalls* api = ServerApiCalls::getInstance();
    const bool answered = api->answeredCount + api->failedCount != answersBeforeReset;
    if (api->isWorking() || !answered) {
        runAction(engine::Sequence::create(engine::DelayTime::create(kPollSeconds),
                                           engine::CallFunc::create([this] { waitResetBingo(); }), nullptr));
        return;
    }
    setIsLoading(false, 0);
    // One more failure than before means the reset did not go through, so the card stays as it is
    // and no end dialog appears.
    if (api->failedCount != failuresBeforeReset) return;
    PlayerManager::getInstance()->serverDataUpdate();
    updatePanelDiff();
    updateSheet();
    showResetEnd();
}

void BingoEventScene::showResetEnd() {
    DialogLayer* dialog = engine::createAutoreleased<DialogLayer>();
    dialog->setData(kResetEndTitle, {kResetEndText, "", "", ""}, {"とじる"}, {kCloseCell},
                    {[](engine::Ref* sender) { static_cast<DialogLayer*>(sender)->closeDialog(); }});
    dialog->setBackGround(kDialogBackGround);
    addChildUi(dialog, kPopupZ);
}

// Does nothing during a sequence, on a complete card or for the centre panel. The cursor has one
// motion per mission, starting at 1, so panel 0 with mission 0 plays motion 1.
void BingoEventScene::pushBingoSheet(int panel) {
    if (sequenceState != kIdle || isComplete) return;
    const int mission = missionOfPanel(panel);
    if (mission < 0) return;
    selectedPanel = panel;
    cursor->setVisible(true);
    cursor->setAnime(0);
    cursor->setAnime(mission + 1, 0, false);
    updateMission(mission);
}

// Shows one of three views: the cleared mark, the hint box or the progress box. A newly cleared
// panel counts as cleared too, as only kNotCleared is left out. The target takes the place of XXX
// in both text lines, so XXX becomes 5 for a target of 5.
void BingoEventScene::updateMission(int mission) {
    const BingoManager* bingo = BingoManager::getInstance();
    const int target = bingo->getClearNum(cardIndex, mission);
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", target);
    const std::string line1 =
        StringManager::changeString(bingo->getTextLine1(cardIndex, mission), "XXX", digits);
    const std::string line2 =
        StringManager::changeString(bingo->getTextLine2(cardIndex, mission), "XXX", digits);
    char progress[40];
    std::snprintf(progress, sizeof progress, "%d/%d", 0, target);

    missionUi->setText(0, bingo->getCommonText(kCommonHeadingRow));
    missionUi->setText(1, line1);
    missionUi->setText(2, line2);
    // The selected panel's own stamp decides the cleared view.
    const int panel = panelOfMission(mission);
    // stampStates is indexed by panel, centre included, hence the way back through panelOfMission.
    // The size test covers a selection made before updateSheet has first filled the vector.
    if (static_cast<size_t>(panel) < stampStates.size() &&
        stampStates[static_cast<size_t>(panel)] != kNotCleared) {
        missionUi->setIsImageVisible(kClearedImage, true);
        progressUi->setVisible(false);
        hintUi->setVisible(false);
        return;
    }
    if (bingo->getHintFlag(cardIndex, mission) != 0) {
        progressUi->setVisible(false);
        hintUi->setVisible(true);
        hintUi->setText(0, bingo->getHintLine1(cardIndex, mission));
        hintUi->setText(1, bingo->getHintLine2(cardIndex, mission));
        hintBarUi->setText(0, progress);
        hintBarUi->setGaugeNum(0, 0);
    } else {
        progressUi->setVisible(true);
        hintUi->setVisible(false);
        progressBarUi->setText(0, progress);
        progressBarUi->setGaugeNum(0, 0);
    }
    missionUi->setIsImageVisible(kClearedImage, false);
    resetUi->setVisible(false);
}

// The two cards form a ring: back from 0 gives -1 and wraps to 1, forward from 1 gives 2 and wraps
// to 0. The choice goes into the player record, where init reads it again, and the card is redrawn
// from data already held, without a request.
void BingoEventScene::changeSheet(int direction) {
    cardIndex += direction == 0 ? -1 : 1;
    if (cardIndex < 0) cardIndex = 1;
    if (cardIndex > 1) cardIndex = 0;
    if (Player* record = PlayerManager::getInstance()->player) record->bingoSheet = cardIndex;
    updatePanelDiff();
    updateSheet();
}
