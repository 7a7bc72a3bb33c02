#pragma once
// The shop hub, scene 19: a greeting navigator and a menu of five entries (the diamond shop, the
// life-limit upgrade, the avatar shop for the avatar and for the guardian, the item shop). The life-limit
// upgrade costs 5 diamonds and is the hub's own: confirmed in a popup and sent as "UseStone"; the life-up
// count rises only when the server has confirmed it, and the diamond counts come from its reply. The
// count is the client's own (the server keeps no field for it), so it does not survive a restart.
// Owned by its engine scene; main thread only.
#include <string>
#include <vector>

#include "data/LifeUpgrade.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Scene.h"
#include "ui/WorldSceneLayer.h"

class BaseUI;
class PopUpLayer;

class ShopScene : public WorldSceneLayer {
public:
    static constexpr int kSceneId = 19;
    static constexpr int kMenuFrameScreen = 141;
    static constexpr int kMenuRowFrameScreen = 142;
    static constexpr int kMenuRowScreen = 27;
    static constexpr int kNavigatorScreen = 50;
    static constexpr int kMenuFrameZ = -600;
    static constexpr int kNavigatorZ = -500;
    static constexpr int kMenuRows = 5;
    static constexpr float kRowWidth = 750.0f;
    static constexpr float kRowHeight = 108.0f;
    static constexpr float kMenuHeight = 648.0f;
    static constexpr int kLabelRow = 3;
    static constexpr int kTitleRow = 20;
    static constexpr int kLifeUpPrice = 5;
    static constexpr int kLifeUpUseType = 4;
    static constexpr int kLifeUpIcon = 4;
    static constexpr int kButtonSound = 56;
    // The shop modes written before leaving.
    static constexpr int kItemShopMode = 2;
    static constexpr int kAvatarShopMode = 3;
    static constexpr int kGuardianShopMode = 4;
    static constexpr int kItemShopScene = 25;
    static constexpr int kAvatarShopScene = 26;

    static engine::Scene* createScene();

    ShopScene() = default;
    ~ShopScene() override;
    bool init() override;
    std::string getDescription() const override { return "ShopScene"; }
    void update(float dt) override;

    void buttonMenu();
    void showLifeAdd();
    void returnCallback(engine::Ref* sender);

    BaseUI* getMenuFrame() const { return menuFrame; }
    BaseUI* getNavigator() const { return navigator; }
    BaseUI* getUpgradeNavigator() const { return upgradeNavigator; }
    const std::vector<BaseUI*>& getMenuRows() const { return menuRows; }
    PopUpLayer* getUpgradePopUp() const { return upgradePopUp.get(); }
    bool isLifeUpUnderWay() const { return lifeUpgrade.isUnderWay(); }

private:
    BaseUI* makeNavigator(const std::string& first, const std::string& second);
    void confirmLifeUp();
    void pollReplies();

    BaseUI* menuFrame = nullptr;
    BaseUI* navigator = nullptr;
    BaseUI* upgradeNavigator = nullptr;
    std::vector<BaseUI*> menuRows;
    engine::RefPtr<PopUpLayer> upgradePopUp;
    int selectedRow = 0;
    bool isMenuFrameHeld = false;
    bool isRowPressed = false;
    LifeUpgrade lifeUpgrade;
};
