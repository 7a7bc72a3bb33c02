/*
 * Drives a popup through a window animation held at its open point, and runs one owner callback
 * per tapped row. init builds the frame, setInfo3 then hangs the rows on it, and closeCommand only
 * releases the held animation. The rest follows in a chain: the animation's end removes the layer,
 * and its destruction runs closeCallback. One pressed flag is shared by the touch handlers of the
 * rows.
 */
#include "world/CommandLayer.h"

#include "Util/CustomMenu.h"
#include "Util/CustomScrollNode.h"
#include "Util/Kob_SoundManager.h"
#include "engine/base/Log.h"
#include "engine/scene/MenuItem.h"
#include "ui/BaseUI.h"

CommandLayer::~CommandLayer() {
    engine::log("CommandLayer destructor");
    // The callback runs while the popup is being destroyed, so it must not use the popup. It is
    // moved into a local first, so the call does not run from the member.
    if (closeCallback) {
        Action done = std::move(closeCallback);
        done();
    }
}

bool CommandLayer::init() {
    engine::log("-- TownCommandLayer init --");
    if (!ScreenEffectLayer::init()) return false;
    pressed = false;
    // Cleared here, so the owner has to set closeCallback after init has run.
    closeCallback = nullptr;
    frame = BaseUI::create();
    frame->setData(kFrameScreen, 0);
    frame->setIsAnimeVisible(1, false);
    frame->setAnime(kWindowRow, 1, 1);
    BaseUI* f = frame;
    frame->setTriggerCallback(kWindowRow, 0, [f](engine::Ref*) { f->setAnimeStep(kWindowRow, 0); });
    frame->setAnimeFrameChecker(kWindowRow, kOpenFrame, 0);
    frame->setPlayEndCallback(kWindowRow, [this](engine::Ref*) { removeFromParentAndCleanup(true); });
    addChild(frame, kFrameZ);
    scheduleUpdate();
    return true;
}

void CommandLayer::update(float dt) {
    MultiResolutionLayer::update(dt);
}

void CommandLayer::setInfo3(const std::vector<std::string>& labels, const std::vector<Action>& actions) {
    CustomMenu* menu = CustomMenu::create();
    for (size_t n = 0; n < labels.size(); ++n) {
        engine::MenuItem* item = engine::MenuItem::create();
        item->setContentSize(engine::Size(kRowWidth, kRowHeight));
        item->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        BaseUI* row = BaseUI::create();
        row->setData(kRowScreen, 0);
        BaseUI* button = BaseUI::create();
        button->setData(kButtonScreen, 0);
        button->setTag(static_cast<int>(n));
        button->setText(0, labels[n]);
        // Actions are taken in label order, so a row's tag is also its index in callbacks. With
        // three labels and two actions, row 2 gets no entry; its tap still plays the sound and
        // animation but calls nothing. This pairing needs callbacks to be empty at the start,
        // because tags restart at 0 on each call.
        if (n < actions.size()) callbacks.push_back(actions[n]);
        const int tag = static_cast<int>(n);
        button->setTouchCallback(
            0,
            [this, button](engine::Ref*) {
                // While one row is held, a touch starting on another row gets no press animation.
                if (pressed) return;
                pressed = true;
                button->setAnime(0, 1, 1);
            },
            [this, button](engine::Ref*) {
                if (!pressed) return;
                pressed = false;
                button->setAnime(0, 2, 1);
            },
            [this, button, tag](engine::Ref*) {
                if (!pressed) return;
                pressed = false;
                chosenIndex = tag;
                button->setAnime(0, 2, 1);
                Kob_SoundManager::PlaySound(kButtonSound);
                if (static_cast<size_t>(chosenIndex) < callbacks.size() &&
                    callbacks[static_cast<size_t>(chosenIndex)])
                    callbacks[static_cast<size_t>(chosenIndex)]();
            },
            0.0f, -1);
        button->setIsImageVisible({false, false});
        row->setNode(0, button);
        item->addChild(row);
        menu->addChild(item);
        buttons.push_back(button);
    }
    menu->alignItemsVerticallyWithPadding(0.0f);
    CustomScrollNode* scroll = CustomScrollNode::create();
    // The view is 648 high and a row 108, so six rows fit at once and a seventh has to be scrolled
    // to.
    scroll->initialize(engine::Vec2(0.0f, 0.0f), engine::Size(kRowWidth, kViewHeight));
    scroll->setScrollHeight(menu, static_cast<int>(labels.size()), static_cast<int>(kRowHeight), 0);
    frame->setNode(1, scroll);
}

void CommandLayer::closeCommand() {
    // Without init there is no frame, and the call does nothing.
    if (frame) frame->setAnimeStep(kWindowRow, 1);
}
