// The result screen's experience and gold counters and its level gauge with the level-up overlay.
#include <algorithm>
#include <cstdio>

#include "Util/Kob_SoundManager.h"
#include "anime/AnimeManager.h"
#include "anime/AnimeSprite.h"
#include "data/Player.h"
#include "data/PlayerManager.h"
#include "data/StageManager.h"
#include "dungeon/GameResultScene.h"
#include "dungeon/results/LevelUpLayer.h"
#include "dungeon/results/ResultAvatar.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "startup/platform/SessionSdkboxPlay.h"
#include "ui/BaseUI.h"

namespace {

// The values index the second dimension of kLabels, so their order must match the order of the
// pairs there.
enum LabelSet { EXP = 0, GOLD = 1, REMAINING = 2, PERCENT = 3 };

// Labels of each set after a defeat and after a victory (the remaining experience has one label).
constexpr int kLabels[2][4][2] = {{{0, 1}, {2, 3}, {4, 4}, {10, 11}}, {{5, 6}, {7, 8}, {9, 9}, {12, 13}}};

// Sixteen bytes hold the longest 32-bit value, eleven characters with its sign, plus the
// terminator; percent() needs one more for its sign and still fits.
std::string number(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

std::string percent(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d%%", value);
    return text;
}

// A thirtieth of the span, at least 1, so every count ends within about thirty steps.
int stepOf(int span) {
    // The quotient is truncated, so a span of 100 steps by 3 and any span below 60 steps by 1.
    return std::max(1, static_cast<int>(span / 30.0));
}

// The gauge frame of value against a full span; 0 for a span that is not positive.
int frameOf(int value, int full) {
    // Guards the division below, since a level span can come out as 0 when the record or the level
    // table has no values.
    if (full <= 0) return 0;
    const float p = static_cast<float>(value) / static_cast<float>(full);
    // Truncates to a whole percentage: 90 of 300 gives frame 30 and 1 of 3 gives 33. The same
    // number is used as the animation frame and as the percentage text.
    return p > 0.0f ? static_cast<int>(p * 100.0f) : 0;
}

// Returns a reference, so the fallback for a missing player is a static empty map that outlives
// the call; lookups in it then find no entry.
const engine::VariantMap& userInfo() {
    static const engine::VariantMap empty;
    const Player* p = PlayerManager::getInstance()->player;
    return p ? p->playerParam.user_info : empty;
}

}  // namespace

int GameResultScene::label(int set, int k) const {
    // The first index is 0 for a defeat and 1 for a victory, so the second gold label of a victory
    // is kLabels[1][GOLD][1], which is 8. For REMAINING both values of k give the same label.
    return kLabels[isDefeat ? 0 : 1][set][k];
}

// The run's reply has been merged into the record by now: its "coin" already holds the gold the server
// settled, so nothing adds the run's gold to the balance again here.
void GameResultScene::setUpCounters() {
    expShown = 0;
    goldShown = 0;
    expDelay = goldDelay = gaugeDelay = 0.1f;
    expStep = goldStep = 1;
    StageManager* stages = StageManager::getInstance();
    if (isDefeat) {
        expTarget = stages->getResultExpFailed();
        goldTarget = 0;
    } else {
        expTarget = stages->getResultExpClear();
        goldTarget = stages->getResultGold();
    }
    expStep = stepOf(expTarget);
    // The delay shrinks as the target grows: 300 points give a step of 10 and a delay of 1/300
    // second. A zero target keeps the 0.1 default and avoids dividing by zero.
    if (expTarget > 0) expDelay = 1.0f / static_cast<float>(expTarget);
    goldStep = stepOf(goldTarget);
    if (goldTarget > 0) goldDelay = 1.0f / static_cast<float>(goldTarget);

    const Player* p = PlayerManager::getInstance()->player;
    static const engine::VariantMap none;
    const engine::VariantMap& quest = p ? p->playerParam.quest_clear_info : none;
    const int level = engine::valueOf(quest, "level").asInt();
    const int up = engine::valueOf(quest, "up_level").asInt();
    const int now = engine::valueOf(quest, "now_exp").asInt();
    const int next = engine::valueOf(quest, "next_exp").asInt();
    // The reply gives the level after the run and the number of levels gained, so the gauge starts
    // from the difference: level 5 with up_level 1 starts at level 4.
    const int before = level - up;
    engine::log("EXP:%d %d %d %d", now, next, before, level);
    SessionSdkboxPlay::getInstance()->submitScore(0, level);

    PlayerManager* players = PlayerManager::getInstance();
    shownLevel = before;
    levelUpsLeft = level - before;
    // Experience values are running totals, while the gauge counts within one level. The total
    // that ends the previous level is this level's zero point and is subtracted from each bound
    // below.
    const int base = players->getPlayerNextExp(before - 1);
    int start = 0;
    if (levelUpsLeft < 1) {
        // No level gained: with base 100, now 250, next 400 and 60 points earned, the gauge runs
        // from 90 to 150 of 300.
        gaugeEnd = now - base;
        gaugeFull = next - base;
        start = now - base - expTarget;
    } else {
        // At least one level gained: the first leg fills the old level completely. With base 100,
        // a level end of 200, now 230 and 60 earned, it runs from 70 to 100 of 100;
        // levelUpClosed() sets up the leg after it.
        gaugeFull = players->getPlayerNextExp(before) - base;
        gaugeEnd = gaugeFull;
        start = now - expTarget - base;
    }
    // The clamp keeps the gauge from starting below empty when the points earned exceed the
    // progress above base.
    gaugeValue = std::max(start, 0);
    gaugeStep = stepOf(gaugeFull);
    if (gaugeFull > 0) gaugeDelay = 1.0f / static_cast<float>(gaugeFull);

    const int frame = frameOf(gaugeValue, gaugeFull);
    percentText = percent(frame);
    // The player's own maximum wins when it is positive; otherwise the cap is kLevelCap. From the
    // cap on, caption and remaining experience start as a dash.
    const int cap = p && p->playerParam.maxLevel > 0 ? p->playerParam.maxLevel : kLevelCap;
    std::string caption = "-";
    if (engine::valueOf(userInfo(), "level").asInt() < cap) {
        remainingText = number(gaugeFull - gaugeValue);
        caption = kCaption;
    } else {
        remainingText = "-";
    }
    expText = number(expShown);
    goldText = number(goldShown);
    for (int text : kCaptionTexts) mainScreen->setText(text, caption);
    mainScreen->setAnimeFrame(gaugeRow(), 0, frame);
    showCounterTexts();
}

void GameResultScene::showCounterTexts() {
    for (int k = 0; k < 2; ++k) {
        mainScreen->setBMFontText(label(EXP, k), expText);
        mainScreen->setBMFontText(label(GOLD, k), goldText);
        mainScreen->setBMFontText(label(PERCENT, k), percentText);
    }
    // Written once, outside the loop, because both columns of REMAINING name the same label.
    mainScreen->setBMFontText(label(REMAINING, 0), remainingText);
}

void GameResultScene::startCounters() {
    // The second hold point of a victory, or the only one of a defeat: the counters start once.
    if (++counterStarts > 1) return;
    // Each call takes its first step at once and then re-arms itself through an action on
    // mainScreen, so the three run independently. Targets, steps and delays must already have been
    // set by setUpCounters().
    updateResultExp();
    updateResultGold();
    updateGaugeExp();
}

void GameResultScene::updateResultExp() {
    if (expTarget == 0) {
        isExpDone = true;
        return;
    }
    const int v = expShown + expStep;
    // Landing exactly on the target does not finish the count. A target of 60 steps by 2 and shows
    // 60 at step 30; step 31 would reach 62, is cut back to 60 and sets isExpDone.
    if (v <= expTarget) {
        expShown = v;
    } else {
        expShown = expTarget;
        isExpDone = true;
    }
    expText = number(expShown);
    for (int k = 0; k < 2; ++k) mainScreen->setBMFontText(label(EXP, k), expText);
    if (isExpDone) return;
    mainScreen->runAction(engine::Sequence::create(engine::DelayTime::create(expDelay),
                                                   engine::CallFunc::create([this] { updateResultExp(); }),
                                                   nullptr));
}

void GameResultScene::updateResultGold() {
    // Leaves before any sound is played; this is the path of each defeat, whose gold target is set
    // to 0.
    if (goldTarget == 0) return;
    goldShown += goldStep;
    // Unlike the experience count, reaching the target exactly ends this one: 60 gold at 2 a step
    // finishes on step 30.
    if (goldShown < goldTarget) {
        // A refused loop is asked for again at the next step.
        if (goldSoundId == -1) goldSoundId = Kob_SoundManager::PlaySound(kGoldLoopSound, true);
    } else {
        goldShown = goldTarget;
        Kob_SoundManager::StopSound(goldSoundId);
        goldSoundId = -1;
        Kob_SoundManager::PlaySound(kGoldDoneSound);
        isGoldDone = true;
    }
    goldText = number(goldShown);
    for (int k = 0; k < 2; ++k) mainScreen->setBMFontText(label(GOLD, k), goldText);
    if (isGoldDone) return;
    mainScreen->runAction(engine::Sequence::create(engine::DelayTime::create(goldDelay),
                                                   engine::CallFunc::create([this] { updateResultGold(); }),
                                                   nullptr));
}

void GameResultScene::updateGaugeExp() {
    const int row = gaugeRow();
    int x = 0;
    bool gained = false;
    bool done = false;
    // Nothing to fill, for example after a level-up that leaves the experience exactly at the new
    // level's start. The gauge is shown empty and finishes in this call.
    if (gaugeEnd <= 0) {
        gaugeValue = 0;
        done = true;
    } else {
        gaugeValue += gaugeStep;
        if (gaugeValue < gaugeEnd) {
            x = gaugeValue;
        } else {
            gaugeValue = gaugeEnd;
            x = gaugeEnd;
            // A full leg with levels left counts as one level-up, even when several were gained;
            // each further level gets its own leg and overlay. In the 70 to 100 example the step
            // is 3, so this is reached on the tenth call.
            if (levelUpsLeft > 0) {
                --levelUpsLeft;
                ++shownLevel;
                gained = true;
            } else {
                done = true;
            }
        }
    }
    const int frame = frameOf(x, gaugeFull);
    mainScreen->setAnimeFrame(row, 0, frame);
    // The id is -1 on the first step and again after each level-up, so the loop restarts with
    // every leg. The branches below stop it when the leg ends.
    if (gaugeSoundId == -1) gaugeSoundId = Kob_SoundManager::PlaySound(kGaugeLoopSound, true);
    remainingText = number(gaugeFull - gaugeValue);
    percentText = percent(frame);
    mainScreen->setBMFontText(label(REMAINING, 0), remainingText);
    for (int k = 0; k < 2; ++k) mainScreen->setBMFontText(label(PERCENT, k), percentText);
    if (gained) {
        Kob_SoundManager::StopSound(gaugeSoundId);
        gaugeSoundId = -1;
        mainScreen->setAnime(row, 1, 1);
        showLevelUp();
        mainScreen->setPlayEndCallback(row, [](engine::Ref*) {});
        // Returns without re-arming, so the gauge stands still while the overlay is open;
        // levelUpClosed() takes the next step.
        return;
    }
    if (done) {
        isGaugeDone = true;
        Kob_SoundManager::StopSound(gaugeSoundId);
        gaugeSoundId = -1;
        return;
    }
    mainScreen->runAction(engine::Sequence::create(engine::DelayTime::create(gaugeDelay),
                                                   engine::CallFunc::create([this] { updateGaugeExp(); }),
                                                   nullptr));
}

void GameResultScene::showLevelUp() {
    AnimeManager* animes = AnimeManager::getInstance();
    levelUpScreen = BaseUI::create();
    levelUpScreen->setData(kLevelUpScreen, 0);
    addChild(levelUpScreen);
    levelUpEffect = animes->createAnime(kLevelUpEffectAnime, 0);
    levelUpEffect->setAnime(kLevelUpEffectPose);
    engine::Director* director = engine::Director::getInstance();
    const engine::Vec2 origin = director->getVisibleOrigin();
    const engine::Size visible = director->getVisibleSize();
    levelUpEffect->setPosition(origin.x + visible.width * 0.5f, origin.y + visible.height * 0.5f);
    levelUpScreen->addChild(levelUpEffect);
    levelUpAvatar = animes->createAnime(kAvatarAnime, 0);
    levelUpAvatar->setAnime(kVictoryPose);
    ResultAvatar::dress(levelUpAvatar);
    levelUpEffect->addPartsChild("vuzo", levelUpAvatar);

    levelUpLayer = engine::createAutoreleased<LevelUpLayer>();
    if (!levelUpLayer) return;
    // updateGaugeExp() has already raised shownLevel, so the old level is one less: a rise from 4
    // to 5 passes 4 and 5.
    levelUpLayer->setData(shownLevel - 1, shownLevel, [this](engine::Ref*) { levelUpClosed(); });
    addChild(levelUpLayer.get());
}

void GameResultScene::levelUpClosed() {
    PlayerManager* players = PlayerManager::getInstance();
    const int row = gaugeRow();
    mainScreen->setAnime(row, 0, 0);
    gaugeValue = 0;
    gaugeFull = players->getPlayerNextExp(shownLevel);
    // levelUpsLeft was lowered when the leg filled, so 0 means this is the level finally reached
    // and the gauge stops at the player's current experience; otherwise it fills the whole level.
    gaugeEnd = levelUpsLeft < 1 ? engine::valueOf(userInfo(), "experience").asInt() : gaugeFull;
    const int base = players->getPlayerNextExp(shownLevel - 1);
    // Both bounds are still running totals here. With base 200, a level end of 350 and 230
    // experience, the last leg runs from 0 to 30 of 150 in steps of 5. gaugeDelay keeps its value
    // from setUpCounters().
    gaugeFull -= base;
    gaugeEnd -= base;
    gaugeStep = stepOf(gaugeFull);

    // The overlay goes before the next step, which may gain the next level and open a new one.
    AnimeManager* animes = AnimeManager::getInstance();
    if (levelUpAvatar) levelUpAvatar->removeFromParentAndCleanup(true);
    animes->removeSprite(levelUpAvatar);
    animes->removeSprite(levelUpEffect);
    levelUpAvatar = nullptr;
    levelUpEffect = nullptr;
    if (levelUpScreen) levelUpScreen->removeFromParentAndCleanup(true);
    levelUpScreen = nullptr;
    levelUpLayer = nullptr;
    updateGaugeExp();
}
