/*
 * Runs the friends hub as a small state machine around one outstanding server command. Each send
 * sets apiMode and calls await; update then waits for the server to be idle and the frame to be
 * open, merges the reply and passes it to the popup that apiMode names. The menu buttons either
 * store a list tab and change scene or open the search popup, from which the request popup is
 * reached. Opening or cancelling a popup drops the awaited reply, so a late one is merged without
 * being acted on.
 */
#include "social/FriendScene.h"

#include "social/SocialCommon.h"

#include "Util/CustomMenu.h"
#include "Util/CustomScrollNode.h"
#include "Util/Kob_SoundManager.h"
#include "Util/SceneManager.h"
#include "Util/StringManager.h"
#include "data/PlayerManager.h"
#include "engine/base/Log.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "net/ServerApiCalls.h"
#include "social/FriendRequestLayer.h"
#include "social/SearchPopLayer.h"
#include "startup/FirstActionLayer.h"
#include "startup/TutorialManager.h"
#include "ui/BaseUI.h"

namespace {

using social::player;

}  // namespace

// The layer is attached only if both objects were created; otherwise the scene is returned without
// it, or null.
engine::Scene* FriendScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    FriendScene* layer = engine::createAutoreleased<FriendScene>();
    if (scene && layer) scene->addChild(layer);
    return scene;
}

FriendScene::~FriendScene() {
    engine::log("FriendScene destructor");
}

bool FriendScene::init() {
    engine::log("-- FriendScene init --");
    if (!WorldSceneLayer::init(kFooterTab, false)) return false;
    apiMode = FRIEND_LIST;
    isReady = false;
    isTouch = false;
    // The list request goes out before the frame is built, so loading and the opening animation
    // overlap. update applies nothing until onReady has run, even if the reply comes first.
    setIsLoading(true, 0);
    ServerApiCalls::getInstance()->serverApi_GetFriendList();
    await();
    createHeadLine(kTitleRow, 0, 0);

    frame = BaseUI::create();
    frame->setData(kFrameScreen, 0);
    frame->setIsNodeVisible(0, false);
    frame->setAnime(kFrameRow, 1, 1);
    // The trigger in the opening animation calls onReady, the only place that sets isReady;
    // without it update would never merge a reply.
    frame->setTriggerCallback(kFrameRow, 0, [this](engine::Ref*) { onReady(); });
    addChild(frame, kFrameZ);

    buildButtonList();
    scheduleUpdate();
    return true;
}

void FriendScene::buildButtonList() {
    std::vector<std::string> names = StringManager::getInstance()->getCommandButtonName(kCommandButtonRow);
    // A short name table is padded with empty strings, so names[i] is valid for all five buttons.
    if (names.size() < static_cast<size_t>(kButtonCount)) names.resize(kButtonCount);
    CustomMenu* menu = CustomMenu::create();
    menuButtonList.clear();
    for (int i = 0; i < kButtonCount; ++i) {
        engine::MenuItem* item = engine::MenuItem::create();
        item->setContentSize(engine::Size(kRowWidth, static_cast<float>(kRowHeight)));
        item->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        item->setTag(i);
        BaseUI* holder = BaseUI::create();
        holder->setData(kHolderScreen, 0);
        BaseUI* button = BaseUI::create();
        button->setData(kButtonScreen, 0);
        button->setText(0, names[static_cast<size_t>(i)]);
        button->setIsImageVisible(0, false);
        // Image 1 appears on button 1 alone, the one the touch handlers refuse.
        button->setIsImageVisible(1, i == kLockedButton);
        button->setTag(i);
        holder->setNode(0, button);
        item->addChild(holder);
        menu->addChild(item);
        // Pushed in creation order, so a button's index here equals its tag and the i its handlers
        // receive.
        menuButtonList.push_back(button);
    }
    menu->alignItemsVerticallyWithPadding(0);
    CustomScrollNode* scroll = CustomScrollNode::create();
    scroll->initialize(engine::Vec2(0, 0), engine::Size(kRowWidth, kViewHeight));
    // Five rows of 108 make 540, less than the view height of 648, so the whole column fits in the
    // view.
    scroll->setScrollHeight(menu, kButtonCount, kRowHeight, 0);
    frame->setNode(1, scroll);

    for (int i = 0; i < kButtonCount; ++i) {
        menuButtonList[static_cast<size_t>(i)]->setTouchCallback(
            0, [this, i](engine::Ref*) { onPress(i); }, [this, i](engine::Ref*) { onCancel(i); },
            [this, i](engine::Ref*) { onTap(i); }, 0, -1);
    }
}

// The first press owns the touch until its cancel or tap; presses on other buttons meanwhile are
// ignored.
void FriendScene::onPress(int i) {
    if (isTouch || i == kLockedButton) return;
    touchIndex = i;
    isTouch = true;
    menuButtonList[static_cast<size_t>(i)]->setAnime(0, 1, 1);
}

void FriendScene::onCancel(int i) {
    if (!isTouch || i != touchIndex || i == kLockedButton) return;
    isTouch = false;
    menuButtonList[static_cast<size_t>(i)]->setAnime(0, 2, 1);
}

// Acts only for the button that took the press, and frees the touch before opening a popup or
// leaving the scene.
void FriendScene::onTap(int i) {
    if (!isTouch || i != touchIndex || i == kLockedButton) return;
    isTouch = false;
    menuButtonList[static_cast<size_t>(i)]->setAnime(0, 3, 1);
    Kob_SoundManager::PlaySound(kButtonSound);
    if (touchIndex == kSearchButton) {
        showSearch();
        return;
    }
    // The button index doubles as the tab id of the list scene: 0 is friends, 2 requests sent, 3
    // requests received. Index 1 is refused and 4 has already gone to the search, so reordering
    // the buttons means changing that enum too.
    player()->playerParam.friendListMode = touchIndex;
    SceneManager::getInstance()->changeScene(kFriendListScene, SceneManager::GO_TO);
}

void FriendScene::onTouchItem(engine::Ref*) {
    SceneManager::getInstance()->changeScene(kFriendListScene, SceneManager::GO_TO);
}

// Holds the frame at its open position and lets update start applying replies. The guide is shown
// only while its first action is not yet recorded.
void FriendScene::onReady() {
    frame->setAnimeStep(kFrameRow, 0);
    isReady = true;
    if (!TutorialManager::getInstance()->getFirstAction(kGuide)) showFirstAction(kGuide);
}

// Takes the failure count as a baseline beside the send: if it is 2 here and 3 when the reply is
// handled, update treats the command as failed.
void FriendScene::await() {
    isAwaiting = true;
    failuresAtSend = ServerApiCalls::getInstance()->getFailureCount();
}

// --- Search and request -------------------------------------------------------------------------------

void FriendScene::showSearch() {
    apiMode = SEARCH;
    // Stops waiting for the list request sent by init, if it is still open; its data is merged
    // later but triggers nothing in the popup.
    isAwaiting = false;
    SearchPopLayer* popup = engine::createAutoreleased<SearchPopLayer>();
    if (!popup) return;
    popup->_searchCallback = [this](SearchPopLayer* search) {
        const int userId = search->getInputUserId();
        setIsLoading(true, 0);
        // A stale result must not pass for the answer to this search.
        player()->playerParam.search_user_info.clear();
        ServerApiCalls::getInstance()->serverApi_SearchUser(userId);
        // Set again at send time, so the reply is routed to the search popup whatever mode was
        // current before.
        apiMode = SEARCH;
        await();
    };
    popup->_requestCallback = [this](SearchPopLayer*) { showRequest(); };
    // Kept in a member because the answer arrives in a later frame, when update has to reach the
    // popup.
    searchPopUp = popup;
    addChildUi(popup, kPopUpZ);
}

void FriendScene::showRequest() {
    apiMode = REQUEST;
    isAwaiting = false;
    FriendRequestLayer* popup = engine::createAutoreleased<FriendRequestLayer>();
    if (!popup) return;
    // Mode 1 fills the card from search_user_info, so a search must have been merged before this
    // is called.
    popup->setData(
        1,
        [this](FriendRequestLayer* request) {
            // Cancelling closes only this popup and goes back to search mode; the search popup
            // underneath stays open.
            request->closeRequest();
            apiMode = SEARCH;
            isAwaiting = false;
        },
        [this](FriendRequestLayer* request) {
            // Closing ends the whole flow: both popups go, the selected user is cleared, and the
            // lists are fetched again so that they can include the new request.
            request->closeRequest();
            if (searchPopUp) searchPopUp->closePopUp();
            player()->selectedUserInfo.clear();
            apiMode = FRIEND_LIST;
            ServerApiCalls::getInstance()->serverApi_GetFriendList();
            await();
        });
    // The user id is read when the button is tapped, and the popup stays on its request page until
    // update reports the reply.
    popup->_requestCallback = [this](FriendRequestLayer*) {
        setIsLoading(true, 0);
        ServerApiCalls::getInstance()->serverApi_SendFriendRequest(
            engine::valueOf(player()->selectedUserInfo, "user_id").asInt());
        apiMode = REQUEST;
        await();
    };
    requestPopUp = popup;
    addChildUi(popup, kPopUpZ);
}

// --- First-action guide -------------------------------------------------------------------------------

void FriendScene::showFirstAction(int guide) {
    // Dropping the reference in the guide's callback leaves getFirstActionLayer returning null
    // once the guide is done.
    firstActionLayer = FirstActionLayer::showGuide(this, guide, [this] { firstActionLayer.reset(); });
}

// --- Per frame --------------------------------------------------------------------------------------

void FriendScene::update(float dt) {
    WorldSceneLayer::update(dt);
    ServerApiCalls* api = ServerApiCalls::getInstance();
    if (api->isWorking() || !api->isResultReady || !isReady) return;
    // Merging comes before the switch because the search case reads search_user_info, which the
    // merge fills.
    PlayerManager::getInstance()->serverDataUpdate();
    setIsLoading(false, 0);
    // Only the reply to the command of this mode is applied; a word check of the search box is not one.
    if (!isAwaiting) return;
    // Cleared before the failure test, so a failed command is given up too and later replies are
    // not mistaken for its answer.
    isAwaiting = false;
    // A command that failed meanwhile may have been this one: its reply is not in what was merged.
    if (api->getFailureCount() != failuresAtSend) return;
    switch (apiMode) {
        case SEARCH:
            // The map was emptied before the search was sent, so a nonzero user_id means this
            // search found someone. With 0 the card is not shown and the popup stays as it is.
            if (engine::valueOf(player()->playerParam.search_user_info, "user_id").asInt() != 0 &&
                searchPopUp)
                searchPopUp->showFound();
            break;
        case REQUEST:
            if (requestPopUp) requestPopUp->showResult();
            break;
        // The friend lists need no more than the merge above, as this scene shows none of their
        // rows.
        default:
            break;
    }
}
