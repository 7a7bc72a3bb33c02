#pragma once
// The debug menu, scene id 35: sixteen labelled buttons, two to a row, each a developer's shortcut (a
// screenshot share, an advertisement, dropping the account token, money, all stages open, the world's
// debug flag, capsules on every floor, the frame-rate display). It grants money and deletes the account
// record, so its buttons exist only while the stored setting "debugMenu" is on (off unless a developer
// sets it): without it the scene shows its headline and nothing else, and no action runs. Its commands
// are sent without waiting; the next screen that polls applies their replies. Made only by createScene
// and owned by its engine scene; main thread only.
#include <string>
#include <vector>

#include "ui/WorldSceneLayer.h"

namespace engine {
class Scene;
}
class CustomScrollNode;

class DebugModeScene : public WorldSceneLayer {
public:
    static constexpr int kSceneId = 35;
    static constexpr const char* kDebugSetting = "debugMenu";
    static constexpr int kFooterTab = 0;
    static constexpr int kFrameScreen = 102;
    static constexpr int kHolderScreen = 103;
    static constexpr int kButtonScreen = 101;
    static constexpr int kFrameRow = 2;
    static constexpr int kFrameZ = -600;
    static constexpr int kButtonCount = 16;
    static constexpr int kColumns = 2;
    static constexpr float kCellWidth = 344.0f;
    static constexpr float kCellHeight = 120.0f;
    static constexpr float kCellGap = 10.0f;
    static constexpr float kRowY = 60.0f;
    static constexpr float kViewWidth = 750.0f;
    static constexpr float kViewHeight = 936.0f;
    static constexpr int kIconRow = 108;
    static constexpr int kLoadingFrames = 10;
    static constexpr int kButtonSound = 56;
    static constexpr int kMoney = 1000000;
    static constexpr int kLastStage = 10;
    static constexpr int kCapsuleCount = 10;
    static constexpr int kCapsuleKinds = 5;
    static constexpr int kOpeningScene = 3;
    static constexpr const char* kAdvertisement = "gameover";

    // Debug ids, one per button in grid order.
    enum DebugId {
        kScreenshot = 0,
        kAdvert = 1,
        kDropToken = 4,
        kAddMoney = 5,
        kOpenStages = 6,
        kWorldDebug = 7,
        kCapsules = 8,
        kFrameRate = 10,
    };

    static bool isEnabled();
    static engine::Scene* createScene();
    ~DebugModeScene() override;
    bool init() override;
    void update(float dt) override;
    std::string getDescription() const override { return "DebugModeScene"; }

    void refreshList();
    // Runs the action of the button at _touchIndex.
    void touchMenuButton();

    static const char* label(int debugId);
    const std::vector<BaseUI*>& getButtons() const { return _debugButtonList; }
    BaseUI* getFrame() const { return _frameUi; }
    CustomScrollNode* getListScroll() const { return _listScroll; }
    int getTouchIndex() const { return _touchIndex; }

private:
    BaseUI* _frameUi = nullptr;
    CustomScrollNode* _listScroll = nullptr;
    std::vector<int> _debugIdList;
    std::vector<BaseUI*> _debugButtonList;
    int _touchIndex = 0;
};
