/*
 * Builds a popup from one setData call and takes it down through a guarded closing path. The close
 * button does not close anything itself: it hands the popup to okCallback, and the owner is
 * expected to call closePopUp. That releases the held window animation, whose end reaches finish,
 * where exitCallback runs before the popup leaves its parent. isClosing and isFinished keep each
 * of these stages from running twice.
 */
#include "world/TownClearLayer.h"

#include <vector>

#include "Util/Kob_SoundManager.h"
#include "data/ItemManager.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "ui/BaseUI.h"

namespace {

constexpr int kHoldRow = 4;
constexpr int kHiddenRow = 6;
constexpr int kNavigatorCell = 1;

// Replaces the first %s only and returns a pattern without one unchanged. The inserted value is
// not scanned again, so a %s inside a name stays as text.
std::string format(const char* pattern, const std::string& value) {
    std::string text = pattern;
    const size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, value);
    return text;
}

}  // namespace

TownClearLayer::~TownClearLayer() = default;

bool TownClearLayer::init() {
    if (!engine::Layer::init()) return false;
    // Both callbacks are emptied here, so setData and setExitCallback have to come after init.
    okCallback = nullptr;
    exitCallback = nullptr;
    return true;
}

void TownClearLayer::setData(const std::string& zone, const std::string& town, int oldFriendLimit,
                             int newFriendLimit, const Callback& buttonAction) {
    zoneName = zone;
    townName = town;
    oldLimit = oldFriendLimit;
    newLimit = newFriendLimit;
    okCallback = buttonAction;

    frame = BaseUI::create();
    frame->setData(kFrameScreen, 0);
    frame->setAnime(kWindowRow, 1, 1);
    BaseUI* f = frame;
    frame->setTriggerCallback(kWindowRow, 0, [this, f](engine::Ref*) {
        // If closing began before the opening reached this trigger, holding the window now would
        // stop it short of its end, and finish would never be called from there.
        if (isClosing) return;
        f->setAnimeStep(kWindowRow, 0);
        openSound();
    });
    frame->setPlayEndCallback(kWindowRow, [this](engine::Ref*) { finish(); });
    frame->setText(0, format("%sクリア！", zone));
    frame->setText(1, format("%sが完成したよ!", town));
    frame->setText(2, "フレンド上限があがったよ！");
    frame->setBMFontText(0, std::to_string(oldFriendLimit));
    frame->setBMFontText(1, std::to_string(newFriendLimit));
    frame->setImageFile(0, ItemManager::getInstance()->getIconFileNameActive(kFriendIcon));
    addChild(frame);

    closeButton = BaseUI::create();
    BaseUI* button = closeButton;
    button->setData(kButtonScreen, 0);
    button->setIsImageVisible(std::vector<bool>{false, false, false});
    button->setIsTextVisible(std::vector<bool>{true, false, false});
    button->setPartsCell(0, kButtonCell);
    button->setText(0, "とじる");
    frame->setNode(0, button);
    button->setTouchCallback(
        0, [button](engine::Ref*) { button->setAnime(0, 1, 1); },
        [button](engine::Ref*) { button->setAnime(0, 2, 1); },
        [this, button](engine::Ref*) {
            // The action may remove the popup from its parent. The extra reference keeps it alive
            // until this handler returns.
            engine::RefPtr<TownClearLayer> keep(this);
            button->setAnime(0, 3, 1);
            Kob_SoundManager::PlaySound(kButtonSound);
            if (okCallback) {
                // A copy is called, so the action may replace or clear okCallback while it is
                // running.
                Callback action = okCallback;
                action(this);
            }
        },
        0.0f, -1);

    navigator = BaseUI::create();
    BaseUI* nav = navigator;
    nav->setData(kNavigatorScreen, 0);
    nav->setAnime(kWindowRow, 1, 1);
    // Only the frame gets a closing step in closePopUp. The navigator stays held and goes away
    // with the popup as its child.
    nav->setTriggerCallback(kWindowRow, 0, [nav](engine::Ref*) { nav->setAnimeStep(kWindowRow, 0); });
    nav->setTriggerCallback(kHoldRow, 0, [nav](engine::Ref*) { nav->setAnimeStep(kHoldRow, 0); });
    nav->setText(
        std::vector<std::string>{"わあ！", "違う地区にいけるようになった", "みたいだよ！", "行ってみよう！"});
    nav->setPartsCell(kWindowRow, kNavigatorCell);
    nav->setIsAnimeVisible(kHiddenRow, false);
    addChild(nav);

    // The towers behind the popup must not take the taps meant for it.
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Returning true claims the touch, which is what lets the listener swallow it.
    listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    setCascadeOpacityEnabled(true);
}

void TownClearLayer::closePopUp() {
    if (isClosing) return;
    isClosing = true;
    // Before setData there is no animation whose end could call finish, so it is called directly.
    if (frame == nullptr) {
        finish();
        return;
    }
    frame->setAnimeStep(kWindowRow, 1);
    closeSound();
}

void TownClearLayer::finish() {
    if (isFinished) return;
    isFinished = true;
    // The callback may already drop the popup's last other reference, and
    // removeFromParentAndCleanup below still needs the object.
    engine::RefPtr<TownClearLayer> keep(this);
    if (exitCallback) {
        Callback callback = exitCallback;
        callback(this);
    }
    removeFromParentAndCleanup(true);
}
