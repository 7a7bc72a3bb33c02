#pragma once
// The friend request: a request page with the other user's card and the player's friend count, and a
// result page naming the user once the owner's request has been answered. It sends nothing itself; the
// owner gives it a cancel and a close callback, assigns _requestCallback, sends the request and calls
// showResult. It swallows every touch. Owned by the node it is added to; main thread only.
#include <functional>
#include <string>

#include "ui/ModalLayer.h"

class BaseUI;

class FriendRequestLayer : public ModalLayer {
public:
    using PopCallback = std::function<void(FriendRequestLayer* popup)>;

    static constexpr int kFrameScreen = 46;
    static constexpr int kButtonScreen = 8;
    static constexpr int kCardScreen = 40;
    static constexpr int kWindowRow = 2;
    static constexpr int kBackGroundZ = -1160;
    static constexpr int kOpenFrame = 13;
    static constexpr int kSearchRow = 36;
    static constexpr int kSupportRow = 8;
    static constexpr int kResultRow = 38;
    static constexpr int kCellOffset = 9;
    static constexpr int kOutlineWidth = 3;
    static constexpr int kNoAnimalIcon = 104;
    static constexpr int kButtonSound = 56;
    static constexpr float kCardY = -166.0f;
    static constexpr float kCloseRetrySeconds = 0.25f;
    static constexpr const char* kCloseLabel = "とじる";
    enum Button { CANCEL = 0, REQUEST = 1 };

    FriendRequestLayer() = default;
    ~FriendRequestLayer() override;
    bool init() override;
    std::string getDescription() const override { return "FriendRequestLayer"; }

    // Mode 0: the support friend of a run (selectedUserInfo); any other mode: the user found by the
    // search ("search_user_info"). Leaves the popup modal, transparent and inactive.
    void setData(int mode, const PopCallback& cancelCallback, const PopCallback& closeCallback);
    void showResult();
    // The frame plays its closing part; the popup removes itself at its end.
    void closeRequest();

    bool isResultPage() const { return resultPage; }
    BaseUI* getFrame() const { return frame; }
    BaseUI* getCancelButton() const { return cancelButton; }
    BaseUI* getRequestButton() const { return requestButton; }
    BaseUI* getCloseButton() const { return closeButton; }
    BaseUI* getUserCard() const { return userCard; }

    PopCallback _requestCallback;

private:
    BaseUI* buildButton(const std::string& name, int node);
    void bindButton(BaseUI* button, int index, bool keepsIndex, const PopCallback* action);

    BaseUI* frame = nullptr;
    BaseUI* cancelButton = nullptr;
    BaseUI* requestButton = nullptr;
    BaseUI* closeButton = nullptr;
    BaseUI* userCard = nullptr;
    PopCallback _cancelCallback;
    PopCallback _closeCallback;
    bool isTouch = false;
    int touchIndex = 0;
    bool resultPage = false;
    bool isFinished = false;
    bool isClosing = false;
};
