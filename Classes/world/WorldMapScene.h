#pragma once
// The world map, scene id 5: a world-scene layer with one world container in which the ground ring, the
// sky, the world's parts, the avatar and the guardian are drawn and driven each frame in a fixed order.
// It owns the touch scrolling, the guardian ride and big-jump state machine, the tower-building show of a
// freshly cleared town, the town-name banner, the refresh after other screens changed the player's data,
// the fixed popup queue, the harvest and advertisement offers, the town and guardian command popups and
// the world icon bar. In visit mode (a friend's world) it shows no popup, checks no harvest and opens no
// command; the way home is always offered. Made only by createScene and owned by its engine scene; main
// thread only (touches, frames, action and guardian callbacks).
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "startup/FirstActionLayer.h"
#include "startup/platform/CallbackSlot.h"
#include "ui/WorldSceneLayer.h"

namespace engine {
class EventListenerTouchOneByOne;
class Scene;
class Sprite;
class Touch;
class Event;
}  // namespace engine
class BaseUI;
class DungeonSettingLayer;
class CommandLayer;
class StageDetailScene;
class DialogLayer;
class PopUpLayer;

class WorldMapScene : public WorldSceneLayer {
public:
    static constexpr int kSceneId = 5;
    static constexpr int kWorldZ = -400;
    static constexpr int kBannerScreen = 74;
    static constexpr int kBannerZ = -300;
    static constexpr int kIconBarScreen = 104;
    static constexpr int kIconBarZ = -300;
    static constexpr int kPopupZ = -100;
    static constexpr int kPopupSlots = 13;
    static constexpr int kNoSlot = 13;
    static constexpr int kWorldMusic = 2;
    static constexpr int kListenerPriority = 2;
    static constexpr float kThresholdShare = 0.48f;
    static constexpr int kIconBarTutorialStep = 12;
    static constexpr int kButtonSound = 56;
    // Icon ids of the bar.
    static constexpr int kPresentIcon = 117;
    static constexpr int kHomeIcon = 118;
    static constexpr int kAdIcon = 119;
    static constexpr int kHarvestIcon = 146;

    enum Move { kStill = 0, kMovingLeft = 1, kMovingRight = 2 };
    enum Ride { kOnFoot = 0, kBusy = 1, kRiding = 2, kJumping = 3, kTowerBuilding = 4 };

    static engine::Scene* createScene();
    ~WorldMapScene() override;
    bool init() override;
    void update(float dt) override;
    void refreshScene() override {}
    std::string getDescription() const override { return "WorldMapScene"; }

    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);
    void onTouchCancelled(engine::Touch* touch, engine::Event* event);

    // --- World ------------------------------------------------------------------------------------
    void moveLeft();
    void moveRight();
    void moveStop();
    void getOnGuardian();
    void getOffGuardian();
    // False when the guardian is busy or the ride state allows no jump: nothing starts then.
    bool rideOfGuardianJump();
    void guardianJump();
    void setTowerBuildingStep(int step);
    void refleshWorld();
    void refleshWorldPartses();
    void updateWorldMap();
    void showWorldLog();

    // --- Popup queue ------------------------------------------------------------------------------
    void initWorldPopUp();
    void nextWorldPopUp();
    void closeWorldPopUp();
    void showWorldPopUp();
    bool checkPreorderPrivilege() const;

    // --- Harvest and advertisement ----------------------------------------------------------------
    void initHarvestCheck();
    void checkSTBHarvest();
    void callbackCheckHarvest();
    void sendChatchHarvest();
    void callbackGetGold();
    void showHarvest();
    void showGoldEffect();
    void showAdCheck();
    void onAdWatched();
    void waitCallbackAdMob();
    void showAdEnd();

    // --- Commands and icon bar --------------------------------------------------------------------
    void onTouchTower(engine::Ref* tower);
    void onTouchGuardian(engine::Ref* item);
    void showTownCommand();
    void showGuardianCommand();
    void showStageDetail();
    void showDungeonSetting();
    // Removes the floor list and the setting screen; withCommand closes the town command too.
    void closeDigLayers(bool withCommand);
    void showJump();
    void showWorldIcon();
    void refreshWorldIcon();
    void refreshWorldIconBatch();

    // --- State read by tests ----------------------------------------------------------------------
    int getCurrentBlock() const { return currentBlock; }
    int getMoveState() const { return moveState; }
    int getRideState() const { return rideState; }
    int getTowerBuildingStep() const { return towerBuildingStep; }
    int getCurrentPopupSlot() const { return currentPopupSlot; }
    bool getIsPopupOpen() const { return isPopupOpen; }
    const std::vector<bool>& getPopupQueue() const { return popupQueue; }
    bool getIsVisitMode() const { return visitMode != 0; }
    bool getIsHarvestReady() const { return isHarvestReady; }
    bool getIsHarvestChecking() const { return isHarvestChecking; }
    bool getIsCommandOpen() const { return isCommandOpen; }
    const std::vector<int>& getIconIds() const { return iconIds; }
    const std::vector<int>& getBadgeCounts() const { return badgeCounts; }
    engine::Node* getWorldLayer() const { return worldLayer; }
    BaseUI* getIconBar() const { return iconBar; }
    BaseUI* getBanner() const { return banner; }
    CommandLayer* getCommandLayer() const { return commandLayer; }
    StageDetailScene* getStageDetailLayer() const { return stageDetailLayer.get(); }
    DungeonSettingLayer* getDungeonSettingLayer() const { return dungeonSettingLayer.get(); }
    PopUpLayer* getHarvestPopUp() const { return harvestPopUp; }
    FirstActionLayer* getFirstActionLayer() const { return firstActionLayer.get(); }
    int getHarvestGold() const { return harvestGold; }
    int getGoldBefore() const { return goldBefore; }
    int getGoldNow() const { return goldNow; }

private:
    using Action = std::function<void()>;

    int openedTowns() const;
    bool isGuardianBusy() const;
    void moveRingTo(int block);
    void dressAvatarAndGuardian();
    void buildParts();
    // Runs `then` after `seconds` as an action on the scene (ends with it).
    void after(float seconds, const Action& then);
    void setHeaderFooterEnabled(bool enabled);
    std::string townTitle(int town) const;
    void showSlot(int slot);
    void releasePopup();
    // The tutorial's closing guide: two pages, each tap one step on and reported.
    void showFirstAction();
    void setFirstActionParam(int row);
    void onFirstActionTap();
    void closeFirstAction();
    void showInfo();
    void showClear();
    void showTradePop(int kind, int source);
    void showLoginBonus(int mode);
    void showReserve();
    void hideAdIcon();
    void addCommand(CommandLayer* command);

    engine::RefPtr<engine::EventListenerTouchOneByOne> touchListener;
    engine::Node* worldLayer = nullptr;
    engine::Sprite* blackCover = nullptr;
    BaseUI* banner = nullptr;
    BaseUI* iconBar = nullptr;
    CommandLayer* commandLayer = nullptr;
    // The dig road's layers over the hidden town command; each is owned by the scene while it stands.
    engine::RefPtr<StageDetailScene> stageDetailLayer;
    engine::RefPtr<DungeonSettingLayer> dungeonSettingLayer;
    PopUpLayer* harvestPopUp = nullptr;
    // The closing guide while it stands, and the taps it has taken.
    engine::RefPtr<FirstActionLayer> firstActionLayer;
    int firstActionTaps = 0;
    BaseUI* harvestScreen = nullptr;
    int visitMode = 0;
    int currentBlock = 0;
    int moveState = kStill;
    int previousMoveState = kStill;
    int leftThreshold = 0;
    int rightThreshold = 0;
    int bannerKind = 1;
    int bannerCounter = 0;
    std::vector<int> badgeCounts;
    std::vector<int> iconIds;
    std::vector<Action> iconCallbacks;
    int rideState = kOnFoot;
    int jumpTargetBlock = 0;
    int towerBuildingStep = 0;
    std::vector<bool> popupQueue;
    bool isPopupOpen = false;
    int currentPopupSlot = kNoSlot;
    bool isCommandOpen = false;
    bool noticeChecked = false;
    float worldScale = 1.0f;
    int goldBefore = 0;
    int goldNow = 0;
    int harvestGold = 0;
    bool isHarvestChecking = false;
    bool isHarvestReady = false;
    CallbackSlot<void()>::Registration adRegistration;
    // Cleared by the destructor: delayed steps and callbacks held elsewhere check it before acting.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
