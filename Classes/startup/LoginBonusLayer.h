#pragma once
// The login bonus popup of the world map: a window with a title, a message and a row of reward icons,
// a close button whose action the opener gives, and a navigator who speaks four lines. Modes: 0 today's
// bonus, 1 the continued-login bonus (its first line carries the day count of the reply), 2 the next
// bonus. The opener makes it with engine::createAutoreleased<LoginBonusLayer>(), calls setMode once and
// adds it to a layer, which owns it; it removes itself once its closing animation has ended and never
// closes by itself. Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "ui/ModalLayer.h"

class BaseUI;
class CustomScrollNode;

class LoginBonusLayer : public ModalLayer {
public:
    using PopupCallback = std::function<void(LoginBonusLayer* popup)>;

    static constexpr int kWindowScreen = 95;
    static constexpr int kCloseButtonScreen = 8;
    static constexpr int kNavigatorScreen = 50;
    static constexpr int kIconScreen = 22;
    static constexpr int kWindowRow = 2;
    static constexpr int kModeCount = 3;
    static constexpr int kContinuedMode = 1;
    // popup_text row and navigator row of mode m: kPopupTextRow + m and m + 1.
    static constexpr int kPopupTextRow = 45;
    static constexpr int kButtonSound = 56;
    static constexpr float kNaviLoopDelaySeconds = 1.0f;
    static constexpr float kIconScale = 0.94f;
    static constexpr float kIconWidth = 116.0f;
    static constexpr float kIconHeight = 126.0f;
    static constexpr float kRowY = 63.0f;
    static constexpr float kViewWidth = 476.0f;
    static constexpr float kViewHeight = 128.0f;
    static constexpr const char* kCloseText = "とじる";
    static constexpr const char* kNaviTitle = "ログインボーナス";

    LoginBonusLayer() = default;
    ~LoginBonusLayer() override;
    bool init() override;
    std::string getDescription() const override { return "LoginBonusLayer"; }
    void update(float dt) override;

    // Fills and opens the popup. The texts are not read; the button action runs on a tap of the close
    // button. A mode outside 0 to 2 is logged and shown as mode 0.
    void setMode(int mode, const std::string& message, const std::vector<int>& rewardIds,
                 const std::vector<std::string>& texts, const PopupCallback& buttonAction);
    // Runs with the popup once its closing animation has ended, before it removes itself.
    void setCloseCallback(const PopupCallback& callback);
    // The window plays its closing part on, the navigator leaves, the close sound plays.
    void closePopUp();
    // The reward row, one icon per reward id, rebuilt.
    void refreshList();

    BaseUI* getWindow() const { return window; }
    BaseUI* getCloseButton() const { return closeButton; }
    BaseUI* getNavigator() const { return navigator; }
    CustomScrollNode* getRewardList() const { return rewardList; }
    const std::vector<BaseUI*>& getRewardIcons() const { return rewardIcons; }
    int getMode() const { return mode; }
    const std::vector<int>& getRewardIds() const { return rewardIds; }

private:
    void playNavigator(int naviAnime);

    BaseUI* window = nullptr;
    BaseUI* closeButton = nullptr;
    BaseUI* navigator = nullptr;
    // Held by window's node 0 while shown.
    CustomScrollNode* rewardList = nullptr;
    std::vector<BaseUI*> rewardIcons;
    std::vector<int> rewardIds;
    PopupCallback buttonAction;
    int mode = 0;
    bool isButtonHeld = false;
};
