/*
 * Builds a modal popup whose request and result pages share one animated frame, and passes button
 * taps to its owner through callbacks. setData creates the frame, card and buttons, so it has to
 * run before showResult, which writes to them. The window animation drives the lifetime: it is
 * held once open, and closeRequest lets it run on to its end, where the popup takes itself off its
 * parent. All three buttons share isTouch and touchIndex, so one press is tracked at a time.
 */
#include "social/FriendRequestLayer.h"

#include <cstdio>
#include <vector>
#include "social/SocialCommon.h"

#include "Util/Kob_SoundManager.h"
#include "Util/StringManager.h"
#include "data/AnimalManager.h"
#include "data/ItemManager.h"
#include "data/PlayerManager.h"
#include "dungeon/guardian/GuardianManager.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "ui/BaseUI.h"

namespace {

using social::entry;
using social::format;
using social::player;

// Node slots of the frame: 0 and 4 are the two pages, shown one at a time, while 1, 2, 3 and 5
// receive the card and the buttons.
constexpr int kRequestPage = 0;
constexpr int kResultPage = 4;
constexpr int kCardNode = 1;
constexpr int kCancelNode = 2;
constexpr int kRequestNode = 3;
constexpr int kCloseNode = 5;

}  // namespace

FriendRequestLayer::~FriendRequestLayer() = default;

bool FriendRequestLayer::init() {
    if (!engine::Layer::init()) return false;
    isTouch = false;
    _requestCallback = nullptr;
    touchIndex = 0;
    return true;
}

void FriendRequestLayer::setData(int mode, const PopCallback& cancelCallback,
                                 const PopCallback& closeCallback) {
    StringManager* strings = StringManager::getInstance();
    // Mode 0 reads its texts, button names and cells from row 8, any other mode from row 36; one
    // row serves all three lookups.
    const int row = mode == 0 ? kSupportRow : kSearchRow;
    const std::vector<std::string> texts = strings->getPopupText(row);
    const std::vector<std::string> names = strings->getButtonName(row);
    const std::vector<int> cells = strings->getButtonCell(row);
    const engine::VariantMap& info = player()->playerParam.user_info;
    // Two ints of at most 11 characters each, the slash and the terminator need 24 bytes, so 48
    // cannot truncate.
    char count[48];
    std::snprintf(count, sizeof count, "%d/%d", engine::valueOf(info, "friend_count").asInt(),
                  engine::valueOf(info, "friend_max").asInt());
    _cancelCallback = cancelCallback;
    _closeCallback = closeCallback;

    setBackGround(kBackGroundZ);
    frame = BaseUI::create();
    frame->setData(kFrameScreen, 0);
    frame->setAnime(kWindowRow, 1, 1);
    // Step 0 holds the window open when the trigger fires. The isClosing test keeps the same
    // trigger from stopping the closing run.
    frame->setTriggerCallback(kWindowRow, 0, [this](engine::Ref*) {
        if (!isClosing) frame->setAnimeStep(kWindowRow, 0);
    });
    frame->setAnimeFrameChecker(kWindowRow, kOpenFrame, 0);
    // isFinished makes the removal happen once even if the end is reported again. Removal stays
    // the last statement because it may release this popup.
    frame->setPlayEndCallback(kWindowRow, [this](engine::Ref*) {
        if (isFinished) return;
        isFinished = true;
        removeFromParentAndCleanup(true);
    });
    addChild(frame);
    frame->setIsNodeVisible(kRequestPage, true);
    frame->setIsNodeVisible(kResultPage, false);

    userCard = BaseUI::create();
    userCard->setData(kCardScreen, 0);
    userCard->setPositionY(kCardY);
    frame->setNode(kCardNode, userCard);

    cancelButton = buildButton(entry(names, 0), kCancelNode);
    requestButton = buildButton(entry(names, 1), kRequestNode);
    // The background uses the cell shifted by 9 while the font colours use the plain cell: cell 5
    // gives parts cell 14 but the colours of 5.
    for (int k = 0; k < 2; ++k) {
        BaseUI* button = k == 0 ? cancelButton : requestButton;
        const int cell = entry(cells, static_cast<size_t>(k));
        button->setPartsCell(0, cell + kCellOffset);
        button->setTextColorSet(0, strings->getFontColorIn(cell), strings->getFontColorOut(cell),
                                kOutlineWidth);
    }
    closeButton = buildButton(kCloseLabel, kCloseNode);
    // The addresses of the callback members are passed, not their values, so _requestCallback can
    // still be assigned after setData and be found at tap time.
    bindButton(cancelButton, CANCEL, false, &_cancelCallback);
    bindButton(requestButton, REQUEST, false, &_requestCallback);
    bindButton(closeButton, 0, true, &_closeCallback);

    const engine::VariantMap& user =
        mode == 0 ? player()->selectedUserInfo : player()->playerParam.search_user_info;
    // The two user maps name the partner animal differently, so the key has to follow the mode
    // just as the map does.
    const int animal = engine::valueOf(user, mode == 0 ? "friend_animal_id" : "animal_id").asInt();
    const int level = engine::valueOf(user, "level").asInt();
    // Slots 2 to 4 start as the text for no partner; they and the icon are replaced only when the
    // animal id is a known partner.
    std::vector<std::string> card = {format("Lv%d", level), engine::valueOf(user, "name").asString(), "なし",
                                     "", ""};
    AnimalManager* animals = AnimalManager::getInstance();
    std::string icon = ItemManager::getInstance()->getIconFileNameActive(kNoAnimalIcon);
    if (social::knownPartner(animal)) {
        const int magic = animals->getAnimalDungeonMagicType(animal);
        card[2] = animals->getAnimalName(animal);
        card[3] = "使用魔法：" + GuardianManager::getInstance()->getDungeonMagicName(magic);
        card[4] = format("消費マナ：%d", animals->getDefalutMana(animal));
        icon = animals->getAnimalIconName(animal);
    }
    userCard->setText(card);
    userCard->setImageFile(0, icon);
    userCard->setIsImageVisible(0, true);
    userCard->setIsImageVisible(1, false);

    frame->setText(1, entry(texts, 0));
    frame->setText(2, entry(texts, 1) + count);

    modalProcess();
    // Cascading has to be on for the zero opacity to reach the frame and its children as well as
    // this layer.
    setCascadeOpacityEnabled(true);
    setOpacity(0);
    isActive = false;
}

// Mounts the new button in the frame at once, so the frame must already exist. Only the first of
// its three texts is shown, and no image.
BaseUI* FriendRequestLayer::buildButton(const std::string& name, int node) {
    BaseUI* button = BaseUI::create();
    button->setData(kButtonScreen, 0);
    button->setIsImageVisible(std::vector<bool>{false, false, false});
    button->setIsTextVisible(std::vector<bool>{true, false, false});
    button->setText(0, name);
    frame->setNode(node, button);
    return button;
}

// Press claims the shared touch, cancel gives it up, and tap gives it up and then runs the action.
// With cancel held (index 0), a tap on request (index 1) fails the index test and does nothing.
void FriendRequestLayer::bindButton(BaseUI* button, int index, bool keepsIndex, const PopCallback* action) {
    // The close button marks a held touch without taking the index, and acts on whichever is held.
    button->setTouchCallback(
        0,
        [this, button, index, keepsIndex](engine::Ref*) {
            if (isTouch) return;
            isTouch = true;
            if (!keepsIndex) touchIndex = index;
            button->setAnime(0, 1, 1);
        },
        [this, button, index, keepsIndex](engine::Ref*) {
            if (!isTouch || (!keepsIndex && touchIndex != index)) return;
            isTouch = false;
            button->setAnime(0, 2, 1);
        },
        [this, button, index, keepsIndex, action](engine::Ref*) {
            if (!isTouch || (!keepsIndex && touchIndex != index)) return;
            // The callback may remove the popup from its parent; this reference keeps it alive
            // until the handler returns.
            engine::RefPtr<FriendRequestLayer> keep(this);
            isTouch = false;
            button->setAnime(0, 3, 1);
            Kob_SoundManager::PlaySound(kButtonSound);
            if (*action) {
                // Runs a copy, so the callback can reassign or clear the member without destroying
                // the function being executed.
                PopCallback callback = *action;
                callback(this);
            }
        },
        0, -1);
}

// Turns the open popup into its result page, reusing the same frame and close button; the cancel
// and request buttons are not rebound.
void FriendRequestLayer::showResult() {
    StringManager* strings = StringManager::getInstance();
    const std::vector<std::string> titles = strings->getTitle(kResultRow);
    const std::vector<std::string> texts = strings->getPopupText(kResultRow);
    closeButton->setText(0, entry(strings->getButtonName(kResultRow), 0));
    resultPage = true;
    frame->setIsNodeVisible(kRequestPage, false);
    frame->setIsNodeVisible(kResultPage, true);
    // The opening left the window row at step 0, so it is repositioned and set moving again; the
    // trigger holds it once more, as isClosing is still false.
    frame->setAnimeFrame(kWindowRow, 1, 0);
    frame->setAnimeStep(kWindowRow, 1);
    frame->setText(3, entry(titles, 0));
    // The name is read now, not when the popup was built, so selectedUserInfo must stay filled
    // until the result is shown.
    frame->setText(4, engine::valueOf(player()->selectedUserInfo, "name").asString() + entry(texts, 0));
    frame->setText(5, entry(texts, 1));
    frame->setText(6, "");
    frame->setText(7, "");
}

void FriendRequestLayer::closeRequest() {
    if (!frame) return;
    // Set before the animation moves, since the trigger checks it to decide whether to hold the
    // frame.
    isClosing = true;
    frame->setAnimeStep(kWindowRow, 1);
    // The opening's frame check may still hold the frame once: let it play on after that.
    frame->runAction(engine::Sequence::create(
        engine::DelayTime::create(kCloseRetrySeconds),
        engine::CallFunc::create([this] { frame->setAnimeStep(kWindowRow, 1); }), nullptr));
}
