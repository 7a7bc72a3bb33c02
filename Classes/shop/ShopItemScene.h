#pragma once
// The item shop, scene 25: the unlocked items of the boost type for coins, one row each with icon, name,
// two description lines, price and a buy button, by price with an order button that flips the direction.
// A purchase goes through the quantity chooser, which opens only when every reply is in (so it counts the
// coins the last reply gave); the chooser adds the items from the accepted "BuyItem" reply.
// Owned by its engine scene; main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "data/itemParamMaster.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Scene.h"
#include "ui/WorldSceneLayer.h"

class BaseUI;
class CustomScrollNode;
class SelectNumPopLayer;
class SortPopUpLayer;

class ShopItemScene : public WorldSceneLayer {
public:
    static constexpr int kSceneId = 25;
    static constexpr int kFrameScreen = 23;
    static constexpr int kSortButtonScreen = 11;
    static constexpr int kOrderButtonScreen = 24;
    static constexpr int kRowScreen = 5;
    static constexpr int kRowButtonScreen = 3;
    static constexpr int kFrameZ = -600;
    static constexpr int kChooserZ = -100;
    static constexpr int kTitleRow = 21;
    static constexpr int kItemType = 7;
    static constexpr int kPriceSort = 8;
    static constexpr int kListTextRow = 7;
    static constexpr int kSortCell = 14;
    static constexpr int kAscendingCell = 32;
    static constexpr int kDescendingCell = 31;
    static constexpr int kRowButtonCellOffset = 4;
    static constexpr int kMaxQuantity = 10;
    static constexpr int kButtonSound = 56;
    static constexpr float kRowWidth = 612.0f;
    static constexpr float kRowHeight = 206.0f;
    static constexpr float kListHeight = 794.0f;

    static engine::Scene* createScene();

    ShopItemScene() = default;
    ~ShopItemScene() override;
    bool init() override;
    std::string getDescription() const override { return "ShopItemScene"; }
    void update(float dt) override;

    void loadList();
    void changeSort(int sortId);
    void refreshList();
    void changeSortVector();
    void showSort();
    void buttonBuy();
    void showSelectNum(int itemId);
    void returnCallback(engine::Ref* sender);

    BaseUI* getFrame() const { return frame; }
    BaseUI* getSortButton() const { return sortButton; }
    BaseUI* getOrderButton() const { return orderButton; }
    const std::vector<BaseUI*>& getRowButtons() const { return rowButtons; }
    // The items in the order shown.
    std::vector<itemParamMaster> getShownList() const;
    SortPopUpLayer* getSortPopUp() const { return sortPopUp.get(); }
    SelectNumPopLayer* getChooser() const { return chooser.get(); }
    bool isDescending() const { return descending; }
    // From the chooser's opening until it has closed.
    bool isBuyUnderWay() const { return chooser != nullptr; }

private:
    BaseUI* makeButton(int screen, int id);
    void onTap(int id);
    void pollReplies();

    BaseUI* frame = nullptr;
    BaseUI* sortButton = nullptr;
    BaseUI* orderButton = nullptr;
    bool descending = false;
    int selectedSort = 0;
    engine::RefPtr<SortPopUpLayer> sortPopUp;
    bool isTouching = false;
    int pressedButton = 0;
    engine::RefPtr<SelectNumPopLayer> chooser;
    std::vector<itemParamMaster> saleList;
    std::vector<BaseUI*> rowButtons;
    int pressedRow = 0;
    CustomScrollNode* listView = nullptr;
};
