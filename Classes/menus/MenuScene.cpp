/*
 * Lays out the menu entries as a grid and sends each tap to a scene, a web page, the settings
 * popup or a platform session. kEntries feeds parallel lists of ids, icons and buttons, and a tap
 * travels as an index into them through _selectMenuIndex to touchMenuButton. Two server requests
 * start in init, and update applies their result only after the frame's trigger has set
 * _isMenuReady. The popup and the web page each allow one instance, and their close callbacks
 * clear the state that blocks a second.
 */
#include "menus/MenuScene.h"

#include <iterator>

#include "Util/CustomScrollNode.h"
#include "Util/Kob_SoundManager.h"
#include "Util/SceneManager.h"
#include "Util/StringManager.h"
#include "Util/WebViewLayer.h"
#include "data/ItemManager.h"
#include "data/PlayerManager.h"
#include "engine/base/Log.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "engine/system/Device.h"
#include "engine/system/UserDefault.h"
#include "menus/ConfigPopLayer.h"
#include "net/ServerApiCalls.h"
#include "startup/platform/AppPlatform.h"
#include "startup/platform/ServerSession.h"
#include "startup/platform/SessionFacebook.h"
#include "startup/platform/SessionNicoNico.h"
#include "startup/platform/SessionSdkboxPlay.h"
#include "startup/platform/SessionTwitter.h"
#include "ui/BaseUI.h"
#include "ui/GridBuilder.h"

namespace {

struct Entry {
    int id;
    const char* text;
    int icon;
};
// The order here is the order in the grid. The id selects the action, so a new entry also needs a
// case in touchMenuButton, and one that opens a page needs another in showWebView.
constexpr Entry kEntries[] = {
    {MenuScene::NEWS, "おしらせ", 106},          {MenuScene::ITEM, "アイテム", 167},
    {MenuScene::LIBRARY, "いきものずかん", 107}, {MenuScene::CONFIG, "設定", 108},
    {MenuScene::ACHIEVEMENT, "実績", 109},       {MenuScene::USER_INFO, "ユーザー情報", 111},
    {MenuScene::BROADCAST, "ニコニコ動画", 112}, {MenuScene::HELP, "ヘルプ", 113},
    {MenuScene::CREDIT, "クレジット", 114},      {MenuScene::TITLE, "タイトル画面へ", 115},
    {MenuScene::CONTACT, "お問い合わせ", 116},
};

// Scenes the entries go to.
constexpr int kItemScene = 16;
// Must stay equal to LibraryScene::kSceneId, which is 17 too.
constexpr int kLibraryScene = 17;
constexpr int kUserInfoScene = 34;

// Calling front() on an empty vector is undefined, so a row without text gives an empty string.
std::string firstOf(const std::vector<std::string>& lines) {
    return lines.empty() ? std::string() : lines.front();
}

}  // namespace

engine::Scene* MenuScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (scene == nullptr) return nullptr;
    if (MenuScene* layer = engine::createAutoreleased<MenuScene>()) scene->addChild(layer);
    return scene;
}

MenuScene::~MenuScene() {
    engine::log("MenuScene destructor");
}

// An id that is not in the table gives an empty label.
std::string MenuScene::entryText(int entry) {
    for (const Entry& e : kEntries)
        if (e.id == entry) return e.text;
    return "";
}

bool MenuScene::init() {
    engine::log("-- MenuScene init --");
    if (!WorldSceneLayer::init(kFooterTab, false)) return false;
    ServerApiCalls* api = ServerApiCalls::getInstance();
    api->serverApi_GetUserAnimalPlant(0);
    api->serverApi_GetPlayerStatus();
    // Stays on until update has applied the result of the requests above.
    setIsLoading(true, 0);

    _isMenuReady = _isShowWebView = _isTouchMenu = false;
    createHeadLine(kTitleRow, 0, 0);

    _frameUi = BaseUI::create();
    _frameUi->setData(kFrameScreen, 0);
    _frameUi->setAnime(kFrameRow, 1, 1);
    _frameUi->setTriggerCallback(kFrameRow, 0, [this](engine::Ref*) {
        _frameUi->setAnimeStep(kFrameRow, 0);
        // Until this trigger fires, update leaves a finished server result waiting.
        _isMenuReady = true;
    });
    addChild(_frameUi, kFrameZ);

    refreshList();
    // Built once per scene, so the contact page uses the token and language as they were when the
    // menu opened.
    buildContactUrl();
    scheduleUpdate();
    return true;
}

void MenuScene::buildContactUrl() {
    // The page identifies the account by its token, so the token stays in the address; every value is
    // percent-encoded so that no value (a device model with "&", say) can add or end a parameter.
    PlayerManager* players = PlayerManager::getInstance();
    const std::string build = "ver." + players->versionPrefix + "." + players->appVersion;
    const std::pair<const char*, std::string> params[] = {
        {"token", engine::UserDefault::getInstance()->getStringForKey("token", "")},
        {"version", AppPlatform::getOSVersion()},
        {"model", AppPlatform::getDeviceModel()},
        {"build", build},
        {"lang", engine::Device::getLanguageCode()},
    };
    std::string url = StringManager::getInstance()->getAccessURL(kContactUrl);
    // The first parameter is joined with "?" and the later ones with "&", giving
    // "?token=...&version=...". The base address must therefore have no query of its own.
    char separator = '?';
    for (const auto& [key, value] : params) {
        url += separator;
        url += key;
        url += '=';
        url += ServerSession::encodeQueryValue(value);
        separator = '&';
    }
    _stringContactUsUrl = std::move(url);
}

void MenuScene::update(float dt) {
    WorldSceneLayer::update(dt);
    ServerApiCalls* api = ServerApiCalls::getInstance();
    // All three conditions must hold: no request running, a result ready and the frame opened. The
    // loading display goes only after the record has been updated, so the player does not act on
    // old data.
    if (api->isWorking() || !api->isResultReady || !_isMenuReady) return;
    PlayerManager* players = PlayerManager::getInstance();
    players->serverDataUpdate();
    players->updateUserAnimalData();
    setIsLoading(false, 0);
}

void MenuScene::refreshScene() {
    // Has an effect only while the settings popup is open.
    if (_isShowConfig && _configPopLayer) _configPopLayer->updateAuth();
}

// The cells ignore touches while a header or footer button is pressed, so one touch cannot set off
// both.
bool MenuScene::isBarButtonHeld() const {
    return headerFooter && headerFooter->isButtonPressed;
}

void MenuScene::refreshList() {
    // On a rebuild the old grid leaves the frame before the new one takes the same node 0.
    if (_listNode) {
        _listNode->removeAllChildren();
        _frameUi->removeNode(0, _listNode);
        _listNode = nullptr;
    }
    _menuIdList.clear();
    _menuIconList.clear();
    for (const Entry& e : kEntries) {
        _menuIdList.push_back(e.id);
        _menuIconList.push_back(e.icon);
    }
    // These are plain pointers to the cells of the old grid, so they are dropped before new ones
    // are added.
    _menuButtonList.clear();

    ItemManager* items = ItemManager::getInstance();
    const int n = static_cast<int>(_menuIdList.size());
    // Division rounded up: with 3 columns, 11 entries would give 10 / 3 + 1 = 4 rows.
    _rowCount = (n - 1) / kColumns + 1;
    const ui::GridLayout layout{kColumns, {kCellWidth, kCellHeight}, kCellGap,
                                kRowY,    {kViewWidth, kViewHeight}, ui::GridLayout::Tail::BLANK};
    _listNode = ui::buildGrid(layout, n, [this, items](engine::MenuItem*, int i) {
        BaseUI* cellFrame = BaseUI::create();
        cellFrame->setData(kCellFrameScreen, 0);
        BaseUI* content = BaseUI::create();
        content->setData(kContentScreen, 0);
        content->setText(0, entryText(_menuIdList[static_cast<size_t>(i)]));
        content->setImageFile(0, items->getIconFileNameActive(_menuIconList[static_cast<size_t>(i)]));
        cellFrame->setNode(0, content);
        // Added in grid order, so the same index fits _menuButtonList, _menuIdList and
        // _menuIconList.
        _menuButtonList.push_back(content);
        return cellFrame;
    });
    _frameUi->setNode(0, _listNode);

    for (size_t i = 0; i < _menuButtonList.size(); ++i) {
        BaseUI* content = _menuButtonList[i];
        const int index = static_cast<int>(i);
        // The first callback claims the press, the second gives it up without acting and the third
        // carries it out. _isTouchMenu lets only one cell hold a press, and the index test makes
        // the other cells' callbacks do nothing.
        content->setTouchCallback(
            0,
            [this, content, index](engine::Ref*) {
                if (isBarButtonHeld() || _isTouchMenu) return;
                _isTouchMenu = true;
                _selectMenuIndex = index;
                content->setAnime(0, 1, 1);
            },
            [this, content, index](engine::Ref*) {
                if (isBarButtonHeld() || !_isTouchMenu || index != _selectMenuIndex) return;
                _isTouchMenu = false;
                content->setAnime(0, 2, 1);
            },
            [this, content, index](engine::Ref*) {
                if (isBarButtonHeld() || !_isTouchMenu || index != _selectMenuIndex) return;
                // Released before the action runs, so the menu accepts a new press after a popup
                // or page has been opened.
                _isTouchMenu = false;
                content->setAnime(0, 3, 1);
                Kob_SoundManager::PlaySound(kButtonSound);
                touchMenuButton();
            },
            0.0f, -1);
    }
}

void MenuScene::touchMenuButton() {
    // The index must fit the current list before it is used on _menuIdList and, for TITLE, on
    // _menuButtonList.
    if (_selectMenuIndex < 0 || _selectMenuIndex >= static_cast<int>(_menuIdList.size())) return;
    const int entry = _menuIdList[static_cast<size_t>(_selectMenuIndex)];
    SceneManager* scenes = SceneManager::getInstance();
    switch (entry) {
        case NEWS:
        case HELP:
        case CREDIT:
        case CONTACT:
            showWebView(entry);
            break;
        case ITEM:
            scenes->changeScene(kItemScene, SceneManager::GO_TO);
            break;
        case LIBRARY:
            scenes->changeScene(kLibraryScene, SceneManager::GO_TO);
            break;
        case USER_INFO:
            scenes->changeScene(kUserInfoScene, SceneManager::GO_TO);
            break;
        case CONFIG:
            showConfig();
            break;
        case ACHIEVEMENT:
            SessionSdkboxPlay::getInstance()->showAchievement();
            break;
        case BROADCAST:
            SessionNicoNico::getInstance()->showPublishView();
            break;
        case TITLE:
            // Off before the change, so a second tap cannot start a second one.
            _menuButtonList[static_cast<size_t>(_selectMenuIndex)]->setIsButtonTouch(0, false);
            // The order matters: the first change goes back to the root scene and the second
            // replaces that one, so no menu scene remains beneath the opening.
            scenes->changeScene(0, SceneManager::POP_TO_ROOT);
            scenes->changeScene(kOpeningScene, SceneManager::REPLACE);
            break;
        default:
            break;
    }
}

void MenuScene::showConfig() {
    // The pointer is the guard here: it is set below and emptied by the closeCallback.
    if (_configPopLayer) return;
    _isShowConfig = true;
    ConfigPopLayer* popup = engine::createAutoreleased<ConfigPopLayer>();
    _configPopLayer = popup;
    popup->setConfigMode(ConfigPopLayer::kMenuMode);
    popup->setSNSCallback([this](ConfigPopLayer*) { toggleFacebook(); },
                          [this](ConfigPopLayer*) { toggleTwitter(); }, nullptr);
    SessionFacebook* facebook = SessionFacebook::getInstance();
    popup->updateFacebook(facebook->isLogin());
    // A login ends later, perhaps after the popup has closed, so the callback checks the pointer
    // and asks the session for its state again. The registration is kept in a member so that
    // closing can drop it.
    _facebookRegistration = facebook->completeCallback.set([this] {
        if (_configPopLayer) _configPopLayer->updateFacebook(SessionFacebook::getInstance()->isLogin());
    });
    SessionTwitter* twitter = SessionTwitter::getInstance();
    popup->updateTwitter(twitter->isLogin());
    _twitterRegistration = twitter->completeCallback.set([this] {
        if (_configPopLayer) _configPopLayer->updateTwitter(SessionTwitter::getInstance()->isLogin());
    });
    // Undoes everything showConfig set up: both registrations end with the popup, and the empty
    // pointer lets it be opened again.
    popup->closeCallback = [this](engine::Ref*) {
        _isShowConfig = false;
        _facebookRegistration.reset();
        _twitterRegistration.reset();
        _configPopLayer = nullptr;
    };
    addChildUi(popup, kConfigZ);
}

// Logging out updates the popup at once. Logging in does not, because the completeCallback
// registered in showConfig reports the outcome when the session has it.
void MenuScene::toggleFacebook() {
    SessionFacebook* facebook = SessionFacebook::getInstance();
    if (facebook->isLogin()) {
        facebook->logout();
        facebook->loggedIn = false;
        if (_configPopLayer) _configPopLayer->updateFacebook(false);
    } else {
        facebook->login(kSocialLinkMode);
    }
}

// Works as toggleFacebook does, with the login outcome arriving through the Twitter session's
// completeCallback.
void MenuScene::toggleTwitter() {
    SessionTwitter* twitter = SessionTwitter::getInstance();
    if (twitter->isLogin()) {
        twitter->logout();
        twitter->loggedIn = false;
        if (_configPopLayer) _configPopLayer->updateTwitter(false);
    } else {
        twitter->login(kSocialLinkMode);
    }
}

void MenuScene::showWebView(int entry) {
    // One page at a time; the exit callback below clears the flag.
    if (_isShowWebView) return;
    StringManager* strings = StringManager::getInstance();
    std::string url;
    std::string title;
    switch (entry) {
        case NEWS:
            url = strings->getAccessURL(kNewsUrl);
            break;
        case HELP:
            url = strings->getAccessURL(kHelpUrl);
            title = "ヘルプ";
            break;
        case CREDIT:
            url = strings->getAccessURL(kCreditUrl);
            title = "クレジット";
            break;
        case CONTACT:
            url = _stringContactUsUrl;
            title = "お問い合わせ";
            break;
        default:
            // Returns before the flag is set, so an entry without a page does not block later
            // ones.
            return;
    }
    _isShowWebView = true;
    _webViewLayer = WebViewLayer::create();
    // Works on the layer passed to it and captures nothing, so it does not depend on
    // _webViewLayer.
    const WebViewLayer::Callback close = [](WebViewLayer* layer) { layer->closePopUp(); };
    // News takes its title and an additional text from the string tables, which is why its title
    // stays empty in the switch above.
    if (entry == NEWS) {
        _webViewLayer->setMode(false, url, firstOf(strings->getTitle(kNewsTextRow)),
                               firstOf(strings->getPopupText(kNewsTextRow)), close, nullptr);
    } else {
        _webViewLayer->setMode(url, title, close);
    }
    // Clears both the flag and the reference, so the next tap can open a new page.
    _webViewLayer->setExitCallback([this](WebViewLayer*) {
        _isShowWebView = false;
        _webViewLayer = nullptr;
    });
    addChildUi(_webViewLayer.get());
}
