/*
 * Shows the player's animals in a sortable grid and writes the chosen one, or an empty slot, into
 * the selected guardian unit. init copies the unit's three ids, builds the frame and its buttons,
 * then calls changeSort, which reloads the rows, sorts them ascending and leaves refreshList to
 * build the cells. A tap goes through onTouchItem to applyUnit or to the detail popup, whose first
 * button also ends in applyUnit. Cells, taps and the popup all index into _animalList, so its
 * order has to match the grid on screen.
 */
#include "menus/AnimalSelectScene.h"

#include <algorithm>

#include "Util/CustomScrollNode.h"
#include "Util/Kob_SoundManager.h"
#include "Util/SceneManager.h"
#include "data/Animal.h"
#include "data/AnimalManager.h"
#include "data/ItemManager.h"
#include "data/Player.h"
#include "data/PlayerManager.h"
#include "engine/base/Log.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "menus/ItemPopLayer.h"
#include "net/ServerApiCalls.h"
#include "ui/BaseUI.h"
#include "ui/DialogLayer.h"
#include "ui/GridBuilder.h"
#include "ui/PopUpLayer.h"
#include "ui/SelectNumPopLayer.h"
#include "ui/SortPopUpLayer.h"

namespace {

using Row = AnimalSelectScene::AnimalRow;

// Sort id and the key it orders by; equal keys go by id.
struct Sort {
    int id;
    // A pointer to member lets the one comparator in changeSort order by whichever row field is
    // picked at run time.
    int Row::*key;
};
// Looked up by id, not by position; the ids have gaps, and changeSort falls back to attribute for
// one that is not listed here.
constexpr Sort kSorts[] = {
    {0, &Row::attribute}, {1, &Row::rare}, {4, &Row::num}, {5, &Row::magicId}, {7, &Row::level}};

// Null when PlayerManager holds no player, so callers test the result. The pointer leads into the
// live record: a write through it changes the player's data at once.
Player::PlayerParam* record() {
    Player* player = PlayerManager::getInstance()->player;
    return player ? &player->playerParam : nullptr;
}

// Returns a reference so that applyUnit can assign through it. Any slot other than 0 or 1 ends up
// at animalId3, so callers must keep the number within 0 to 2.
int& slotOf(guardianUnit& unit, int slot) {
    return slot == 0 ? unit.animalId1 : slot == 1 ? unit.animalId2 : unit.animalId3;
}

// Null for a missing player as well as for an index outside 0 to kGuardianUnitCount - 1, which
// makes one test enough before the unit is read or written.
guardianUnit* unitAt(int unit) {
    Player::PlayerParam* p = record();
    if (!p || unit < 0 || unit >= Player::kGuardianUnitCount) return nullptr;
    return &p->guardianUnits[static_cast<size_t>(unit)];
}

}  // namespace

// The chooser reports a position in this list, not a sort id: position 2 stands for id 7, which
// orders by level. The first entry is the sort a new scene starts with.
const std::vector<int>& AnimalSelectScene::sortIds() {
    static const std::vector<int> ids = {0, 1, 7, 4, 5};
    return ids;
}

engine::Scene* AnimalSelectScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (scene == nullptr) return nullptr;
    // If the layer comes back null, the caller still gets a scene, just without the list in it.
    if (AnimalSelectScene* layer = engine::createAutoreleased<AnimalSelectScene>()) scene->addChild(layer);
    return scene;
}

AnimalSelectScene::~AnimalSelectScene() {
    engine::log("AnimalSelectScene destructor");
}

bool AnimalSelectScene::init() {
    engine::log("-- AnimalSelectScene init --");
    if (!WorldSceneLayer::init(0, false)) return false;
    createHeadLine(kTitleRow, 0, 0);
    Player::PlayerParam* p = record();
    selectUnitNum = p ? p->selectUnit : 0;
    _animalList.clear();
    _unitAnimalList = {0, 0, 0};
    _isDescending = _isTouch = false;
    _sortIndex = 0;
    // The unit's ids have to be copied before changeSort runs below, because loadList compares
    // each animal with them to set isSet. Without a unit they stay 0, and no row is marked.
    if (guardianUnit* unit = unitAt(selectUnitNum)) {
        for (int slot = 0; slot < 3; ++slot) _unitAnimalList[static_cast<size_t>(slot)] = slotOf(*unit, slot);
    } else {
        engine::log("-- AnimalSelectScene: no guardian unit %d --", selectUnitNum);
    }

    _frameUi = BaseUI::create();
    _frameUi->setData(kFrameScreen, 0);
    _frameUi->setAnime(kFrameRow, 1, 1);
    _frameUi->setTriggerCallback(kFrameRow, 0,
                                 [this](engine::Ref*) { _frameUi->setAnimeStep(kFrameRow, 0); });
    _frameUi->setText(0, "");
    _frameUi->setText(1, "");
    _frameUi->setIsImageVisible({false, false});
    _frameUi->setIsBMFontVisble(0, false);
    _frameUi->setText(2, kEmptyText);
    addChild(_frameUi, kFrameZ);

    _sortButton = makeButton(kSortScreen, kSortCell, [this] { showSort(); });
    _sortButton->setText(0, ItemManager::getInstance()->getSortName(sortIds().front()));
    _frameUi->setNode(0, _sortButton);
    _orderButton = makeButton(kOrderScreen, kAscendingCell, [this] { changeSortVector(); });
    _frameUi->setNode(1, _orderButton);

    // Comes after the frame exists, since refreshList sets texts and nodes on it. The first sort
    // id agrees with _sortIndex 0 and with the label just put on the sort button.
    changeSort(sortIds().front());
    scheduleUpdate();
    return true;
}

// The three callbacks play animations 1, 2 and 3 of the button, but only the last plays the sound
// and runs the action. The action is captured by value because the reference parameter ends with
// this call, while the callbacks live on with the button.
BaseUI* AnimalSelectScene::makeButton(int screen, int cell, const std::function<void()>& action) {
    BaseUI* button = BaseUI::create();
    button->setData(screen, 0);
    button->setPartsCell(0, cell);
    button->setTouchCallback(
        0, [button](engine::Ref*) { button->setAnime(0, 1, 1); },
        [button](engine::Ref*) { button->setAnime(0, 2, 1); },
        [button, action](engine::Ref*) {
            button->setAnime(0, 3, 1);
            Kob_SoundManager::PlaySound(kButtonSound);
            action();
        },
        0.0f, -1);
    return button;
}

// Copies the record's animals into fresh rows in record order; changeSort orders them afterwards.
// Without a player the list is left empty, which refreshList shows as the empty text.
void AnimalSelectScene::loadList() {
    _animalList.clear();
    Player::PlayerParam* p = record();
    if (!p) return;
    for (const Player::OwnedAnimal& owned : p->animalList) {
        const Animal* animal = owned.animal;
        // An entry whose count has dropped to 0 can remain in the record, but is not offered for
        // selection.
        if (!animal || animal->count == 0) continue;
        Row row;
        row.id = animal->id;
        row.num = animal->count;
        row.level = animal->level;
        row.exp = animal->exp;
        row.attribute = animal->attribute;
        row.magicId = animal->dungeonMagicType;
        row.rare = animal->rare;
        // Id 0 is ruled out first because empty slots hold 0: with a unit of {12, 0, 0}, a row
        // with id 0 would otherwise match and be marked as set.
        row.isSet = row.id != 0 && std::find(_unitAnimalList.begin(), _unitAnimalList.end(), row.id) !=
                                       _unitAnimalList.end();
        _animalList.push_back(row);
    }
}

// Leaves _animalList ascending whatever the toggle says, because refreshList does the reversing
// for descending order. Reloading first also drops any order left from the previous sort.
void AnimalSelectScene::changeSort(int sortId) {
    loadList();
    int Row::*key = &Row::attribute;
    for (const Sort& s : kSorts)
        if (s.id == sortId) key = s.key;
    std::sort(_animalList.begin(), _animalList.end(), [key](const Row& a, const Row& b) {
        // Falling back to the id gives rows with equal keys a fixed order; std::sort alone does
        // not promise one, so such animals could change places between sorts.
        if (a.*key != b.*key) return a.*key < b.*key;
        return a.id < b.id;
    });
    refreshList();
}

// Flips the order without sorting again. Going to descending, the list is still ascending and
// refreshList reverses it; going back, refreshList no longer reverses, so the list is turned round
// here. Ids 3, 5, 9 become 9, 5, 3 and then 3, 5, 9 again.
void AnimalSelectScene::changeSortVector() {
    _isDescending = !_isDescending;
    if (_isDescending) {
        _orderButton->setPartsCell(0, kDescendingCell);
    } else {
        _orderButton->setPartsCell(0, kAscendingCell);
        std::reverse(_animalList.begin(), _animalList.end());
    }
    refreshList();
}

void AnimalSelectScene::showSort() {
    // A set _sortPopUp means the chooser is already open, so a second press on the sort button
    // does not stack another one.
    if (_sortPopUp) return;
    std::vector<std::string> labels;
    ItemManager* items = ItemManager::getInstance();
    for (int id : sortIds()) labels.push_back(items->getSortName(id));
    _sortPopUp = engine::createAutoreleased<SortPopUpLayer>();
    _sortPopUp->setData("ソート", sortIds(), labels, [this](engine::Ref*) {
        if (!_sortPopUp) return;
        // Keeps the position inside sortIds before it is used as an index: with five entries, -1
        // becomes 0 and 7 becomes 4.
        const int i = std::clamp(_sortPopUp->sortType, 0, static_cast<int>(sortIds().size()) - 1);
        _sortIndex = i;
        const int id = sortIds()[static_cast<size_t>(i)];
        changeSort(id);
        _sortButton->setText(0, ItemManager::getInstance()->getSortName(id));
        // The member gives up its reference before the popup closes, so showSort can open a new
        // chooser, while the local one keeps this popup alive until closePopUp has returned.
        engine::RefPtr<SortPopUpLayer> chooser = std::move(_sortPopUp);
        chooser->closePopUp();
    });
    _sortPopUp->setSortType(_sortIndex);
    addChildUi(_sortPopUp.get());
}

// Rebuilds the grid from _animalList. In descending mode it reverses the list in place, so it must
// be handed an ascending one; a second call without a new sort would flip the order back.
void AnimalSelectScene::refreshList() {
    if (_listScroll) {
        _frameUi->removeNode(2, _listScroll);
        _listScroll = nullptr;
    }
    // These are plain pointers to cells of the grid just removed, so they are dropped along with
    // it, before the early return for an empty list.
    _cells.clear();
    _rowCount = 0;
    if (_isDescending) std::reverse(_animalList.begin(), _animalList.end());
    const int n = static_cast<int>(_animalList.size());
    _frameUi->setIsTextVisible(3, false);
    if (n == 0) {
        _frameUi->setIsTextVisible(2, true);
        return;
    }
    _frameUi->setIsTextVisible(2, false);

    AnimalManager* animals = AnimalManager::getInstance();
    // The first cell empties the slot; the animals follow it.
    const int cells = n + 1;
    // Equals the n + 1 cells divided by the columns, rounded up: 4 animals make 5 cells in 1 row,
    // and 5 animals make 6 cells in 2 rows.
    _rowCount = n / kColumns + 1;
    const ui::GridLayout layout{kColumns,
                                {kCellWidth, kCellHeight},
                                kCellGap,
                                kRowY,
                                {kViewWidth, kViewHeight},
                                ui::GridLayout::Tail::BLANK,
                                ui::GridLayout::Place::CORNER};
    _listScroll = ui::buildGrid(layout, cells, [this, animals](engine::MenuItem* item, int position) {
        item->setCallback([this](engine::Ref* sender) { onTouchItem(sender); });
        BaseUI* cell = BaseUI::create();
        if (position == 0) {
            cell->setData(kRemoveCellScreen, 0);
            cell->setIsButtonTouch(0, false);
        } else {
            // Position 0 is the removal cell, so position p shows row p - 1; onTouchItem undoes
            // the same shift on the tag.
            const Row& row = _animalList[static_cast<size_t>(position - 1)];
            cell->setData(kCellScreen, 0);
            cell->setIsButtonTouch(0, false);
            cell->setIsImageVisible({true, row.isSet, false, false, false, false});
            cell->setImageFile(0, animals->getAnimalIconName(row.id));
            cell->setIsTextVisible(0, false);
            cell->setIsBMFontVisble({false, false});
        }
        _cells.push_back(cell);
        return cell;
    });
    _frameUi->setNode(2, _listScroll);
}

void AnimalSelectScene::onTouchItem(engine::Ref* sender) {
    if (_isTouch) return;
    auto* item = dynamic_cast<engine::MenuItem*>(sender);
    if (!item) return;
    const int c = item->getTag();
    // Equality with the size is valid, because the tag also counts the removal cell: 3 animals
    // give tags 0 to 3.
    if (c < 0 || c > static_cast<int>(_animalList.size())) return;
    // Blocks further taps while this one is being handled. The hard press path and the popup's
    // close button clear it again.
    _isTouch = true;
    _selectAnimalNum = c - 1;
    Kob_SoundManager::PlaySound(kButtonSound);
    Player::PlayerParam* p = record();
    if (_selectAnimalNum < 0) {
        // Works on a copy, so applyUnit can still compare the wanted ids with those in the record
        // and see which slots changed.
        std::array<int, 3> slots = _unitAnimalList;
        const int slot = p ? p->selectSlot : 0;
        if (slot >= 0 && slot < 3) slots[static_cast<size_t>(slot)] = 0;
        applyUnit(slots);
        return;
    }
    if (p) p->selectAnimalIndex = _selectAnimalNum;
    if (item->getForce() > kHardPress) {
        _isTouch = false;
        if (p) {
            p->libraryMode = kLibraryAnimal;
            p->libraryId = _animalList[static_cast<size_t>(_selectAnimalNum)].id;
        }
        SceneManager::getInstance()->changeScene(kLibraryPageScene, SceneManager::GO_TO);
        return;
    }
    setIsAnimalSelect(true);
}

// Opens the detail popup for the row in _selectAnimalNum; false does nothing. The id is copied
// into the callbacks, so they do not depend on the list keeping its order while the popup is open.
void AnimalSelectScene::setIsAnimalSelect(bool open) {
    if (!open) return;
    if (_selectAnimalNum < 0 || _selectAnimalNum >= static_cast<int>(_animalList.size())) return;
    const int id = _animalList[static_cast<size_t>(_selectAnimalNum)].id;
    PlayerManager* players = PlayerManager::getInstance();
    const std::string first = players->checkAnimalSetting(id) ? "外す" : "選択する";
    _itemPopUp = engine::createAutoreleased<ItemPopLayer>();
    _itemPopUp->setParamData(ItemPopLayer::kAnimal, id, {first, "詳細を見る", "閉じる"}, {0, 0, 0},
                             {[this, id](engine::Ref*) {
                                  // An id already in the unit means take out, any other means put
                                  // into the selected slot. With {5, 8, 0}, slot 1 selected and id
                                  // 5, the result is {0, 0, 0}; with id 9 it is {5, 9, 0}.
                                  std::array<int, 3> slots = _unitAnimalList;
                                  Player::PlayerParam* p = record();
                                  const int slot = p ? p->selectSlot : 0;
                                  if (std::find(slots.begin(), slots.end(), id) != slots.end()) {
                                      // Out of every slot of the unit, and the selected slot left empty.
                                      for (int& held : slots)
                                          if (held == id) held = 0;
                                      if (slot >= 0 && slot < 3) slots[static_cast<size_t>(slot)] = 0;
                                  } else if (slot >= 0 && slot < 3) {
                                      slots[static_cast<size_t>(slot)] = id;
                                  }
                                  applyUnit(slots);
                              },
                              [id](engine::Ref*) {
                                  if (Player::PlayerParam* p = record()) {
                                      p->libraryMode = kLibraryAnimal;
                                      p->libraryId = id;
                                  }
                                  SceneManager::getInstance()->changeScene(kLibraryPageScene,
                                                                           SceneManager::GO_TO);
                              },
                              [this](engine::Ref* popup) {
                                  _isTouch = false;
                                  // The member is cleared first and the popup is then closed
                                  // through the callback's own argument.
                                  _itemPopUp = nullptr;
                                  static_cast<ItemPopLayer*>(popup)->closePop();
                              }});
    addChildUi(_itemPopUp.get(), kPopupZ);
    _itemPopUp->setGlobalZOrder(static_cast<float>(kPopupZ));
}

// Writes the wanted ids into the record and sends the changes, then leaves the scene even when
// there is no unit to change.
void AnimalSelectScene::applyUnit(const std::array<int, 3>& slots) {
    guardianUnit* unit = unitAt(selectUnitNum);
    ServerApiCalls* api = ServerApiCalls::getInstance();
    if (unit) {
        // Every slot whose animal changed is told to the server, so the record and the server agree; an
        // emptying of an already empty selected slot is still sent, as the player asked for it.
        Player::PlayerParam* p = record();
        const int selected = p ? p->selectSlot : 0;
        for (int slot = 0; slot < 3; ++slot) {
            int& held = slotOf(*unit, slot);
            const int want = slots[static_cast<size_t>(slot)];
            // Unchanged slots are skipped, except the selected one. Going from {5, 8, 0} to {0, 8,
            // 0} with slot 2 selected sends slots 0 and 2.
            if (held == want && slot != selected) continue;
            held = want;
            // The server command counts slots from 1, the record from 0.
            api->serverApi_SendProtectAnimal(selectUnitNum, slot + 1, want);
        }
    }
    SceneManager* scenes = SceneManager::getInstance();
    scenes->changeScene(0, SceneManager::POP);
    // Runs after the record is updated, so the customisation scene redraws with the new ids.
    if (MultiResolutionLayer* customize = scenes->getScene(kCustomizeScene)) customize->refreshScene();
}
