#pragma once
// The item list, scene id 16: the items the player holds, five to a row, with a category chooser, a sort
// chooser and an ascending/descending toggle; a tap on an item opens its detail popup, from which it can
// be sold. Filtering and sorting work on the player record and never ask the server again; a server reply
// is applied (and the list rebuilt) only once the frame has opened. Made only by createScene and owned by
// its engine scene; main thread only.
#include <string>
#include <vector>

#include "data/itemParamPlayer.h"
#include "engine/base/RefPtr.h"
#include "ui/WorldSceneLayer.h"

namespace engine {
class Scene;
class Touch;
class Event;
}  // namespace engine
class BaseUI;
class CustomScrollNode;
class FirstActionLayer;
class ItemPopLayer;
class SortPopUpLayer;

class ItemScene : public WorldSceneLayer {
public:
    static constexpr int kSceneId = 16;
    static constexpr int kFooterTab = 4;
    static constexpr int kTitleRow = 13;
    static constexpr int kFrameScreen = 54;
    static constexpr int kChooserScreen = 11;
    static constexpr int kOrderScreen = 24;
    static constexpr int kCellScreen = 22;
    static constexpr int kFrameRow = 2;
    static constexpr int kFrameZ = -600;
    static constexpr int kSortCell = 14;
    static constexpr int kCategoryCell = 13;
    static constexpr int kAscendingCell = 32;
    static constexpr int kDescendingCell = 31;
    static constexpr int kColumns = 5;
    static constexpr float kCellWidth = 116.0f;
    static constexpr float kCellHeight = 126.0f;
    static constexpr float kCellGap = 4.0f;
    static constexpr float kRowY = 63.0f;
    static constexpr float kViewWidth = 612.0f;
    static constexpr float kViewHeight = 794.0f;
    static constexpr int kButtonSound = 56;
    static constexpr int kFirstAction = 11;
    static constexpr int kGuideZ = 100;
    // Header buttons by index.
    static constexpr int kSortButton = 0;
    static constexpr int kOrderButton = 1;
    static constexpr int kCategoryButton = 2;
    static constexpr int kItemTouch = 4;
    // Sort ids and category ids on offer.
    static constexpr int kSortByCount = 2;
    static constexpr int kSortBySell = 9;
    static constexpr int kCategoryAll = 23;
    static constexpr const char* kEmptyText = "所持しているアイテムがありません";

    static engine::Scene* createScene();
    ~ItemScene() override;
    bool init() override;
    void update(float dt) override;
    void refreshScene() override;
    std::string getDescription() const override { return "ItemScene"; }

    void loadList();
    void sortCategory(int type);
    void changeCategorySort(int categoryId);
    void changeSort(int sortId);
    void changeSortVector();
    void refreshItemList();
    void showSort();
    void showCategorySort();
    void onTouchItem(engine::Ref* item);
    void showFirstAction(int guide);

    // The master "type" a category keeps; -1 for "every item".
    static int categoryType(int categoryId);

    // --- State read by tests ----------------------------------------------------------------------
    const std::vector<itemParamPlayer>& getItemList() const { return _itemList; }
    bool getIsReverse() const { return _isReverse; }
    bool getIsSceneReady() const { return _isSceneReady; }
    bool getIsShowItemPop() const { return _isShowItemPop; }
    int getSortIndex() const { return _sortIndex; }
    int getCategoryIndex() const { return _categoryIndex; }
    BaseUI* getFrame() const { return _frameUi; }
    BaseUI* getSortButton() const { return _sortButtonUi; }
    BaseUI* getOrderButton() const { return _orderButtonUi; }
    BaseUI* getCategoryButton() const { return _categoryButtonUi; }
    CustomScrollNode* getListNode() const { return _listNode; }
    const std::vector<BaseUI*>& getCells() const { return _cells; }
    SortPopUpLayer* getSortPopUp() const { return _sortPopUpLayer.get(); }
    ItemPopLayer* getItemPopUp() const { return _itemPopLayer.get(); }
    FirstActionLayer* getFirstActionLayer() const { return _firstActionLayer.get(); }

private:
    BaseUI* makeHeaderButton(int screen, int cell, int index);
    void onHeaderButton(int index);
    void openChooser(bool category);

    BaseUI* _frameUi = nullptr;
    BaseUI* _sortButtonUi = nullptr;
    BaseUI* _orderButtonUi = nullptr;
    BaseUI* _categoryButtonUi = nullptr;
    bool _isReverse = false;
    int _sortIndex = 0;
    int _categoryIndex = 0;
    std::vector<int> _sortIdList;
    std::vector<int> _categoryIdList;
    // The popups last opened, held while they are open.
    engine::RefPtr<SortPopUpLayer> _sortPopUpLayer;
    CustomScrollNode* _listNode = nullptr;
    std::vector<itemParamPlayer> _itemList;
    engine::RefPtr<ItemPopLayer> _itemPopLayer;
    engine::RefPtr<FirstActionLayer> _firstActionLayer;
    // The list cells in list order (children of _listNode).
    std::vector<BaseUI*> _cells;
    int _touchButtonIndex = 0;
    bool _isTouchButton = false;
    bool _isShowSort = false;
    bool _isSceneReady = false;
    bool _isShowItemPop = false;
};
