#pragma once
// The avatar shop, scene 26: the costumes of the player's avatar (mode 3) or the armours of the guardian
// (mode 4) that the player does not hold yet, as a grid of icons with a sort and an order button, the
// selected item's name, description and price with a buy button, and a preview of it worn. A buy is
// confirmed in a popup and sent as "BuyItem"; the shop waits for the reply: only an accepted buy is
// merged (the held items and the coins are the reply's) and drops the item from the list, and the coins
// it checks are those the last merged reply gave. Owned by its engine scene; main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "data/itemParamMaster.h"
#include "data/itemParamPlayer.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Scene.h"
#include "ui/WorldSceneLayer.h"

class AnimeSprite;
class BaseUI;
class CustomMenu;
class CustomScrollNode;
class PopUpLayer;
class SortPopUpLayer;

class ShopAvatarScene : public WorldSceneLayer {
public:
    static constexpr int kSceneId = 26;
    static constexpr int kAvatarMode = 3;
    static constexpr int kGuardianMode = 4;
    static constexpr int kAvatarType = 10;
    static constexpr int kGuardianType = 11;
    static constexpr int kFrameScreen = 52;
    static constexpr int kSortButtonScreen = 11;
    static constexpr int kOrderButtonScreen = 24;
    static constexpr int kPreviewScreen = 14;
    static constexpr int kDetailScreen = 16;
    static constexpr int kBuyButtonScreen = 20;
    static constexpr int kCellScreen = 22;
    static constexpr int kNavigatorScreen = 50;
    static constexpr int kFrameZ = -600;
    static constexpr int kPopUpZ = 2;
    static constexpr int kPriceSort = 8;
    static constexpr int kElementSort = 0;
    static constexpr int kSortCell = 14;
    static constexpr int kAscendingCell = 32;
    static constexpr int kDescendingCell = 31;
    static constexpr int kBuyCell = 16;
    static constexpr int kPriceIcon = 44;
    static constexpr int kAvatarAnime = 54;
    static constexpr int kGuardianAnime = 19;
    static constexpr int kEmptyAnime = 12;
    static constexpr int kButtonSound = 56;
    static constexpr int kColumns = 5;
    static constexpr float kCellWidth = 116.0f;
    static constexpr float kCellHeight = 126.0f;
    static constexpr float kListWidth = 612.0f;
    static constexpr float kListHeight = 454.0f;

    static engine::Scene* createScene();

    ShopAvatarScene() = default;
    ~ShopAvatarScene() override;
    bool init() override;
    std::string getDescription() const override { return "ShopAvatarScene"; }
    void update(float dt) override;

    void loadList();
    void changeSort(int sortId);
    void refreshList();
    void changeSortVector();
    void updateAvatar(int index);
    void updateBuyButton();
    void buttonItem(engine::Ref* sender);
    void showSort();
    void buttonBuy();
    void returnCallback(engine::Ref* sender);

    int getMode() const { return mode; }
    BaseUI* getFrame() const { return shopFrame; }
    BaseUI* getPreview() const { return preview; }
    BaseUI* getDetail() const { return detail; }
    BaseUI* getBuyButton() const { return buyButton; }
    BaseUI* getSortButton() const { return sortButton; }
    BaseUI* getOrderButton() const { return orderButton; }
    BaseUI* getNavigator() const { return navigator; }
    PopUpLayer* getConfirmation() const { return confirmation.get(); }
    SortPopUpLayer* getSortPopUp() const { return sortPopUp.get(); }
    // The list cells in the order shown, and the menu items that hold them (what a finger taps).
    const std::vector<BaseUI*>& getCells() const { return cells; }
    const std::vector<engine::Node*>& getCellItems() const { return cellItems; }
    const std::vector<itemParamMaster>& getSaleList() const { return saleList; }
    int getSelected() const { return selected; }
    AnimeSprite* getFigure(int n) const { return n >= 0 && n < 3 ? figures[n] : nullptr; }
    bool isBuyUnderWay() const { return busy; }

private:
    // The confirmed buy: waiting for the command layer to be idle, then sent alone so the failure
    // count tells how it ended.
    enum class Buy { None, Waiting, Sent };

    BaseUI* makeButton(int screen, int id);
    void onTap(int id);
    void purchase();
    void pollPurchase();
    void dressFigures(const itemParamMaster& item);

    BaseUI* preview = nullptr;
    BaseUI* shopFrame = nullptr;
    BaseUI* detail = nullptr;
    BaseUI* buyButton = nullptr;
    BaseUI* navigator = nullptr;
    BaseUI* sortButton = nullptr;
    BaseUI* orderButton = nullptr;
    bool descending = false;
    int selectedSort = 0;
    engine::RefPtr<SortPopUpLayer> sortPopUp;
    std::vector<int> sortOptions;
    CustomScrollNode* listView = nullptr;
    engine::RefPtr<PopUpLayer> confirmation;
    AnimeSprite* figures[3] = {nullptr, nullptr, nullptr};
    AnimeSprite* emptySprite = nullptr;
    int mode = kAvatarMode;
    int selected = 0;
    int pressedButton = 0;
    bool busy = false;
    bool isTouching = false;
    bool answer = false;
    std::vector<engine::RefPtr<BaseUI>> cellRefs;
    std::vector<BaseUI*> cells;
    std::vector<engine::Node*> cellItems;
    std::vector<itemParamMaster> saleList;
    std::vector<itemParamPlayer> heldList;

    Buy buy = Buy::None;
    int buyItemId = 0;
    uint32_t failuresBefore = 0;
};
