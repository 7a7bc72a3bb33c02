/*
 * Shows a grid of shortcut buttons and runs the action behind the one tapped. init builds the
 * frame and, when the stored setting allows it, fills the grid and raises a loading cover that
 * update later takes down. A button's release callback stores its position in _touchIndex and
 * calls touchMenuButton, which turns the position into a debug id and switches on it. The setting
 * is read again at that point, so turning it off also stops buttons already on screen.
 */
#include "menus/DebugModeScene.h"

#include "Util/CustomScrollNode.h"
#include "Util/Kob_SoundManager.h"
#include "Util/SceneManager.h"
#include "data/ItemManager.h"
#include "data/PlayerManager.h"
#include "data/StageManager.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/director/Director.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "engine/system/UserDefault.h"
#include "net/ServerApiCalls.h"
#include "startup/platform/ServerSession.h"
#include "startup/platform/SessionAdMob.h"
#include "ui/BaseUI.h"
#include "ui/GridBuilder.h"

namespace {

// Indexed by debug id, so the order must match the DebugId values: entry 4 is the token button and
// entry 10 the frame-rate one.
constexpr const char* kLabels[DebugModeScene::kButtonCount] = {
    "ツイートテスト", "AdMob",          "ボタン3",      "ボタン4",  "トークン消します", "お金追加",
    "ステージ全解放", "草はえるモード", "全動植物増加", "ボタン10", "FPS表示切替",      "ボタン12",
    "ボタン13",       "ボタン14",       "ボタン15",     "ボタン16"};
// Ids up to this one log their button number before acting.
constexpr int kLastLoggedId = 10;

}  // namespace

bool DebugModeScene::isEnabled() {
    return engine::UserDefault::getInstance()->getBoolForKey(kDebugSetting, false);
}

// An id outside 0 to 15 gives an empty string, never null.
const char* DebugModeScene::label(int debugId) {
    return debugId >= 0 && debugId < kButtonCount ? kLabels[debugId] : "";
}

engine::Scene* DebugModeScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (scene == nullptr) return nullptr;
    if (DebugModeScene* layer = engine::createAutoreleased<DebugModeScene>()) scene->addChild(layer);
    return scene;
}

DebugModeScene::~DebugModeScene() {
    engine::log("DebugModeScene destructor");
}

bool DebugModeScene::init() {
    engine::log("-- DebugModeScene init --");
    if (!WorldSceneLayer::init(kFooterTab, false)) return false;
    createHeadLine("debug", "　", 0, 0);
    _frameUi = BaseUI::create();
    _frameUi->setData(kFrameScreen, 0);
    _frameUi->setAnime(kFrameRow, 1, 1);
    _frameUi->setTriggerCallback(kFrameRow, 0,
                                 [this](engine::Ref*) { _frameUi->setAnimeStep(kFrameRow, 0); });
    addChild(_frameUi, kFrameZ);
    if (!isEnabled()) {
        // Only the headline, to leave by: no shortcut exists without the setting.
        engine::log("-- DebugModeScene: the debug setting is off --");
        return true;
    }
    // Needs _frameUi to exist already, since the finished list is placed in its node 0.
    refreshList();
    setIsLoadingWithBar(true, kLoadingFrames);
    scheduleUpdate();
    return true;
}

void DebugModeScene::update(float dt) {
    WorldSceneLayer::update(dt);
    // addLoadingCount is called once per frame, and the cover comes down when it returns true.
    if (addLoadingCount()) setIsLoadingWithBar(false, kLoadingFrames);
}

// Can be called again: the old scroll node is detached and both lists are emptied first, so no
// button pointer outlives its grid.
void DebugModeScene::refreshList() {
    if (_listScroll) {
        _listScroll->removeAllChildren();
        _listScroll->removeFromParent();
        _listScroll = nullptr;
    }
    _debugIdList.clear();
    // Ids are listed in order, so position and id are equal for now; the tap code still goes
    // through the list, which lets the list be reordered or shortened.
    for (int id = 0; id < kButtonCount; ++id) _debugIdList.push_back(id);
    _debugButtonList.clear();

    const int n = static_cast<int>(_debugIdList.size());
    const std::string icon = ItemManager::getInstance()->getIconFileNameActive(kIconRow);
    const ui::GridLayout layout{kColumns, {kCellWidth, kCellHeight}, kCellGap,
                                kRowY,    {kViewWidth, kViewHeight}, ui::GridLayout::Tail::NONE};
    // The icon name is a local captured by reference, which is enough because it is used only
    // while the grid is being built.
    _listScroll = ui::buildGrid(layout, n, [this, &icon](engine::MenuItem*, int position) {
        BaseUI* holder = BaseUI::create();
        holder->setData(kHolderScreen, 0);
        BaseUI* button = BaseUI::create();
        button->setData(kButtonScreen, 0);
        button->setText(0, label(_debugIdList[static_cast<size_t>(position)]));
        button->setImageFile(0, icon);
        // The touch callbacks outlive this function, so they capture the button pointer and
        // position by value. Only the third one, the release, runs the action.
        button->setTouchCallback(
            0, [button](engine::Ref*) { button->setAnime(0, 1, 1); },
            [button](engine::Ref*) { button->setAnime(0, 2, 1); },
            [this, button, position](engine::Ref*) {
                button->setAnime(0, 3, 1);
                // Must be set before touchMenuButton, which takes no argument and reads the
                // position from here.
                _touchIndex = position;
                Kob_SoundManager::PlaySound(kButtonSound);
                touchMenuButton();
            },
            0.0f, -1);
        holder->setNode(0, button);
        _debugButtonList.push_back(button);
        return holder;
    });
    _frameUi->setNode(0, _listScroll);
}

void DebugModeScene::touchMenuButton() {
    if (!isEnabled()) return;
    // Guards the lookup below, for instance when the id list is still empty and _touchIndex has
    // its initial 0.
    if (_touchIndex < 0 || _touchIndex >= static_cast<int>(_debugIdList.size())) return;
    const int id = _debugIdList[static_cast<size_t>(_touchIndex)];
    // The logged number counts from 1, so id 10 is logged as button 11.
    if (id <= kLastLoggedId) engine::log("-- debug button %d --", id + 1);
    ServerApiCalls* api = ServerApiCalls::getInstance();
    switch (id) {
        case kScreenshot:
            takeScreenShotTweet("");
            break;
        case kAdvert:
            // Without an available advertisement the tap does nothing.
            if (SessionAdMob::getInstance()->isAvailable(kAdvertisement))
                SessionAdMob::getInstance()->show(kAdvertisement);
            break;
        case kDropToken: {
            engine::UserDefault* settings = engine::UserDefault::getInstance();
            // The stored token is read and passed on before it is blanked; the other order would
            // pass an empty string.
            ServerSession::getInstance()->chkToken(ServerSession::DebugMenuKey{},
                                                   settings->getStringForKey("token"));
            settings->setStringForKey("token", "");
            // Writes the blanked token out at once instead of leaving it for a later save.
            settings->flush();
            break;
        }
        case kAddMoney:
            // Sends a quest result for stage 0, floor 0 that carries only money: the three capsule
            // lists are empty.
            api->serverApi_GetQuestResult(0, 0, 0, kMoney, {}, {}, {}, false);
            break;
        case kOpenStages:
            PlayerManager::getInstance()->debugStageAllOpen();
            // This scene is popped first, and the replace request for the opening scene follows.
            SceneManager::getInstance()->changeScene(0, SceneManager::POP);
            SceneManager::getInstance()->changeScene(kOpeningScene, SceneManager::REPLACE);
            break;
        case kWorldDebug:
            PlayerManager::getInstance()->debugWorldPopTouch();
            break;
        case kCapsules:
            // Stages count from 1 and floors from 0. One request goes out per floor, so a stage
            // with 3 floors sends 3.
            for (int stage = 1; stage <= kLastStage; ++stage) {
                const int floors = StageManager::getInstance()->getFloorNum(stage);
                for (int floor = 0; floor < floors; ++floor) {
                    std::vector<int32_t> capsules;
                    for (int i = 0; i < kCapsuleCount; ++i)
                        capsules.push_back(
                            static_cast<int32_t>(engine::Random::arc4random() % kCapsuleKinds));
                    // The same ten random values, each from 0 to 4, fill all three lists of the
                    // request.
                    api->serverApi_GetQuestResult(stage, floor, 0, 0, capsules, capsules, capsules, false);
                }
            }
            break;
        case kFrameRate: {
            engine::Director* director = engine::Director::getInstance();
            // Flips the director's current state, so a second tap restores the first.
            director->setDisplayStats(!director->isDisplayStats());
            break;
        }
        // Ids 2, 3, 9 and 11 to 15 have a button but no action and end here.
        default:
            break;
    }
}
