#pragma once
// The screen between the floor list and the run: it loads the support candidates, the guardian units and
// the items from the game server, then shows the three guardian units (paged by two arrows), the chosen
// friend support, the boost slots, the life value with its paid upgrade and the depart button. Depart
// checks the floor's stamina (a shortfall opens the recovery popup), starts the quest on the server and,
// once the server has accepted it, stops the music, spends the chosen boosts one by one (a refused one
// does not boost the run) and replaces the scene stack with the dungeon loading scene. A refused start
// leaves the player here, music playing, with the error watch's alert. The owner (the world
// map, or the bingo event's setting scene) creates it, calls init, fills the headline callbacks and adds
// it as a child, which owns it. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "data/LifeUpgrade.h"
#include "data/itemParamPlayer.h"
#include "engine/base/RefPtr.h"
#include "ui/WorldSceneLayer.h"

class CustomScrollNode;
class PopUpLayer;
class SupportSelectLayer;

class DungeonSettingLayer : public WorldSceneLayer {
public:
    static constexpr int kFrameScreen = 36;
    static constexpr int kPanelScreen = 37;
    static constexpr int kDepartScreen = 116;
    static constexpr int kLifeUpScreen = 21;
    static constexpr int kUnitScreen = 38;
    static constexpr int kArrowScreen = 41;
    static constexpr int kNavigatorScreen = 50;
    static constexpr int kFrameRow = 2;
    static constexpr int kFrameCheckFrame = 13;
    static constexpr int kFrameZ = -300;
    static constexpr int kUnitZ = -400;
    static constexpr int kHeadLineRow = 2;
    static constexpr int kSupportCandidates = 10;
    static constexpr int kButtonSound = 56;
    static constexpr int kDepartSound = 57;
    static constexpr int kLoadingScene = 23;
    static constexpr float kLoadingFadeSeconds = 0.5f;
    static constexpr float kPageSeconds = 0.5f;
    static constexpr int kUnitCount = 3;
    static constexpr float kUnitWidth = 612.0f;
    static constexpr float kUnitHeight = 192.0f;
    // Support needs three cleared floors of stage index 1.
    static constexpr int kSupportStage = 1;
    static constexpr int kSupportFloors = 3;
    static constexpr const char* kSupportLockText = "第1地区をクリアしたら";
    static constexpr const char* kDepartText = "出発する！";
    // Boosts and life upgrade.
    static constexpr int kBoostItemType = 7;
    static constexpr int kBoostGroups = 5;
    static constexpr int kLifeGroup = 0;
    static constexpr int kArmorItemType = 11;
    static constexpr int kLifeUpPrice = LifeUpgrade::kPrice;
    static constexpr int kLifeUpStoneUse = LifeUpgrade::kUseType;
    static constexpr int kLifeUpShopMode = 2;
    static constexpr int kLifeUpIcon = 4;
    // Frame widgets (screen 36): nodes.
    static constexpr int kFrameBackGroundNode = 0;
    static constexpr int kFramePanelNode = 2;
    static constexpr int kFrameBackArrowNode = 3;
    static constexpr int kFrameForwardArrowNode = 4;
    static constexpr int kFrameUnitNode = 5;
    // Panel widgets (screen 37).
    static constexpr int kSupportButton = 0;
    static constexpr int kLifeUpButton = 1;
    static constexpr int kFirstBoostButton = 2;
    static constexpr int kLifeText = 8;
    static constexpr int kSupportLockTextIndex = 14;
    static constexpr int kNoSupportText = 6;
    static constexpr int kNoSupportImage = 0;
    static constexpr int kFirstBoostImage = 4;
    static constexpr int kLifeUpNode = 0;
    static constexpr int kDepartNode = 1;
    static constexpr int kSupportLockNode = 2;

    DungeonSettingLayer();
    ~DungeonSettingLayer() override;
    std::string getDescription() const override { return "DungeonSettingLayer"; }

    using WorldSceneLayer::init;
    // Shows the loading cover, sends the three set-up commands and resets the unit and support choice.
    bool init() override;
    // The scene base's duties, then the set-up poll and the departure.
    void update(float dt) override;

    void showDungeonSetting();
    // Builds the content, once, when the frame's opening has reached its hold.
    void refreshFrame();
    void refreshUnit();
    // The sender's tag: 0 back, 1 forward.
    void pushArrow(engine::Ref* sender);
    void showSupportSelect();
    void refreshSupport();

    // --- Boost items and life upgrade ---------------------------------------------------------------
    void refreshBoost();
    void updateBoostItem(int slot);
    // The slot's next held item, or none after the last.
    void selectBoostItem(int slot);
    // Lines up the chosen boosts for spending on departure; each goes into the player record once the
    // server has accepted its use.
    void useBoostItems();
    void refreshLife();
    void showLifeAdd();

    // --- What tests read -----------------------------------------------------------------------------
    BaseUI* getFrame() const { return settingFrame; }
    BaseUI* getPanel() const { return settingPanel; }
    BaseUI* getDepartButton() const { return departButton; }
    BaseUI* getLifeUpButton() const { return lifeUpButton; }
    const std::vector<BaseUI*>& getArrows() const { return arrows; }
    const std::vector<BaseUI*>& getUnitCards() const { return unitCards; }
    CustomScrollNode* getUnitScroller() const { return unitScroller; }
    SupportSelectLayer* getSupportChooser() const { return supportChooser.get(); }
    PopUpLayer* getLifeUpPopup() const { return lifeUpPopup.get(); }
    BaseUI* getLifeUpNavigator() const { return lifeUpNavigator; }
    int getBoostSlotCount() const { return boostSlotCount; }
    const std::vector<int32_t>& getBoostSelections() const { return boostSelections; }
    const std::vector<int32_t>& getBoostSlotKinds() const { return boostSlotKinds; }
    const std::vector<std::vector<itemParamPlayer>>& getBoostSlotItems() const { return boostSlotItems; }
    bool getIsSettingShown() const { return isSettingShown; }
    int getContentBuilds() const { return contentBuilds; }
    bool isLifeUpgradeUnderWay() const { return lifeUpgrade.isUnderWay(); }

private:
    // Where the departure stands: the quest is sent once the client is idle, so its outcome is its own.
    enum class Departure { None, WaitingToSend, WaitingForStart, SpendingBoosts, Departed };
    struct BoostUse {
        int slot;
        int itemId;
    };

    void pollSetup();
    void bindDepartButton();
    void onDepart();
    void sendStartQuest();
    void checkStartQuest();
    void depart();
    void spendBoostItems();
    void leaveForRun();
    void pollLifeUpgrade();
    static int heldCount(int itemId);
    bool isAlertUp() const;

    BaseUI* settingFrame = nullptr;
    BaseUI* settingPanel = nullptr;
    BaseUI* departButton = nullptr;
    BaseUI* lifeUpButton = nullptr;
    CustomScrollNode* unitScroller = nullptr;
    int32_t boostSlotCount = 0;
    std::vector<int32_t> boostSelections;
    std::vector<int32_t> boostSlotKinds;
    std::vector<std::vector<itemParamPlayer>> boostSlotItems;
    std::vector<std::vector<std::string>> boostSlotIcons;
    bool isSettingShown = false;
    bool isDepartPressed = false;
    engine::RefPtr<SupportSelectLayer> supportChooser;
    engine::RefPtr<PopUpLayer> lifeUpPopup;
    BaseUI* lifeUpNavigator = nullptr;
    std::vector<BaseUI*> arrows;
    std::vector<BaseUI*> unitCards;
    int contentBuilds = 0;
    Departure departure = Departure::None;
    uint32_t failuresBeforeStart = 0;
    std::vector<BoostUse> boostsToSpend;
    // Where the first boost of boostsToSpend stands: its use out, or the items read back after the use
    // failed.
    enum class BoostStep { None, Used, Checking };
    BoostStep boostStep = BoostStep::None;
    int boostHeldBefore = 0;
    uint32_t failuresBeforeBoost = 0;
    LifeUpgrade lifeUpgrade;
};
