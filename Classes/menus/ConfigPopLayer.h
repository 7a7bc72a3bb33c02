#pragma once
// The settings popup in two forms. The menu's (mode 0): music and sound-effect volumes with mute switches
// and a reset, kept in the stored settings and applied to the sound manager at every redraw; the Facebook
// and Twitter switches, whose taps go to the opener's callbacks; the member-id button, which opens the
// member-registration page in the browser; the set-top-box link button; and the login id. Opening it
// starts the set-top-box link check under the scene's cover, and the scene's refresh then calls
// updateAuth. The title's (mode 2): the account panel with inert social switches and the login-id
// button, which starts a login-id login with the account SDK and hands it to the opener's callback. Its
// frame animation alone opens and closes it; it has no background and claims no touches of its own. The
// opener makes it with engine::createAutoreleased<ConfigPopLayer>(), calls setConfigMode once and adds it
// to a layer, which owns it; it removes itself once its closing animation has ended. Main thread only.
#include <functional>
#include <string>

#include "startup/platform/CallbackSlot.h"
#include "ui/ModalLayer.h"

class BaseUI;

class ConfigPopLayer : public ModalLayer {
public:
    using PopupCallback = std::function<void(ConfigPopLayer* popup)>;

    static constexpr int kMenuMode = 0;
    static constexpr int kTitleMode = 2;
    static constexpr int kTitleFrameScreen = 120;
    static constexpr int kMenuFrameScreen = 82;
    static constexpr int kSoundPanelScreen = 83;
    static constexpr int kResetButtonScreen = 85;
    static constexpr int kMuteSwitchScreen = 32;
    static constexpr int kContentScreen = 117;
    static constexpr float kContentWidth = 612.0f;
    static constexpr float kContentHeight = 1044.0f;
    static constexpr float kViewHeight = 708.0f;
    static constexpr int kDefaultVolume = 5;
    static constexpr int kMaxVolume = 10;
    // Mute switch faces.
    static constexpr int kSoundOnFace = 25;
    static constexpr int kMutedFace = 26;
    static constexpr const char* kVolumeBgmKey = "volumeBgm";
    static constexpr const char* kVolumeSoundKey = "volumeSound";
    static constexpr const char* kMuteBgmKey = "isMuteBgm";
    static constexpr const char* kMuteSoundKey = "isMuteSound";
    static constexpr const char* kMemberRegistrationPath =
        "/member/regist/account_show_ap?gid=game&appid=game_tarvessa&os=a&no=";
    static constexpr int kAccountPanelScreen = 84;
    static constexpr int kSwitchScreen = 86;
    static constexpr int kCloseButtonScreen = 8;
    static constexpr int kFrameRow = 3;
    static constexpr int kFrameZ = -600;
    static constexpr int kTitlePopupRow = 3;
    static constexpr int kButtonSound = 56;
    static constexpr float kCloseRetrySeconds = 0.5f;
    // Switch faces are cell 43 + state.
    static constexpr int kFaceBase = 43;
    // Social states: 0 logged in, 1 not.
    static constexpr int kLoggedIn = 0;
    static constexpr int kLoggedOut = 1;
    // Link states: 2 not linked, 3 linked.
    static constexpr int kNotLinked = 2;
    static constexpr int kLinked = 3;
    static constexpr const char* kEnterText = "入力する";
    static constexpr const char* kEnteredText = "入力済み";

    ConfigPopLayer() = default;
    ~ConfigPopLayer() override;
    bool init() override;
    std::string getDescription() const override { return "ConfigPopLayer"; }

    // Builds the popup in that mode and starts its opening; once, right after creation. A mode other than
    // the menu's and the title's is logged and builds nothing.
    void setConfigMode(int mode);
    void setSNSCallback(const PopupCallback& facebook, const PopupCallback& twitter,
                        const PopupCallback& webId);
    // The sessions' logged-in flags shown on the switches.
    void updateFacebook(bool loggedIn);
    void updateTwitter(bool loggedIn);
    // The closing part of the frame plays on; the base's closeCallback (assigned by the opener) runs at
    // its end and the popup removes itself.
    void closeConfig();
    // While the login id is not linked: the plain loading cover on the current scene, a login-id login,
    // then the login-id callback.
    void pushWebId();
    // Re-reads the member-id and set-top-box links, lifts the current scene's cover and redraws.
    void updateAuth();
    // Steps 5 and 5, both unmuted; stored and applied by the redraw.
    void resetAudio();
    // Hands the stored token to the account SDK and asks for the set-top-box connection; the link shows
    // only after a later check.
    void pushStb();
    // The member-registration page in the device's browser, the account token percent-encoded.
    void showWebIdWebView();
    // That page's address for a token: the operator's member site, the path and the encoded token.
    static std::string memberRegistrationUrl(const std::string& token);
    // The stored login id without its "@@AUTOID" mark and whatever follows it.
    static std::string shownLoginId(const std::string& loginId);

    int getConfigMode() const { return configMode; }
    int getFacebookState() const { return facebookState; }
    int getTwitterState() const { return twitterState; }
    int getWebIdState() const { return webIdState; }
    int getStbState() const { return stbState; }
    int getVolumeBgm() const { return volumeBgm; }
    int getVolumeSound() const { return volumeSound; }
    bool getIsMuteBgm() const { return isMuteBgm; }
    bool getIsMuteSound() const { return isMuteSound; }
    BaseUI* getContent() const { return content; }
    BaseUI* getSoundPanel() const { return soundPanel; }
    BaseUI* getResetButton() const { return resetButton; }
    BaseUI* getBgmMuteSwitch() const { return bgmMuteSwitch; }
    BaseUI* getSoundMuteSwitch() const { return soundMuteSwitch; }
    BaseUI* getStbButton() const { return stbButton; }
    BaseUI* getFrame() const { return frame; }
    BaseUI* getAccountPanel() const { return accountPanel; }
    BaseUI* getCloseButton() const { return closeButton; }
    BaseUI* getFacebookSwitch() const { return facebookSwitch; }
    BaseUI* getTwitterSwitch() const { return twitterSwitch; }
    BaseUI* getWebIdButton() const { return webIdButton; }

private:
    void initTitleConfig();
    void initNormalConfig();
    void initAudio();
    void initAuth();
    void applyAudio();
    void updateState();
    // Binds the press, cancel and release animations of a button of screen 8 or 86 and, on release,
    // the sound (when not -1) and the action.
    void bindButton(BaseUI* button, int soundId, const std::function<void()>& action);

    bool isMuteBgm = false;
    bool isMuteSound = false;
    int configMode = -1;
    int volumeBgm = kDefaultVolume;
    int volumeSound = kDefaultVolume;
    int facebookState = kLoggedOut;
    int twitterState = kLoggedOut;
    int webIdState = kNotLinked;
    int stbState = kNotLinked;
    int defaultVolumeBgm = kDefaultVolume;
    int defaultVolumeSound = kDefaultVolume;
    BaseUI* frame = nullptr;
    BaseUI* soundPanel = nullptr;
    BaseUI* content = nullptr;
    BaseUI* resetButton = nullptr;
    BaseUI* soundMuteSwitch = nullptr;
    BaseUI* bgmMuteSwitch = nullptr;
    BaseUI* stbButton = nullptr;
    BaseUI* accountPanel = nullptr;
    BaseUI* closeButton = nullptr;
    BaseUI* facebookSwitch = nullptr;
    BaseUI* twitterSwitch = nullptr;
    BaseUI* webIdButton = nullptr;
    PopupCallback facebookCallback;
    PopupCallback twitterCallback;
    PopupCallback webIdCallback;
    // The set-top-box link check's answer; ends with the popup.
    CallbackSlot<void()>::Registration linkCheckRegistration;
};
