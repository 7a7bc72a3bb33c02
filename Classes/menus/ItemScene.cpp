/*
 * Shows the player's held items as a scrolling grid that can be filtered, sorted, reversed and
 * tapped for detail. Every rebuild ends in refreshItemList, which flips _itemList if the order is
 * descending and then draws it. A category change first reloads the list from the player record,
 * filters it and sorts it ascending, while a sort change reuses the filtered list. Server replies
 * come in through update, which applies them once the frame's opening animation has set
 * _isSceneReady. The chosen category, sort and direction live in fields, so they survive each
 * rebuild.
 */
#include "menus/ItemScene.h"

#include <algorithm>

#include "Util/CustomScrollNode.h"
#include "Util/Kob_SoundManager.h"
#include "data/ItemManager.h"
#include "data/Player.h"
#include "data/PlayerManager.h"
#include "engine/base/Log.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "menus/ItemPopLayer.h"
#include "net/ServerApiCalls.h"
#include "startup/FirstActionLayer.h"
#include "startup/TutorialManager.h"
#include "ui/BaseUI.h"
#include "ui/DialogLayer.h"
#include "ui/GridBuilder.h"
#include "ui/HeldButton.h"
#include "ui/PopUpLayer.h"
#include "ui/SelectNumPopLayer.h"
#include "ui/SortPopUpLayer.h"

namespace {

// Category id and the master "type" it keeps (-1: every item).
struct Category {
    int id;
    int type;
};
// The order here is the order of the category chooser, and _categoryIndex counts into it. The
// every-item entry must stay first, because init starts at index 0 under the kCategoryAll label.
constexpr Category kCategories[] = {{23, -1}, {19, 7}, {20, 10}, {21, 11}, {22, 3}};

// Equal counts fall back to the item id, since std::sort does not keep the order of equal
// elements. With 3 held of each, item 7 comes before item 12; descending order flips the whole
// list, so 12 then comes first.
bool byCount(const itemParamPlayer& a, const itemParamPlayer& b) {
    if (a.count != b.count) return a.count < b.count;
    return a.itemId < b.itemId;
}

bool bySell(const itemParamPlayer& a, const itemParamPlayer& b) {
    if (a.master.sell != b.master.sell) return a.master.sell < b.master.sell;
    return a.itemId < b.itemId;
}

}  // namespace

// Returns null only when the engine scene cannot be made; if the layer cannot be made, the caller
// gets a scene without it.
engine::Scene* ItemScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (scene == nullptr) return nullptr;
    if (ItemScene* layer = engine::createAutoreleased<ItemScene>()) scene->addChild(layer);
    return scene;
}

ItemScene::~ItemScene() {
    engine::log("ItemScene destructor");
    if (_listNode) {
        _listNode->removeAllChildren();
        _listNode->removeFromParent();
        _listNode = nullptr;
    }
    _itemList.clear();
}

// An unknown id gives -1, the same answer as the every-item category, so it filters nothing.
int ItemScene::categoryType(int categoryId) {
    for (const Category& c : kCategories)
        if (c.id == categoryId) return c.type;
    return -1;
}

bool ItemScene::init() {
    engine::log("-- ItemScene init --");
    if (!WorldSceneLayer::init(kFooterTab, false)) return false;
    // The loading state set here is lifted in update, once the reply has been applied.
    setIsLoading(true, 0);
    ServerApiCalls::getInstance()->serverApi_GetItemList();

    _isTouchButton = _isShowSort = _isSceneReady = _isShowItemPop = false;
    _itemList.clear();
    _touchButtonIndex = 0;
    _isReverse = false;
    _sortIndex = _categoryIndex = 0;
    _sortIdList = {kSortByCount, kSortBySell};
    _categoryIdList.clear();
    for (const Category& c : kCategories) _categoryIdList.push_back(c.id);

    createHeadLine(kTitleRow, 0, 0);

    _frameUi = BaseUI::create();
    _frameUi->setData(kFrameScreen, 0);
    _frameUi->setAnime(kFrameRow, 1, 1);
    // A reply that arrives while the frame is still opening waits in update for the flag set here,
    // so the grid is not rebuilt in the middle of the animation.
    _frameUi->setTriggerCallback(kFrameRow, 0, [this](engine::Ref*) {
        _frameUi->setAnimeStep(kFrameRow, 0);
        _isSceneReady = true;
        if (!TutorialManager::getInstance()->getFirstAction(kFirstAction)) showFirstAction(kFirstAction);
    });
    _frameUi->setText(0, kEmptyText);
    addChild(_frameUi, kFrameZ);

    ItemManager* items = ItemManager::getInstance();
    _sortButtonUi = makeHeaderButton(kChooserScreen, kSortCell, kSortButton);
    _sortButtonUi->setText(0, items->getSortName(kSortByCount));
    _orderButtonUi = makeHeaderButton(kOrderScreen, kAscendingCell, kOrderButton);
    _frameUi->setNode(0, _sortButtonUi);
    _frameUi->setNode(1, _orderButtonUi);
    _categoryButtonUi = makeHeaderButton(kChooserScreen, kCategoryCell, kCategoryButton);
    _categoryButtonUi->setText(0, items->getSortName(kCategoryAll));
    _frameUi->setNode(2, _categoryButtonUi);

    // Fills the list from the record already held, before the reply comes. The frame and
    // _sortIdList must be ready by now, as the rebuild uses both.
    changeCategorySort(kCategoryAll);

    scheduleUpdate();
    return true;
}

void ItemScene::update(float dt) {
    WorldSceneLayer::update(dt);
    ServerApiCalls* api = ServerApiCalls::getInstance();
    if (api->isWorking() || !api->isResultReady || !_isSceneReady) return;
    PlayerManager* players = PlayerManager::getInstance();
    // The player data must take in the reply first, because changeCategorySort reads its items
    // from there.
    players->serverDataUpdate();
    players->updateUserItemData();
    changeCategorySort(_categoryIdList[static_cast<size_t>(_categoryIndex)]);
    setIsLoading(false, 0);
}

void ItemScene::refreshScene() {
    changeCategorySort(_categoryIdList[static_cast<size_t>(_categoryIndex)]);
}

// With no player the list becomes empty, and refreshItemList then shows the empty text.
void ItemScene::loadList() {
    Player* player = PlayerManager::getInstance()->player;
    _itemList = player ? player->getGameItemListAll() : std::vector<itemParamPlayer>{};
}

// Takes a master type, not a category id: category 19 arrives here as type 7. Erased items come
// back only through loadList.
void ItemScene::sortCategory(int type) {
    std::erase_if(_itemList, [type](const itemParamPlayer& item) { return item.master.type != type; });
}

// The reload has to come first because filtering erases from _itemList. Going from type 7 to type
// 10 without it would search a list of type 7 items and leave nothing.
void ItemScene::changeCategorySort(int categoryId) {
    loadList();
    const int type = categoryType(categoryId);
    if (type >= 0) sortCategory(type);
    changeSort(_sortIdList[static_cast<size_t>(_sortIndex)]);
}

// Sorts ascending whatever the direction, because refreshItemList does the flip. The category
// filter stays in force, as the list is not reloaded.
void ItemScene::changeSort(int sortId) {
    std::sort(_itemList.begin(), _itemList.end(), sortId == kSortBySell ? bySell : byCount);
    refreshItemList();
}

// The refresh flips the list whenever _isReverse is set, so this method flips it only on the way
// back to ascending. Counts 1, 3, 5 become 5, 3, 1 inside the refresh; the next tap restores 1, 3,
// 5 here and the refresh leaves them alone.
void ItemScene::changeSortVector() {
    if (_isReverse) {
        _isReverse = false;
        _orderButtonUi->setPartsCell(0, kAscendingCell);
        std::reverse(_itemList.begin(), _itemList.end());
    } else {
        _isReverse = true;
        _orderButtonUi->setPartsCell(0, kDescendingCell);
    }
    refreshItemList();
}

// Expects _itemList in ascending order: in descending mode it reverses the list in place, so a
// second call without a new sort would turn it back.
void ItemScene::refreshItemList() {
    if (_listNode) {
        _listNode->removeAllChildren();
        _listNode->removeFromParent();
        _listNode = nullptr;
    }
    // These pointers belong to cells of the grid just removed, so they go too, even when no new
    // grid follows.
    _cells.clear();
    if (_isReverse) std::reverse(_itemList.begin(), _itemList.end());
    const int n = static_cast<int>(_itemList.size());
    _frameUi->setIsTextVisible(1, false);
    if (n == 0) {
        _frameUi->setIsTextVisible(0, true);
        return;
    }
    _frameUi->setIsTextVisible(0, false);

    ItemManager* items = ItemManager::getInstance();
    const ui::GridLayout layout{kColumns,
                                {kCellWidth, kCellHeight},
                                kCellGap,
                                kRowY,
                                {kViewWidth, kViewHeight},
                                ui::GridLayout::Tail::BLANK,
                                ui::GridLayout::Place::CORNER};
    _listNode = ui::buildGrid(layout, n, [this, items](engine::MenuItem* item, int position) {
        item->setCallback([this](engine::Ref* sender) { onTouchItem(sender); });
        const itemParamPlayer& held = _itemList[static_cast<size_t>(position)];
        BaseUI* cell = BaseUI::create();
        cell->setData(kCellScreen, 0);
        cell->setIsButtonTouch(0, false);
        cell->setIsImageVisible({true, false, false, false, false, false});
        cell->setIsTextVisible(0, false);
        cell->setIsBMFontVisble({true, true});
        const std::string count = "x" + std::to_string(held.count);
        cell->setBMFontText({count, count});
        cell->setImageFile(0, items->getIconFileNameActive(held.master.icon_id));
        _cells.push_back(cell);
        return cell;
    });
    _frameUi->setNode(3, _listNode);
}

BaseUI* ItemScene::makeHeaderButton(int screen, int cell, int index) {
    BaseUI* button = BaseUI::create();
    button->setData(screen, 0);
    button->setPartsCell(0, cell);
    ui::bindHeldButton(button, _isTouchButton, _touchButtonIndex, index, [this, index] {
        Kob_SoundManager::PlaySound(kButtonSound);
        onHeaderButton(index);
    });
    return button;
}

void ItemScene::onHeaderButton(int index) {
    if (index == kSortButton) showSort();
    if (index == kOrderButton) changeSortVector();
    if (index == kCategoryButton) showCategorySort();
}

void ItemScene::showSort() {
    openChooser(false);
}

void ItemScene::showCategorySort() {
    openChooser(true);
}

void ItemScene::openChooser(bool category) {
    // Both choosers share _sortPopUpLayer, so one open chooser blocks the other until a choice is
    // made.
    if (_isShowSort) return;
    const std::vector<int>& ids = category ? _categoryIdList : _sortIdList;
    std::vector<std::string> labels;
    ItemManager* items = ItemManager::getInstance();
    for (int id : ids) labels.push_back(items->getSortName(id));
    _isShowSort = true;
    _sortPopUpLayer = engine::createAutoreleased<SortPopUpLayer>();
    _sortPopUpLayer->setData(category ? "カテゴリ" : "ソート", ids, labels, [this, category](engine::Ref*) {
        if (!_sortPopUpLayer) return;
        const int count = static_cast<int>((category ? _categoryIdList : _sortIdList).size());
        // sortType is used as a position in the id list, not as an id. The clamp keeps it in
        // range: with two sort ids, a value of 5 picks index 1.
        const int i = std::clamp(_sortPopUpLayer->sortType, 0, count - 1);
        ItemManager* names = ItemManager::getInstance();
        if (category) {
            _categoryIndex = i;
            changeCategorySort(_categoryIdList[static_cast<size_t>(i)]);
            _categoryButtonUi->setText(0, names->getSortName(_categoryIdList[static_cast<size_t>(i)]));
        } else {
            _sortIndex = i;
            changeSort(_sortIdList[static_cast<size_t>(i)]);
            _sortButtonUi->setText(0, names->getSortName(_sortIdList[static_cast<size_t>(i)]));
        }
        // Moving the pointer out empties the field, so a repeated callback stops at its first
        // check, while the local reference keeps the chooser alive through closePopUp.
        engine::RefPtr<SortPopUpLayer> chooser = std::move(_sortPopUpLayer);
        chooser->closePopUp();
        _isShowSort = false;
    });
    _sortPopUpLayer->setSortType(category ? _categoryIndex : _sortIndex);
    addChildUi(_sortPopUpLayer.get());
}

void ItemScene::onTouchItem(engine::Ref* item) {
    if (_isShowItemPop) return;
    auto* menuItem = dynamic_cast<engine::MenuItem*>(item);
    if (!menuItem) return;
    // The tag is taken as an index into _itemList, which is kept in the order shown. The range
    // check drops a tap whose tag does not fit the current list.
    const int position = menuItem->getTag();
    if (position < 0 || position >= static_cast<int>(_itemList.size())) return;
    _touchButtonIndex = kItemTouch;
    _isShowItemPop = true;
    Kob_SoundManager::PlaySound(kButtonSound);
    _itemPopLayer = engine::createAutoreleased<ItemPopLayer>();
    _itemPopLayer->setData(_itemList[static_cast<size_t>(position)]);
    // After a sale the item list is requested again; update applies the reply and rebuilds the
    // grid.
    _itemPopLayer->_endCallback = [](engine::Ref*) {
        ServerApiCalls::getInstance()->serverApi_GetItemList();
    };
    _itemPopLayer->closeCallback = [this](engine::Ref*) {
        _isShowItemPop = false;
        _itemPopLayer = nullptr;
    };
    addChildUi(_itemPopLayer.get());
}

void ItemScene::showFirstAction(int guide) {
    if (_firstActionLayer) return;
    _firstActionLayer = FirstActionLayer::showGuide(this, guide, [this] { _firstActionLayer.reset(); });
}
