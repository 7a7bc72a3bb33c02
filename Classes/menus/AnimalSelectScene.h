#pragma once
// The animal list, scene id 14: the animals the player holds, five to a row after a first cell that
// empties the slot being filled, with a sort chooser and an ascending/descending toggle. A tap opens the
// animal's detail popup (set or take out, encyclopedia page, close); a hard press goes straight to the
// encyclopedia page. Setting or taking out changes the unit in the player record, sends one protect-animal
// command for every slot whose animal changed, pops back and redraws the guardian customisation. Made only
// by createScene and owned by its engine scene; main thread only.
#include <array>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "ui/WorldSceneLayer.h"

namespace engine {
class Scene;
}
class BaseUI;
class CustomScrollNode;
class ItemPopLayer;
class SortPopUpLayer;

class AnimalSelectScene : public WorldSceneLayer {
public:
    static constexpr int kSceneId = 14;
    static constexpr int kCustomizeScene = 12;
    static constexpr int kLibraryPageScene = 28;
    static constexpr int kLibraryAnimal = 2;
    static constexpr int kTitleRow = 6;
    static constexpr int kFrameScreen = 23;
    static constexpr int kSortScreen = 11;
    static constexpr int kOrderScreen = 24;
    static constexpr int kRemoveCellScreen = 25;
    static constexpr int kCellScreen = 22;
    static constexpr int kFrameRow = 2;
    static constexpr int kFrameZ = -300;
    static constexpr int kPopupZ = -200;
    static constexpr int kSortCell = 14;
    static constexpr int kAscendingCell = 32;
    static constexpr int kDescendingCell = 31;
    static constexpr int kColumns = 5;
    static constexpr float kCellWidth = 116.0f;
    static constexpr float kCellHeight = 126.0f;
    static constexpr float kCellGap = 4.0f;
    static constexpr float kRowY = 63.0f;
    static constexpr float kViewWidth = 612.0f;
    static constexpr float kViewHeight = 794.0f;
    static constexpr float kHardPress = 3.0f;
    static constexpr int kButtonSound = 56;
    static constexpr const char* kEmptyText = "選択できるどうぶつがいません";

    // The copy of one held animal the list shows.
    struct AnimalRow {
        int id = 0;
        bool isSet = false;
        int num = 0;
        int level = 0;
        int exp = 0;
        int attribute = 0;
        int magicId = 0;
        int rare = 0;
    };

    static engine::Scene* createScene();
    ~AnimalSelectScene() override;
    bool init() override;
    std::string getDescription() const override { return "AnimalSelectScene"; }

    void changeSort(int sortId);
    void changeSortVector();
    void showSort();
    void loadList();
    void refreshList();
    void onTouchItem(engine::Ref* item);
    void setIsAnimalSelect(bool open);

    // The sort ids the chooser offers, in its order.
    static const std::vector<int>& sortIds();

    // --- State read by tests ----------------------------------------------------------------------
    const std::vector<AnimalRow>& getAnimalList() const { return _animalList; }
    const std::array<int, 3>& getUnitAnimalList() const { return _unitAnimalList; }
    // The grid's cells in order: the first cell, then one per animal.
    const std::vector<BaseUI*>& getCells() const { return _cells; }
    BaseUI* getFrame() const { return _frameUi; }
    BaseUI* getSortButton() const { return _sortButton; }
    BaseUI* getOrderButton() const { return _orderButton; }
    CustomScrollNode* getListScroll() const { return _listScroll; }
    SortPopUpLayer* getSortPopUp() const { return _sortPopUp.get(); }
    ItemPopLayer* getItemPopUp() const { return _itemPopUp.get(); }
    bool getIsTouch() const { return _isTouch; }
    bool getIsDescending() const { return _isDescending; }
    int getSortIndex() const { return _sortIndex; }
    int getSelectAnimalNum() const { return _selectAnimalNum; }
    int getRowCount() const { return _rowCount; }

private:
    BaseUI* makeButton(int screen, int cell, const std::function<void()>& action);
    // Puts `slots` into the selected unit, sends one command per slot that changed, pops and redraws the
    // guardian customisation.
    void applyUnit(const std::array<int, 3>& slots);

    int selectUnitNum = 0;
    std::array<int, 3> _unitAnimalList{};
    std::vector<AnimalRow> _animalList;
    int _selectAnimalNum = 0;
    bool _isTouch = false;
    bool _isDescending = false;
    int _sortIndex = 0;
    int _rowCount = 0;
    BaseUI* _frameUi = nullptr;
    BaseUI* _sortButton = nullptr;
    BaseUI* _orderButton = nullptr;
    CustomScrollNode* _listScroll = nullptr;
    std::vector<BaseUI*> _cells;
    engine::RefPtr<SortPopUpLayer> _sortPopUp;
    engine::RefPtr<ItemPopLayer> _itemPopUp;
};
