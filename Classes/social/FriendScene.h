#pragma once
// The friends hub (scene 18): a column of five buttons leading to the three friend lists and to the user
// search, from whose found card it opens the friend request. It asks for the friend lists when it opens
// and applies the reply of the command it sent last (lists, search or request) once the frame has opened;
// replies it did not ask for (the search box's word checks) are merged and otherwise left alone. Owned by
// its scene on the scene manager's stack; main thread only.
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "ui/WorldSceneLayer.h"

class FirstActionLayer;
class FriendRequestLayer;
class SearchPopLayer;

class FriendScene : public WorldSceneLayer {
public:
    static constexpr int kFooterTab = 5;
    static constexpr int kTitleRow = 14;
    static constexpr int kCommandButtonRow = 4;
    static constexpr int kFrameScreen = 141;
    static constexpr int kHolderScreen = 142;
    static constexpr int kButtonScreen = 27;
    static constexpr int kFrameRow = 3;
    static constexpr int kFrameZ = -600;
    static constexpr int kPopUpZ = -100;
    static constexpr int kButtonCount = 5;
    static constexpr int kLockedButton = 1;
    static constexpr int kSearchButton = kButtonCount - 1;
    static constexpr int kFriendListScene = 32;
    static constexpr int kGuide = 12;
    static constexpr int kButtonSound = 56;
    static constexpr float kRowWidth = 750.0f;
    static constexpr int kRowHeight = 108;
    static constexpr float kViewHeight = 648.0f;
    enum ApiMode { FRIEND_LIST = 0, SEARCH = 1, REQUEST = 2 };

    static engine::Scene* createScene();
    FriendScene() = default;
    ~FriendScene() override;
    bool init() override;
    std::string getDescription() const override { return "FriendScene"; }

    void showSearch();
    void showRequest();
    void showFirstAction(int guide);
    // Opens the friend list; no widget is bound to it.
    void onTouchItem(engine::Ref* sender);
    void update(float dt) override;

    int getApiMode() const { return apiMode; }
    bool getIsReady() const { return isReady; }
    BaseUI* getFrame() const { return frame; }
    const std::vector<BaseUI*>& getMenuButtons() const { return menuButtonList; }
    SearchPopLayer* getSearchPopUp() const { return searchPopUp.get(); }
    FriendRequestLayer* getRequestPopUp() const { return requestPopUp.get(); }
    FirstActionLayer* getFirstActionLayer() const { return firstActionLayer.get(); }

private:
    void buildButtonList();
    void onPress(int i);
    void onCancel(int i);
    void onTap(int i);
    void onReady();
    // Marks the command of the current mode as the one whose reply is awaited.
    void await();

    BaseUI* frame = nullptr;
    std::vector<BaseUI*> menuButtonList;
    int apiMode = FRIEND_LIST;
    // A command of the current mode was sent and its reply not yet applied.
    bool isAwaiting = false;
    int failuresAtSend = 0;
    int touchIndex = 0;
    bool isTouch = false;
    bool isReady = false;
    engine::RefPtr<SearchPopLayer> searchPopUp;
    engine::RefPtr<FriendRequestLayer> requestPopUp;
    engine::RefPtr<FirstActionLayer> firstActionLayer;
};
