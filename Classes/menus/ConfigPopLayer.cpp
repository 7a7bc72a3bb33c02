/*
 * Runs the settings popup in two forms: a title form with the account panel, and a menu form that
 * adds sound settings and a second link button inside a scroll. setConfigMode builds one form
 * once, after init; until then there is no frame, and updateState and closeConfig do nothing.
 * Button and slider handlers change the state fields and then call updateState, which redraws the
 * faces and, in the menu form, stores and applies the sound settings. Link states come from the
 * session objects and are read again by updateAuth.
 */
#include "menus/ConfigPopLayer.h"

#include <algorithm>
#include <vector>

#include "Util/CustomMenu.h"
#include "Util/CustomScrollNode.h"
#include "Util/Kob_SoundManager.h"
#include "Util/SceneManager.h"
#include "Util/StringManager.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/MenuItem.h"
#include "engine/system/Application.h"
#include "engine/system/UrlOpener.h"
#include "engine/system/UserDefault.h"
#include "engine/ui/Slider.h"
#include "net/ServerApiCalls.h"
#include "startup/platform/PlatformSettings.h"
#include "startup/platform/ServerSession.h"
#include "startup/platform/SessionQIRO.h"
#include "ui/BaseUI.h"
#include "ui/MultiResolutionLayer.h"

namespace {

// Slots of the title form's frame. The menu form numbers its frame differently: there, slot 3
// holds the scroll and the close button sits in slot 4.
constexpr int kAccountPanelNode = 2;
constexpr int kCloseButtonNode = 3;
// Slots of the account panel, which both forms build through initAuth.
constexpr int kFacebookNode = 0;
constexpr int kTwitterNode = 1;
constexpr int kWebIdNode = 2;
// The menu form's frame, content and sound-panel slots.
constexpr int kMenuScrollNode = 3;
constexpr int kMenuCloseNode = 4;
constexpr int kContentPanelNode = 0;
constexpr int kContentStbNode = 1;
constexpr int kLoginIdText = 5;
constexpr int kBgmSlider = 0;
constexpr int kSoundSlider = 1;
constexpr int kBgmStepText = 3;
constexpr int kSoundStepText = 5;
// Slots of the sound panel; they start from 0 again because each BaseUI numbers its own nodes.
constexpr int kResetNode = 0;
constexpr int kBgmMuteNode = 1;
constexpr int kSoundMuteNode = 2;
// Turns a slider step into a volume factor: step 7 gives 0.7.
constexpr float kVolumePerStep = 0.1f;

// The result can be null, so callers test it before they touch the loading cover or refresh.
MultiResolutionLayer* currentScene() {
    SceneManager* scenes = SceneManager::getInstance();
    return scenes->getScene(scenes->currentSceneId);
}

// Entry i of a text list, "" past its end (a short asset row shows empty texts rather than failing).
std::string lineOf(const std::vector<std::string>& lines, size_t i) {
    return i < lines.size() ? lines[i] : std::string();
}

}  // namespace

ConfigPopLayer::~ConfigPopLayer() = default;

// Clears the opener's callbacks, so setSNSCallback has to be called after init. Nothing is visible
// until setConfigMode builds a form.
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
    // A form is built only once; a later call, even with another mode, leaves the existing one
    // alone.
    if (frame) return;
    if (mode != kTitleMode && mode != kMenuMode) {
        engine::log("-- ConfigPopLayer: mode %d is not built --", mode);
        return;
    }
    // Set before the form is built, because initAuth chooses its images and handlers by mode.
    configMode = mode;
    // Made before either form, since both of them put this button into their frame.
    closeButton = BaseUI::create();
    closeButton->setData(kCloseButtonScreen, 0);
    closeButton->setIsImageVisible(std::vector<bool>{false, false, false});
    closeButton->setIsTextVisible(std::vector<bool>{true, false, false});
    bindButton(closeButton, kButtonSound, [this] { closeConfig(); });
    if (mode == kMenuMode) {
        initNormalConfig();
        updateState();
        return;
    }

    StringManager* strings = StringManager::getInstance();
    const std::vector<std::string> titles = strings->getLocalTitle(kTitlePopupRow);
    const std::vector<std::string> texts = strings->getLocalPopupText(kTitlePopupRow);
    const std::vector<std::string> buttons = strings->getLocalButtonName(kTitlePopupRow);
    initTitleConfig();
    frame->setText(
        std::vector<std::string>{lineOf(titles, 0), lineOf(texts, 0), lineOf(texts, 1), lineOf(texts, 2)});
    // The panel takes the second title and the fourth text of the same row; the frame uses the
    // first title and the first three texts.
    accountPanel->setText(std::vector<std::string>{lineOf(titles, 1), lineOf(texts, 3), "", ""});
    closeButton->setText(0, lineOf(buttons, 2));
    updateState();
}

// Creates no sound panel and no stbButton, so code shared by both forms must check configMode
// before it touches those.
void ConfigPopLayer::initTitleConfig() {
    frame = BaseUI::create();
    frame->setData(kTitleFrameScreen, 0);
    playWindowOpen(frame, kFrameRow);
    addChild(frame, kFrameZ);
    // The states are set before initAuth, which picks the first face of each switch from them.
    webIdState = kNotLinked;
    facebookState = kLoggedOut;
    twitterState = kLoggedOut;
    stbState = kNotLinked;
    frame->setIsNodeVisible(std::vector<bool>{true, false, true, true});
    initAuth();
    frame->setNode(kAccountPanelNode, accountPanel);
    frame->setNode(kCloseButtonNode, closeButton);
}

void ConfigPopLayer::initNormalConfig() {
    frame = BaseUI::create();
    frame->setData(kMenuFrameScreen, 0);
    playWindowOpen(frame, kFrameRow);
    addChild(frame, kFrameZ);

    // The values resetAudio goes back to. They are separate from the stored steps read below, so a
    // reset does not depend on what the player saved.
    defaultVolumeBgm = kDefaultVolume;
    defaultVolumeSound = kDefaultVolume;
    engine::UserDefault* stored = engine::UserDefault::getInstance();
    // A stored step outside the slider's range (an edited or damaged store) is brought back into it.
    volumeBgm = std::clamp(stored->getIntegerForKey(kVolumeBgmKey, kDefaultVolume), 0, kMaxVolume);
    volumeSound = std::clamp(stored->getIntegerForKey(kVolumeSoundKey, kDefaultVolume), 0, kMaxVolume);
    isMuteBgm = stored->getBoolForKey(kMuteBgmKey, false);
    isMuteSound = stored->getBoolForKey(kMuteSoundKey, false);
    facebookState = kLoggedOut;
    twitterState = kLoggedOut;
    webIdState = SessionQIRO::getInstance()->loginIdLinked ? kLinked : kNotLinked;
    stbState = ServerSession::getInstance()->stbLinked ? kLinked : kNotLinked;

    // The check's answer refreshes whatever scene is current then; the scene's refresh calls updateAuth,
    // which lifts the cover. The registration ends with the popup.
    ServerSession* service = ServerSession::getInstance();
    service->chkLinkBnum(ServerApiCalls::getInstance()->getUserToken());
    linkCheckRegistration = service->linkCheckCallback.set([] {
        if (MultiResolutionLayer* scene = currentScene()) scene->refreshScene();
    });
    // Covers the scene while the link check is under way, so the states read above are not acted
    // on before the answer has refreshed them.
    if (MultiResolutionLayer* scene = currentScene()) scene->setIsLoading(true, 0);

    initAudio();
    // Shows slots 0, 2, 3 and 4 of the frame; the scroll and the close button are in 3 and 4.
    frame->setIsNodeVisible(std::vector<bool>{true, false, true, true, true, false, false, false});
    frame->setNode(kMenuCloseNode, closeButton);

    content = BaseUI::create();
    content->setData(kContentScreen, 0);
    // The scroll is given a menu, so the whole content is wrapped in a single item of its size.
    // The window is kViewHeight tall, and the scroll height is that of the content.
    engine::MenuItem* item = engine::MenuItem::create();
    item->setContentSize(engine::Size(kContentWidth, kContentHeight));
    item->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    item->addChild(content);
    CustomMenu* menu = CustomMenu::create();
    menu->addChild(item);
    menu->alignItemsVerticallyWithPadding(0.0f);
    CustomScrollNode* scroll = CustomScrollNode::create();
    scroll->initialize(engine::Vec2(0.0f, 0.0f), engine::Size(kContentWidth, kViewHeight));
    scroll->setScrollHeight(menu, 1, static_cast<int>(kContentHeight), 0);
    frame->setNode(kMenuScrollNode, scroll);

    content->setNode(kContentPanelNode, soundPanel);
    initAuth();
    content->setNode(kContentPanelNode, accountPanel);

    stbButton = BaseUI::create();
    stbButton->setData(kSwitchScreen, 0);
    stbButton->setText(0, kEnterText);
    stbButton->setIsTextVisible(std::vector<bool>{true, false});
    bindButton(stbButton, -1, [this] { pushStb(); });
    content->setNode(kContentStbNode, stbButton);

    content->setText(
        kLoginIdText,
        shownLoginId(engine::UserDefault::getInstance()->getStringForKey(SessionQIRO::kLoginIdKey)));
}

// Builds the sliders, the reset button and the mute switches. Their handlers hold pointers to this
// popup's own fields, so one loop body serves both music and effects. The stored values reach the
// widgets later, through updateState.
void ConfigPopLayer::initAudio() {
    soundPanel = BaseUI::create();
    soundPanel->setData(kSoundPanelScreen, 0);
    const std::pair<int, int*> sliders[] = {{kBgmSlider, &volumeBgm}, {kSoundSlider, &volumeSound}};
    for (const auto& [slider, volume] : sliders) {
        soundPanel->setSliderParam(slider, 0, kMaxVolume);
        // The volume pointer is captured under its own name because C++17 lambdas cannot capture a
        // structured binding directly.
        soundPanel->setSliderCallback(
            slider, [this, volume = volume](engine::Ref* sender, engine::ui::Slider::EventType type) {
                if (type != engine::ui::Slider::EventType::ON_PERCENTAGE_CHANGED) return;
                auto* moved = dynamic_cast<engine::ui::Slider*>(sender);
                if (moved == nullptr) return;
                *volume = moved->getPercent();
                updateState();
            });
    }

    resetButton = BaseUI::create();
    resetButton->setData(kResetButtonScreen, 0);
    resetButton->setIsImageVisible(0, false);
    bindButton(resetButton, kButtonSound, [this] { resetAudio(); });

    // Holds the addresses of the member pointers, so the loop fills bgmMuteSwitch and
    // soundMuteSwitch themselves, each paired with the flag it toggles.
    const std::pair<BaseUI**, bool*> switches[] = {{&bgmMuteSwitch, &isMuteBgm},
                                                   {&soundMuteSwitch, &isMuteSound}};
    for (const auto& [button, muted] : switches) {
        *button = BaseUI::create();
        (*button)->setData(kMuteSwitchScreen, 0);
        (*button)->setIsImageVisible(0, false);
        (*button)->setPartsCell(0, kSoundOnFace);
        bindButton(*button, kButtonSound, [this, muted = muted] {
            *muted = !*muted;
            updateState();
        });
    }
    soundPanel->setNode(kResetNode, resetButton);
    soundPanel->setNode(kBgmMuteNode, bgmMuteSwitch);
    soundPanel->setNode(kSoundMuteNode, soundMuteSwitch);
}

// Builds the account panel for either form. configMode and the three link states must be set
// beforehand, as they decide the handlers and the first faces.
void ConfigPopLayer::initAuth() {
    accountPanel = BaseUI::create();
    accountPanel->setData(kAccountPanelScreen, 0);
    if (configMode != kTitleMode) {
        accountPanel->setIsImageVisible(3, false);
        accountPanel->setIsImageVisible(4, false);
    }

    // The social switches go to the opener's callbacks; the title's show a state and take no input.
    const std::pair<BaseUI**, PopupCallback ConfigPopLayer::*> socials[] = {
        {&facebookSwitch, &ConfigPopLayer::facebookCallback},
        {&twitterSwitch, &ConfigPopLayer::twitterCallback}};
    for (const auto& [button, callback] : socials) {
        *button = BaseUI::create();
        (*button)->setData(kSwitchScreen, 0);
        (*button)->setIsTextVisible(std::vector<bool>{false, false});
        if (configMode == kTitleMode) {
            (*button)->setTouchCallback(0, nullptr, nullptr, nullptr, 0, -1);
        } else {
            // Captures which member to call, not its current value. The callback is looked up at
            // the press, so one set by setSNSCallback after the form was built is still used.
            bindButton(*button, -1, [this, callback = callback] {
                if (this->*callback) {
                    // Runs a copy, so the callback may replace or clear the member without
                    // destroying the function that is executing.
                    PopupCallback run = this->*callback;
                    run(this);
                }
            });
        }
    }

    webIdButton = BaseUI::create();
    webIdButton->setData(kSwitchScreen, 0);
    webIdButton->setText(0, kEnterText);
    webIdButton->setIsTextVisible(std::vector<bool>{true, false});
    bindButton(webIdButton, -1, [this] { pushWebId(); });

    accountPanel->setNode(kFacebookNode, facebookSwitch);
    accountPanel->setNode(kTwitterNode, twitterSwitch);
    accountPanel->setNode(kWebIdNode, webIdButton);
    // The faces of a switch lie next to each other from kFaceBase on, so the state value serves as
    // the offset.
    facebookSwitch->setPartsCell(0, kFaceBase + facebookState);
    twitterSwitch->setPartsCell(0, kFaceBase + twitterState);
    webIdButton->setPartsCell(0, kFaceBase + webIdState);
}

// Gives a button its three animations and runs the action in the last callback. A negative soundId
// makes the press silent. The action is copied into the callback, which outlives this call.
void ConfigPopLayer::bindButton(BaseUI* button, int soundId, const std::function<void()>& action) {
    button->setTouchCallback(
        0, [button](engine::Ref*) { button->setAnime(0, 1, 1); },
        [button](engine::Ref*) { button->setAnime(0, 2, 1); },
        [this, button, soundId, action](engine::Ref*) {
            // The action may close the popup or make its opener let go of it; this reference keeps
            // the object alive until the action has returned.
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

// Has to come after setConfigMode to have a lasting effect, since building either form sets the
// state back to logged out. The same goes for updateTwitter.
void ConfigPopLayer::updateFacebook(bool loggedIn) {
    facebookState = loggedIn ? kLoggedIn : kLoggedOut;
    updateState();
}

void ConfigPopLayer::updateTwitter(bool loggedIn) {
    twitterState = loggedIn ? kLoggedIn : kLoggedOut;
    updateState();
}

// Brings widgets in line with the state fields. It returns while no form is built, because the
// buttons used below do not exist yet.
void ConfigPopLayer::updateState() {
    if (!frame) return;
    // The title form has no sound widgets, so applyAudio would work on null pointers there.
    if (configMode != kTitleMode) applyAudio();
    const std::pair<BaseUI*, int> faces[] = {
        {facebookSwitch, facebookState}, {twitterSwitch, twitterState}, {webIdButton, webIdState}};
    for (const auto& [button, state] : faces) {
        button->setPartsCell(0, kFaceBase + state);
        button->setAnime(0, 0, 0);
    }
    // Once linked there is nothing left to enter, so the button changes its text and loses its
    // handlers.
    if (webIdState == kLinked) {
        webIdButton->setText(0, kEnteredText);
        webIdButton->setTouchCallback(0, nullptr, nullptr, nullptr, 0, -1);
    }
    if (configMode == kMenuMode) {
        stbButton->setPartsCell(0, kFaceBase + stbState);
        if (stbState == kLinked) {
            stbButton->setText(0, kEnteredText);
            stbButton->setTouchCallback(0, nullptr, nullptr, nullptr, 0, -1);
        }
    }
}

// Stores the settings, sets the volumes and redraws the sound panel in one go. It runs with each
// updateState of the menu form, so a slider move is saved at once, without a separate confirm
// step.
void ConfigPopLayer::applyAudio() {
    engine::UserDefault* stored = engine::UserDefault::getInstance();
    stored->setBoolForKey(kMuteBgmKey, isMuteBgm);
    stored->setBoolForKey(kMuteSoundKey, isMuteSound);
    stored->setIntegerForKey(kVolumeBgmKey, volumeBgm);
    stored->setIntegerForKey(kVolumeSoundKey, volumeSound);
    bgmMuteSwitch->setPartsCell(0, isMuteBgm ? kMutedFace : kSoundOnFace);
    // Muting sends 0 but leaves the step untouched: step 6 plays at 0.6, drops to 0 when muted and
    // returns to 0.6 afterwards. The slider is disabled meanwhile, but still shows 6.
    Kob_SoundManager::SetVolumeMusic(isMuteBgm ? 0.0f : static_cast<float>(volumeBgm) * kVolumePerStep);
    soundMuteSwitch->setPartsCell(0, isMuteSound ? kMutedFace : kSoundOnFace);
    Kob_SoundManager::SetVolumeSound(isMuteSound ? 0.0f : static_cast<float>(volumeSound) * kVolumePerStep);
    soundPanel->setSliderPercent(kBgmSlider, volumeBgm);
    soundPanel->setText(kBgmStepText, std::to_string(volumeBgm));
    soundPanel->setIsSliderEnable(kBgmSlider, !isMuteBgm);
    soundPanel->setSliderPercent(kSoundSlider, volumeSound);
    soundPanel->setText(kSoundStepText, std::to_string(volumeSound));
    soundPanel->setIsSliderEnable(kSoundSlider, !isMuteSound);
}

// Only changes the fields and switch animations; the closing updateState saves the defaults and
// makes them audible.
void ConfigPopLayer::resetAudio() {
    volumeBgm = defaultVolumeBgm;
    volumeSound = defaultVolumeSound;
    isMuteBgm = false;
    isMuteSound = false;
    bgmMuteSwitch->setAnime(0, 0, 0);
    soundMuteSwitch->setAnime(0, 0, 0);
    updateState();
}

// Reads both link states again and lifts the cover raised by initNormalConfig or pushWebId.
// updateState comes last so that it draws the new values.
void ConfigPopLayer::updateAuth() {
    webIdState = SessionQIRO::getInstance()->loginIdLinked ? kLinked : kNotLinked;
    stbState = ServerSession::getInstance()->stbLinked ? kLinked : kNotLinked;
    if (MultiResolutionLayer* scene = currentScene()) scene->setIsLoading(false, 0);
    updateState();
}

void ConfigPopLayer::pushStb() {
    SessionQIRO* account = SessionQIRO::getInstance();
    // The stored token is handed to the session before the connection starts, so the request does
    // not run with an older one.
    account->updateAuthToken(engine::UserDefault::getInstance()->getStringForKey(SessionQIRO::kTokenKey));
    account->startConnectRemote();
}

// Only the token is encoded, since a raw & or + would be read as part of the query syntax. Site
// and path are joined as they are, so the path constant must contain everything up to the value.
std::string ConfigPopLayer::memberRegistrationUrl(const std::string& token) {
    return PlatformSettings::getInstance().memberSiteUrl + kMemberRegistrationPath +
           ServerSession::encodeQueryValue(token);
}

void ConfigPopLayer::showWebIdWebView() {
    // The address carries the account token: it goes to the browser and never to the log.
    const std::string url = memberRegistrationUrl(ServerApiCalls::getInstance()->getUserToken());
    // The application opens the page if there is one; otherwise UrlOpener is used directly.
    if (engine::Application* app = engine::Application::getInstance()) {
        app->openURL(url);
    } else {
        engine::UrlOpener::getInstance()->openURL(url);
    }
}

// Shows the part before kAutoIdMark: with the mark at index 6, the first six characters remain; at
// index 0, the text is empty. An id without the mark is shown whole.
std::string ConfigPopLayer::shownLoginId(const std::string& loginId) {
    const size_t mark = loginId.find(SessionQIRO::kAutoIdMark);
    return mark == std::string::npos ? loginId : loginId.substr(0, mark);
}

// In the title form an unlinked account starts the login under a loading cover and then tells the
// opener; in the menu form it opens the registration page. A linked one only gets its faces
// redrawn.
void ConfigPopLayer::pushWebId() {
    if (webIdState == kNotLinked && configMode == kTitleMode) {
        if (MultiResolutionLayer* scene = currentScene()) scene->setIsLoading(true, 0);
        SessionQIRO::getInstance()->startLoginIdAuth();
        if (webIdCallback) {
            PopupCallback callback = webIdCallback;
            callback(this);
        }
    } else if (webIdState == kNotLinked) {
        showWebIdWebView();
    }
    // Still valid after the callback has let go of the popup, because bindButton holds a reference
    // for the whole press.
    updateState();
}

void ConfigPopLayer::closeConfig() {
    // Repeated presses during the closing animation are ignored, so it is started only once.
    if (isClosing || !frame) return;
    isClosing = true;
    playWindowClose(frame, kFrameRow, kCloseRetrySeconds);
}
