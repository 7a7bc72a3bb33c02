#pragma once
// The profile (scene 34): the player's and the guardian's names, level, experience with its gauge, the
// favourite animal with its magic and mana, the collection counts and the diamonds held, all read from the
// player record when it opens. Its buttons rename the player or the guardian through the name popup, open
// the purchase history and the encyclopedia's animal list. It merges every reply that arrives while it is
// shown and hands the open name popup its check answers. Owned by its scene on the scene manager's stack;
// main thread only.
#include <array>
#include <string>

#include "engine/base/RefPtr.h"
#include "ui/WorldSceneLayer.h"

class InputProfileLayer;

class UserInfoScene : public WorldSceneLayer {
public:
    static constexpr int kFooterTab = 6;
    static constexpr int kTitleRow = 27;
    static constexpr int kFrameScreen = 108;
    static constexpr int kPanelScreen = 109;
    static constexpr int kGaugeScreen = 44;
    static constexpr int kEditButtonScreen = 19;
    static constexpr int kHistoryButtonScreen = 8;
    static constexpr int kFrameRow = 2;
    static constexpr int kFrameZ = -600;
    static constexpr int kPopupRow = 3;
    static constexpr int kNoFavouriteIcon = 140;
    static constexpr int kHistoryScene = 33;
    static constexpr int kLibraryListScene = 27;
    static constexpr int kButtonSound = 56;
    static constexpr const char* kHistoryLabel = "購入履歴";

    static engine::Scene* createScene();
    UserInfoScene() = default;
    ~UserInfoScene() override;
    bool init() override;
    std::string getDescription() const override { return "UserInfoScene"; }

    // The two names, read again from the player record.
    void refreshScene() override;
    // 0 renames the player, 1 the guardian.
    void showEditName(int index);
    void update(float dt) override;

    BaseUI* getFrame() const { return frame; }
    BaseUI* getPanel() const { return panel; }
    BaseUI* getGauge() const { return gauge; }
    BaseUI* getEditButton(int index) const { return editButtons[static_cast<size_t>(index)]; }
    BaseUI* getHistoryButton() const { return historyButton; }
    // The name popup last opened (it may have closed since).
    InputProfileLayer* getNamePopUp() const { return namePopUp.get(); }

private:
    void buildPanelTexts();
    void bindButton(BaseUI* button, bool animated, void (UserInfoScene::*tap)(BaseUI*, int), int index);
    void onEditTap(BaseUI* button, int index);
    void onHistoryTap(BaseUI* button, int index);
    void onLibraryTap(BaseUI* button, int index);
    void rename(int index);

    BaseUI* frame = nullptr;
    BaseUI* panel = nullptr;
    BaseUI* gauge = nullptr;
    std::array<BaseUI*, 2> editButtons{};
    BaseUI* historyButton = nullptr;
    engine::RefPtr<InputProfileLayer> namePopUp;
    std::array<std::string, 2> popupTitles;
    bool isTouch = false;
};
