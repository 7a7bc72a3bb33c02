/*
 * Runs the level-up popup from opening to removal. init builds the frame and button and starts the
 * frame animation, which holds at its trigger; setData fills in the numbers, wires the button and
 * plays the jingle. Releasing the button calls the owner's handler and then closePopUp, which lets
 * the frame run on, and the frame's end callback removes the popup. isClosing and isFinished keep
 * the closing and the removal from happening twice.
 */
#include "dungeon/results/LevelUpLayer.h"

#include <array>
#include <cstdio>
#include <vector>

#include "Util/Kob_SoundManager.h"
#include "data/Player.h"
#include "data/PlayerManager.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/director/Director.h"
#include "engine/scene/Scene.h"
#include "ui/BaseUI.h"

LevelUpLayer::~LevelUpLayer() = default;

bool LevelUpLayer::init() {
    engine::log("-- LevelUpLayer init --");
    if (!engine::Layer::init()) return false;
    frameScreen = BaseUI::create();
    frameScreen->setData(kFrameScreen, 0);
    frameScreen->setIsNodeVisible(kHiddenNode, false);
    frameScreen->setAnime(kFrameRow, 1, 1);
    // Once closing has begun the trigger must not hold the frame: a popup closed before reaching
    // this point would otherwise stop here and never reach its end.
    frameScreen->setTriggerCallback(kFrameRow, 0, [this](engine::Ref*) {
        if (isClosing) return;
        frameScreen->setAnimeStep(kFrameRow, 0);
        openSound();
    });
    frameScreen->setPlayEndCallback(kFrameRow, [this](engine::Ref*) {
        if (isFinished) return;
        isFinished = true;
        // Leaving the parent can drop the last reference while this callback, held by the popup's
        // own frame, is still running. The extra reference keeps the popup alive until the
        // callback is done.
        engine::RefPtr<LevelUpLayer> keep(this);
        removeFromParentAndCleanup(true);
    });
    addChild(frameScreen);

    okButton = BaseUI::create();
    okButton->setData(kButtonScreen, 0);
    okButton->setIsImageVisible(std::vector<bool>{false, false, false});
    okButton->setIsTextVisible(std::vector<bool>{true, false, false});
    okButton->setText(0, kButtonLabel);
    frameScreen->setNode(kButtonNode, okButton);
    scheduleUpdate();
    return true;
}

// Needs a successful init, since it writes to the frame and button made there.
void LevelUpLayer::setData(int oldLevel, int newLevel, const Callback& onClose) {
    closeHandler = onClose;
    PlayerManager* players = PlayerManager::getInstance();
    const int lifeOld = players->getPlayerLife(oldLevel);
    const int lifeNew = players->getPlayerLife(newLevel);
    const int staminaOld = players->getPlayerBaseStamina(oldLevel);
    const int staminaNew = players->getPlayerBaseStamina(newLevel);
    const Player* player = players->player;
    // The bought life is the same at both levels: lives of 100 and 105 with a bonus of 20 show as
    // 120 and 125. Without a player the bonus is 0.
    const int bonus = player ? player->getLifeAddValue(player->lifeUpCount) : 0;
    const std::array<int, kLabelCount> values = {oldLevel,        newLevel,        staminaOld, staminaNew,
                                                 lifeOld + bonus, lifeNew + bonus, staminaOld, staminaNew};
    for (int i = 0; i < kLabelCount; ++i) {
        // 16 bytes are enough for any 32-bit int, which takes at most 11 characters and the
        // terminator.
        char text[16];
        std::snprintf(text, sizeof text, "%d", values[static_cast<size_t>(i)]);
        frameScreen->setBMFontText(i, text);
    }
    const engine::Color3B black(0, 0, 0);
    // Labels 3 and 7 both show the new stamina, so they change colour together.
    if (staminaOld == staminaNew) {
        frameScreen->setBMFontColor(3, black);
        frameScreen->setBMFontColor(7, black);
    }
    // Comparing the lives without the bonus gives the same answer, as it is added to both sides.
    if (lifeOld == lifeNew) frameScreen->setBMFontColor(5, black);

    okButton->setTouchCallback(
        0, [this](engine::Ref*) { okButton->setAnime(0, 1, 1); },
        [this](engine::Ref*) { okButton->setAnime(0, 2, 1); },
        [this](engine::Ref*) {
            // Touch is switched off before the handler runs, so a second tap during the closing
            // animation cannot call it again.
            okButton->setIsButtonTouch(0, false);
            okButton->setAnime(0, 3, 1);
            if (closeHandler) {
                // A local copy keeps the callable alive if the handler replaces closeHandler while
                // it is running.
                Callback handler = closeHandler;
                handler(this);
            }
            closePopUp();
        },
        0.0f, -1);

    // The resume is timed on the running scene, not on the popup: a popup closed before the jingle's end
    // would stop its own actions and leave the music paused.
    Kob_SoundManager::PauseMusic();
    Kob_SoundManager::PlaySound(kJingle);
    engine::Node* timer = engine::Director::getInstance()->getRunningScene();
    if (timer == nullptr) timer = this;
    // The resume lambda captures nothing, so it can run after the popup is gone.
    timer->runAction(
        engine::Sequence::create(engine::DelayTime::create(Kob_SoundManager::getSoundTime(kJingle)),
                                 engine::CallFunc::create([] { Kob_SoundManager::ResumeMusic(); }), nullptr));
}

// Just starts the closing; the popup stays in the scene until the frame's end callback. Repeated
// calls are ignored.
void LevelUpLayer::closePopUp() {
    if (isClosing) return;
    isClosing = true;
    frameScreen->setAnimeStep(kFrameRow, 1);
    closeSound();
}
