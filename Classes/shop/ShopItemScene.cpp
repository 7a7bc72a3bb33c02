/*
 * Lists the unlocked items of one type by price and opens the quantity chooser for the row that is
 * tapped. saleList holds the loaded items in ascending order, and getShownList derives the visible
 * order from it, both for drawing the rows and for finding the tapped item. Changing the sort
 * reloads that list, while flipping the direction only redraws it. Each button reports an id to
 * onTap and shares one touch flag with the others. Every frame update polls the server layer and
 * merges a ready reply, except while the chooser has a trade running.
 */
#include "shop/ShopItemScene.h"

#include <algorithm>

#include "Util/CustomMenu.h"
#include "Util/CustomScrollNode.h"
#include "Util/Kob_SoundManager.h"
#include "Util/StringManager.h"
#include "data/ItemManager.h"
#include "data/PlayerManager.h"
#include "engine/base/Log.h"
#include "engine/scene/MenuItem.h"
#include "net/ServerApiCalls.h"
#include "shop/SortMasterItemPrice.h"
#include "ui/BaseUI.h"
#include "ui/DialogLayer.h"
#include "ui/HeldButton.h"
#include "ui/PopUpLayer.h"
#include "ui/SelectNumPopLayer.h"
#include "ui/SortPopUpLayer.h"

namespace {

// Ids passed to makeButton and read back in onTap. Rows take the ids from 2 upwards, so a new
// fixed button needs an id below kFirstRowId and kFirstRowId has to move up with it.
constexpr int kSortButtonId = 0;
constexpr int kOrderButtonId = 1;
constexpr int kFirstRowId = 2;

std::string sortLabel(int sortId) {
    return ItemManager::getInstance()->getSortName(sortId);
}

}  // namespace

// If the layer cannot be made, the scene is still returned, just empty. Null means that the scene
// itself could not be made.
engine::Scene* ShopItemScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (scene == nullptr) return nullptr;
    if (ShopItemScene* layer = engine::createAutoreleased<ShopItemScene>()) scene->addChild(layer);
    return scene;
}

ShopItemScene::~ShopItemScene() {
    engine::log("ShopItemScene destructor");
}

bool ShopItemScene::init() {
    engine::log("-- ShopItemScene init --");
    if (!WorldSceneLayer::init(3, false)) return false;
    ServerApiCalls* api = ServerApiCalls::getInstance();
    api->serverApi_GetUserAnimalPlant(0);
    api->serverApi_GetPlayerStatus();
    // Stays on until pollReplies first finds the server layer idle.
    setIsLoading(true, 0);
    isTouching = false;
    descending = false;
    selectedSort = 0;
    pressedRow = 0;
    createHeadLine(kTitleRow, 0, 0);

    frame = BaseUI::create();
    frame->setData(kFrameScreen, 0);
    frame->setAnime(2, 1, 1);
    frame->setTriggerCallback(2, 0, [this](engine::Ref*) { frame->setAnimeStep(2, 0); });
    addChild(frame, kFrameZ);
    frame->setIsTextVisible(std::vector<bool>{false, false});
    frame->setIsImageVisible(std::vector<bool>{false, false});
    frame->setIsBMFontVisble(0, false);

    sortButton = makeButton(kSortButtonScreen, kSortButtonId);
    sortButton->setPartsCell(0, kSortCell);
    sortButton->setText(0, sortLabel(kPriceSort));
    frame->setNode(0, sortButton);
    orderButton = makeButton(kOrderButtonScreen, kOrderButtonId);
    orderButton->setPartsCell(0, kAscendingCell);
    frame->setNode(1, orderButton);

    // Comes after the frame and orderButton exist, because changeSort ends in refreshList, which
    // uses both.
    changeSort(kPriceSort);
    scheduleUpdate();
    return true;
}

// isTouching and pressedButton are handed over as shared state, so every button made here takes
// part in the same one-at-a-time hold. The tap handler captures the id by value and leaves the
// choice of action to onTap.
BaseUI* ShopItemScene::makeButton(int screen, int id) {
    BaseUI* ui = BaseUI::create();
    ui->setData(screen, 0);
    ui::bindHeldButton(ui, isTouching, pressedButton, id, [this, id] { onTap(id); });
    return ui;
}

void ShopItemScene::onTap(int id) {
    if (id == kSortButtonId) {
        Kob_SoundManager::PlaySound(kButtonSound);
        showSort();
    } else if (id == kOrderButtonId) {
        Kob_SoundManager::PlaySound(kButtonSound);
        changeSortVector();
    } else {
        // Undoes the offset added in refreshList: the third row has tag 2 and id 4, and 4 - 2
        // gives row 2 again.
        pressedRow = id - kFirstRowId;
        buttonBuy();
        Kob_SoundManager::PlaySound(kButtonSound);
    }
}

void ShopItemScene::update(float dt) {
    MultiResolutionLayer::update(dt);
    pollReplies();
}

// Runs on every frame. While a request is in flight or the chooser is trading it touches nothing;
// otherwise it ends the loading state and merges a reply if one is ready.
void ShopItemScene::pollReplies() {
    ServerApiCalls* api = ServerApiCalls::getInstance();
    // A trade of the chooser merges its own reply.
    if (api->isWorking() || (chooser && chooser->isTradeUnderWay())) return;
    setIsLoading(false, 0);
    if (api->isResultReady) PlayerManager::getInstance()->serverDataUpdate();
}

// Returns a reversed copy and leaves saleList ascending, so descending is the exact mirror of
// ascending, equal prices included. With prices 10, 20, 30, row 0 is the 30 item when descending.
std::vector<itemParamMaster> ShopItemScene::getShownList() const {
    std::vector<itemParamMaster> shown = saleList;
    if (descending) std::reverse(shown.begin(), shown.end());
    return shown;
}

void ShopItemScene::loadList() {
    saleList = ItemManager::getInstance()->getMasterList(kItemType, 0);
    // Anything other than exactly 1 in unlock_flag keeps an item out of the shop.
    std::erase_if(saleList, [](const itemParamMaster& item) { return item.unlock_flag != 1; });
}

// Loads the items again before sorting, so the unlock state is read anew. An id other than
// kPriceSort leaves them in the order getMasterList gave.
void ShopItemScene::changeSort(int sortId) {
    loadList();
    if (sortId == kPriceSort) std::sort(saleList.begin(), saleList.end(), SortMasterItemPrice());
    refreshList();
}

void ShopItemScene::refreshList() {
    // The old list has to leave node 2 before a new one is set there. The pointer is nulled as
    // well, since the empty case below returns without making a new list.
    if (listView != nullptr) {
        frame->removeNode(2, listView);
        listView = nullptr;
    }
    StringManager* strings = StringManager::getInstance();
    const std::vector<std::string> names = strings->getListButton(kListTextRow);
    const std::vector<int> cells = strings->getListButtonCell(kListTextRow);
    const std::string label = names.empty() ? std::string() : names.front();
    const int cell = cells.empty() ? 0 : cells.front();
    orderButton->setPartsCell(0, descending ? kDescendingCell : kAscendingCell);
    const std::vector<itemParamMaster> shown = getShownList();
    // These pointers belong to the rows of the list just removed, so they go even when no new rows
    // follow.
    rowButtons.clear();
    // A row that was held when the list was replaced can no longer report its release. Without
    // this reset the shared flag could stay set and block the buttons that remain.
    isTouching = false;
    // With nothing to sell, texts 2 and 3 of the frame are shown in place of a list.
    if (shown.empty()) {
        frame->setIsTextVisible(2, true);
        frame->setIsTextVisible(3, true);
        return;
    }
    frame->setIsTextVisible(2, false);
    frame->setIsTextVisible(3, false);

    ItemManager* items = ItemManager::getInstance();
    CustomMenu* menu = CustomMenu::create();
    for (size_t n = 0; n < shown.size(); ++n) {
        const itemParamMaster& item = shown[n];
        const int tag = static_cast<int>(n);
        engine::MenuItem* entry = engine::MenuItem::create();
        entry->setContentSize({kRowWidth, kRowHeight});
        entry->setAnchorPoint({0.5f, 0.5f});
        entry->setTag(tag);
        BaseUI* row = BaseUI::create();
        row->setData(kRowScreen, 0);
        row->setText(std::vector<std::string>{item.name, item.description1, item.description2});
        row->setBMFontText(1, std::to_string(item.price));
        row->setIsBMFontVisble(0, false);
        row->setImageFile(0, items->getIconFileNameActive(item.icon_id));
        row->setIsImageVisible(std::vector<bool>{true, false, true, false});

        // The id is built from the position in the shown order, not from the item's own id, so it
        // is valid only for this build of the list.
        BaseUI* rowButton = makeButton(kRowButtonScreen, kFirstRowId + tag);
        rowButton->setIsBMFontVisble(std::vector<bool>{false, false});
        rowButton->setIsImageVisible(0, false);
        rowButton->setText(0, label);
        rowButton->setPartsCell(0, cell + kRowButtonCellOffset);
        rowButton->setTextColorSet(0, strings->getFontColorIn(cell), strings->getFontColorOut(cell), 3);
        rowButton->setTag(tag);
        rowButtons.push_back(rowButton);
        row->setNode(0, rowButton);
        entry->addChild(row);
        menu->addChild(entry);
    }
    menu->alignItemsVerticallyWithPadding(0.0f);
    listView = CustomScrollNode::create();
    listView->initialize({0.0f, 0.0f}, {kRowWidth, kListHeight});
    listView->setScrollHeight(menu, static_cast<int>(shown.size()), static_cast<int>(kRowHeight), 0);
    frame->setNode(2, listView);
}

void ShopItemScene::changeSortVector() {
    descending = !descending;
    orderButton->setPartsCell(0, descending ? kDescendingCell : kAscendingCell);
    refreshList();
}

void ShopItemScene::showSort() {
    const std::vector<int> ids = {kPriceSort};
    std::vector<std::string> labels;
    for (int id : ids) labels.push_back(sortLabel(id));
    SortPopUpLayer* popup = engine::createAutoreleased<SortPopUpLayer>();
    if (popup == nullptr) return;
    sortPopUp = popup;
    // ids and labels are captured by value because the callback runs after showSort has returned.
    // selectedSort is a position in ids, not a sort id, which is why it can be given to
    // setSortType when the popup opens again.
    popup->setData("ソート", ids, labels, [this, ids, labels](engine::Ref* sender) {
        auto* picked = static_cast<SortPopUpLayer*>(sender);
        // Keeps the popup's answer inside ids: with one entry the range is 0 to 0, so a sortType
        // of 3 becomes 0. ids must not be empty, since the upper bound would then be -1.
        selectedSort = std::clamp(picked->sortType, 0, static_cast<int>(ids.size()) - 1);
        changeSort(ids[static_cast<size_t>(selectedSort)]);
        sortButton->setText(0, labels[static_cast<size_t>(selectedSort)]);
        picked->closePopUp();
    });
    popup->setSortType(selectedSort);
    addChildUi(popup);
}

void ShopItemScene::buttonBuy() {
    const std::vector<itemParamMaster> shown = getShownList();
    // pressedRow is checked against the list as it stands now, so a row number without an item
    // behind it buys nothing.
    if (pressedRow < 0 || pressedRow >= static_cast<int>(shown.size())) return;
    const int itemId = shown[static_cast<size_t>(pressedRow)].id;
    showSelectNum(itemId);
    engine::log("-- buy item %d --", itemId);
}

void ShopItemScene::showSelectNum(int itemId) {
    // The chooser counts the coins of the record: only with every reply in are they the server's.
    ServerApiCalls* api = ServerApiCalls::getInstance();
    // The tap is dropped, not queued, when a chooser is already open or a reply is still awaited
    // or unmerged; the player has to tap again.
    if (chooser || api->isWorking() || api->isResultReady) return;
    SelectNumPopLayer* popup = engine::createAutoreleased<SelectNumPopLayer>();
    if (popup == nullptr) return;
    chooser = popup;
    popup->setParam(itemId, SelectNumPopLayer::BUY, 0, kMaxQuantity);
    // Closes the chooser and asks for the player status again, so the next merge in pollReplies
    // brings in the record as it stands after the trade.
    popup->_endCallback = [this](engine::Ref* sender) {
        if (auto* self = dynamic_cast<SelectNumPopLayer*>(sender)) self->closePop();
        ServerApiCalls::getInstance()->serverApi_GetPlayerStatus();
        setIsLoading(true, 0);
    };
    popup->closeCallback = [this, popup](engine::Ref*) {
        // Compares pointers so that a late close of an old chooser does not release a newer one.
        // Until the reset, showSelectNum refuses to open another. popup is captured as a plain
        // pointer, because a counted one inside its own callback would keep it alive.
        if (chooser == popup) chooser.reset();
    };
    addChildUi(popup, kChooserZ);
}

void ShopItemScene::returnCallback(engine::Ref*) {
    engine::log("return push");
}
