#pragma once
// The settings popup. Only its title-screen form (mode 2) is here: the account panel with the Facebook
// and Twitter switches, which show the sessions' states and take no input, and the login-id button, which
// starts a login-id login with the account SDK and hands it to the opener's callback. Its frame animation
// alone opens and closes it; it has no background and claims no touches of its own. The opener makes it
// with engine::createAutoreleased<ConfigPopLayer>(), calls setConfigMode once and adds it to a layer,
// which owns it; it removes itself once its closing animation has ended. Main thread only.
#include <functional>
#include <string>

#include "ui/ModalLayer.h"

class BaseUI;

class ConfigPopLayer : public ModalLayer {
public:
    using PopupCallback = std::function<void(ConfigPopLayer* popup)>;

    static constexpr int kTitleMode = 2;
    static constexpr int kTitleFrameScreen = 120;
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
    // the title's is logged and builds nothing.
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

    int getConfigMode() const { return configMode; }
    int getFacebookState() const { return facebookState; }
    int getTwitterState() const { return twitterState; }
    int getWebIdState() const { return webIdState; }
    BaseUI* getFrame() const { return frame; }
    BaseUI* getAccountPanel() const { return accountPanel; }
    BaseUI* getCloseButton() const { return closeButton; }
    BaseUI* getFacebookSwitch() const { return facebookSwitch; }
    BaseUI* getTwitterSwitch() const { return twitterSwitch; }
    BaseUI* getWebIdButton() const { return webIdButton; }

private:
    void initTitleConfig();
    void initAuth();
    void updateState();
    // Binds the press, cancel and release animations of a button of screen 8 or 86 and, on release,
    // the sound (when not -1) and the action.
    void bindButton(BaseUI* button, int soundId, const std::function<void()>& action);

    int configMode = -1;
    int facebookState = kLoggedOut;
    int twitterState = kLoggedOut;
    int webIdState = kNotLinked;
    int stbState = kNotLinked;
    BaseUI* frame = nullptr;
    BaseUI* accountPanel = nullptr;
    BaseUI* closeButton = nullptr;
    BaseUI* facebookSwitch = nullptr;
    BaseUI* twitterSwitch = nullptr;
    BaseUI* webIdButton = nullptr;
    PopupCallback facebookCallback;
    PopupCallback twitterCallback;
    PopupCallback webIdCallback;
};
