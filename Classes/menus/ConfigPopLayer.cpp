#include "menus/ConfigPopLayer.h"

#include <vector>

#include "Util/Kob_SoundManager.h"
#include "Util/SceneManager.h"
#include "Util/StringManager.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "startup/platform/SessionQIRO.h"
#include "ui/BaseUI.h"
#include "ui/MultiResolutionLayer.h"

namespace {

constexpr int kAccountPanelNode = 2;
constexpr int kCloseButtonNode = 3;
constexpr int kFacebookNode = 0;
constexpr int kTwitterNode = 1;
constexpr int kWebIdNode = 2;

// Entry i of a text list, "" past its end (a short asset row shows empty texts rather than failing).
std::string lineOf(const std::vector<std::string>& lines, size_t i) {
    return i < lines.size() ? lines[i] : std::string();
}

}  // namespace

ConfigPopLayer::~ConfigPopLayer() = default;

bool ConfigPopLayer::init() {
    if (!ModalLayer::init()) return false;
    engine::log("-- ConfigPopLayer init --");
    facebookCallback = nullptr;
    twitterCallback = nullptr;
    webIdCallback = nullptr;
    scheduleUpdate();
    return true;
}

void ConfigPopLayer::setConfigMode(int mode) {
    if (frame) return;
    if (mode != kTitleMode) {
        engine::log("-- ConfigPopLayer: mode %d is not built --", mode);
        return;
    }
    configMode = mode;
    StringManager* strings = StringManager::getInstance();
    const std::vector<std::string> titles = strings->getLocalTitle(kTitlePopupRow);
    const std::vector<std::string> texts = strings->getLocalPopupText(kTitlePopupRow);
    const std::vector<std::string> buttons = strings->getLocalButtonName(kTitlePopupRow);

    closeButton = BaseUI::create();
    closeButton->setData(kCloseButtonScreen, 0);
    closeButton->setIsImageVisible(std::vector<bool>{false, false, false});
    closeButton->setIsTextVisible(std::vector<bool>{true, false, false});
    bindButton(closeButton, kButtonSound, [this] { closeConfig(); });

    initTitleConfig();
    frame->setText(
        std::vector<std::string>{lineOf(titles, 0), lineOf(texts, 0), lineOf(texts, 1), lineOf(texts, 2)});
    accountPanel->setText(std::vector<std::string>{lineOf(titles, 1), lineOf(texts, 3), "", ""});
    closeButton->setText(0, lineOf(buttons, 2));
    updateState();
}

void ConfigPopLayer::initTitleConfig() {
    frame = BaseUI::create();
    frame->setData(kTitleFrameScreen, 0);
    playWindowOpen(frame, kFrameRow);
    addChild(frame, kFrameZ);
    webIdState = kNotLinked;
    facebookState = kLoggedOut;
    twitterState = kLoggedOut;
    stbState = kNotLinked;
    frame->setIsNodeVisible(std::vector<bool>{true, false, true, true});
    initAuth();
    frame->setNode(kAccountPanelNode, accountPanel);
    frame->setNode(kCloseButtonNode, closeButton);
}

void ConfigPopLayer::initAuth() {
    accountPanel = BaseUI::create();
    accountPanel->setData(kAccountPanelScreen, 0);

    // The title's social switches show a state and take no input.
    facebookSwitch = BaseUI::create();
    facebookSwitch->setData(kSwitchScreen, 0);
    facebookSwitch->setIsTextVisible(std::vector<bool>{false, false});
    facebookSwitch->setTouchCallback(0, nullptr, nullptr, nullptr, 0, -1);
    twitterSwitch = BaseUI::create();
    twitterSwitch->setData(kSwitchScreen, 0);
    twitterSwitch->setIsTextVisible(std::vector<bool>{false, false});
    twitterSwitch->setTouchCallback(0, nullptr, nullptr, nullptr, 0, -1);

    webIdButton = BaseUI::create();
    webIdButton->setData(kSwitchScreen, 0);
    webIdButton->setText(0, kEnterText);
    webIdButton->setIsTextVisible(std::vector<bool>{true, false});
    bindButton(webIdButton, -1, [this] { pushWebId(); });

    accountPanel->setNode(kFacebookNode, facebookSwitch);
    accountPanel->setNode(kTwitterNode, twitterSwitch);
    accountPanel->setNode(kWebIdNode, webIdButton);
    facebookSwitch->setPartsCell(0, kFaceBase + facebookState);
    twitterSwitch->setPartsCell(0, kFaceBase + twitterState);
    webIdButton->setPartsCell(0, kFaceBase + webIdState);
}

void ConfigPopLayer::bindButton(BaseUI* button, int soundId, const std::function<void()>& action) {
    button->setTouchCallback(
        0, [button](engine::Ref*) { button->setAnime(0, 1, 1); },
        [button](engine::Ref*) { button->setAnime(0, 2, 1); },
        [this, button, soundId, action](engine::Ref*) {
            engine::RefPtr<ConfigPopLayer> keep(this);
            button->setAnime(0, 3, 1);
            if (soundId >= 0) Kob_SoundManager::PlaySound(soundId);
            action();
        },
        0, -1);
}

void ConfigPopLayer::setSNSCallback(const PopupCallback& facebook, const PopupCallback& twitter,
                                    const PopupCallback& webId) {
    facebookCallback = facebook;
    twitterCallback = twitter;
    webIdCallback = webId;
}

void ConfigPopLayer::updateFacebook(bool loggedIn) {
    facebookState = loggedIn ? kLoggedIn : kLoggedOut;
    updateState();
}

void ConfigPopLayer::updateTwitter(bool loggedIn) {
    twitterState = loggedIn ? kLoggedIn : kLoggedOut;
    updateState();
}

void ConfigPopLayer::updateState() {
    if (!frame) return;
    const std::pair<BaseUI*, int> faces[] = {
        {facebookSwitch, facebookState}, {twitterSwitch, twitterState}, {webIdButton, webIdState}};
    for (const auto& [button, state] : faces) {
        button->setPartsCell(0, kFaceBase + state);
        button->setAnime(0, 0, 0);
    }
    if (webIdState == kLinked) {
        webIdButton->setText(0, kEnteredText);
        webIdButton->setTouchCallback(0, nullptr, nullptr, nullptr, 0, -1);
    }
}

void ConfigPopLayer::pushWebId() {
    if (webIdState == kNotLinked && configMode == kTitleMode) {
        SceneManager* scenes = SceneManager::getInstance();
        if (MultiResolutionLayer* scene = scenes->getScene(scenes->currentSceneId))
            scene->setIsLoading(true, 0);
        SessionQIRO::getInstance()->startLoginIdAuth();
        if (webIdCallback) {
            PopupCallback callback = webIdCallback;
            callback(this);
        }
    }
    updateState();
}

void ConfigPopLayer::closeConfig() {
    if (isClosing || !frame) return;
    isClosing = true;
    playWindowClose(frame, kFrameRow, kCloseRetrySeconds);
}
