/*
 * Builds a shop screen that lists the items not yet held, dresses preview figures in the selected
 * one and carries a buy through to the server. Every list change runs the same chain: changeSort
 * loads and sorts saleList, refreshList turns it into cells, then updateAvatar and updateBuyButton
 * bring the selection up to date. saleList, cells and the menu item tags share one index, so they
 * have to be rebuilt together. A buy passes from buttonBuy through the popup's close callback to
 * purchase, and from there pollPurchase moves it forward once per frame. busy stays set from the
 * opening of the popup until the buy is dropped or answered.
 */
#include "shop/ShopAvatarScene.h"

#include <algorithm>
#include <cstdio>

#include "Util/CustomMenu.h"
#include "Util/CustomScrollNode.h"
#include "Util/Kob_SoundManager.h"
#include "Util/StringManager.h"
#include "anime/AnimeManager.h"
#include "anime/AnimeSprite.h"
#include "data/ItemManager.h"
#include "data/Player.h"
#include "data/PlayerManager.h"
#include "dungeon/avatar/CharacterManager.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/scene/MenuItem.h"
#include "net/ServerApiCalls.h"
#include "shop/SortMasterItemElement.h"
#include "shop/SortMasterItemPrice.h"
#include "ui/BaseUI.h"
#include "ui/HeldButton.h"
#include "ui/PopUpLayer.h"
#include "ui/SortPopUpLayer.h"

using engine::valueOf;

namespace {

// onTap tells the three buttons apart by these ids; an id other than the first two is treated as
// the buy button.
constexpr int kSortButtonId = 0;
constexpr int kOrderButtonId = 1;
constexpr int kBuyButtonId = 2;

Player* player() {
    return PlayerManager::getInstance()->player;
}

// Without a player this gives 0, so an item with a price above 0 counts as too expensive.
int coins() {
    return player() ? valueOf(player()->playerParam.user_info, "coin").asInt() : 0;
}

}  // namespace

// Gives null only when the engine scene itself can't be made; if the layer fails, the scene is
// still returned, but without it.
engine::Scene* ShopAvatarScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (scene == nullptr) return nullptr;
    if (ShopAvatarScene* layer = engine::createAutoreleased<ShopAvatarScene>()) scene->addChild(layer);
    return scene;
}

// The sprites came from AnimeManager::createAnime, so they are handed back through removeSprite.
// Slots that init left null, such as figures 1 and 2 in guardian mode, are skipped.
ShopAvatarScene::~ShopAvatarScene() {
    engine::log("ShopAvatarScene destructor");
    AnimeManager* animes = AnimeManager::getInstance();
    for (AnimeSprite*& figure : figures) {
        if (figure) animes->removeSprite(figure);
        figure = nullptr;
    }
    if (emptySprite) animes->removeSprite(emptySprite);
}

bool ShopAvatarScene::init() {
    engine::log("-- ShopAvatarScene init --");
    if (!WorldSceneLayer::init(3, false)) return false;
    // The tab stored in the player record picks the shop. From here on, a value other than
    // kAvatarMode is handled as the guardian shop.
    mode = player() ? player()->playerParam.shopOpenTab : kAvatarMode;
    descending = false;
    isTouching = false;
    pressedButton = 0;
    selectedSort = 0;
    // selectedSort is an index into this vector and not a sort id: index 0 means kPriceSort (8)
    // and index 1 means kElementSort (0).
    sortOptions = {kPriceSort, kElementSort};
    createHeadLine(mode == kAvatarMode ? 23 : 22, 0, 0);

    shopFrame = BaseUI::create();
    shopFrame->setData(kFrameScreen, 0);
    addChild(shopFrame, kFrameZ);
    shopFrame->setAnime(2, 1, 1);
    shopFrame->setTriggerCallback(2, 0, [this](engine::Ref*) { shopFrame->setAnimeStep(2, 0); });
    shopFrame->setIsTextVisible(std::vector<bool>{false, false});
    shopFrame->setIsImageVisible(std::vector<bool>{false, false});
    shopFrame->setIsBMFontVisble(0, false);

    sortButton = makeButton(kSortButtonScreen, kSortButtonId);
    sortButton->setPartsCell(0, kSortCell);
    sortButton->setText(0, ItemManager::getInstance()->getSortName(kPriceSort));
    shopFrame->setNode(0, sortButton);
    orderButton = makeButton(kOrderButtonScreen, kOrderButtonId);
    orderButton->setPartsCell(0, kAscendingCell);
    shopFrame->setNode(1, orderButton);

    preview = BaseUI::create();
    preview->setData(kPreviewScreen, 0);
    preview->setIsImageVisible(0, false);
    shopFrame->setNode(2, preview);

    detail = BaseUI::create();
    detail->setData(kDetailScreen, 0);
    detail->setText(std::vector<std::string>{"name", "text1", "text2"});
    detail->setBMFontText(0, "0");
    detail->setImageFile(0, ItemManager::getInstance()->getIconFileNameActive(kPriceIcon));
    shopFrame->setNode(2, detail);

    buyButton = makeButton(kBuyButtonScreen, kBuyButtonId);
    buyButton->setIsImageVisible(0, false);
    buyButton->setText(0, "購入する");
    buyButton->setPartsCell(0, kBuyCell);
    detail->setNode(0, buyButton);

    // refreshList writes to shopFrame and preview, so both must exist before this first load. It
    // also has to come before updateAvatar below, which reads saleList and cells.
    changeSort(kPriceSort);

    AnimeManager* animes = AnimeManager::getInstance();
    // The avatar shop needs three figures: slot 0 for an item worn by one sex, slots 1 and 2 for
    // an item shown on both. The guardian shop uses slot 0 alone.
    if (mode == kAvatarMode) {
        for (int n = 0; n < 3; ++n) {
            figures[n] = animes->createAnime(kAvatarAnime, 0);
            if (figures[n]) preview->setNode(n, figures[n]);
        }
    } else {
        figures[0] = animes->createAnime(kGuardianAnime, 0);
        if (figures[0]) {
            figures[0]->setScale(0.5f);
            preview->setNode(0, figures[0]);
        }
    }
    emptySprite = animes->createAnime(kEmptyAnime, 0);
    if (emptySprite) {
        emptySprite->setAnime(7, 0, false);
        emptySprite->setScale(0.7f);
        preview->setNode(3, emptySprite);
    }

    busy = false;
    // This runs after the figures are created, because it dresses them in the first item.
    // updateBuyButton follows it since it reads the price at the index chosen here.
    updateAvatar(0);
    updateBuyButton();
    // update, and with it the polling of a buy under way, depends on this call.
    scheduleUpdate();
    return true;
}

// The buttons are all bound to the same isTouching and pressedButton members, so the held state is
// common to them and the id says which one is meant.
BaseUI* ShopAvatarScene::makeButton(int screen, int id) {
    BaseUI* ui = BaseUI::create();
    ui->setData(screen, 0);
    ui::bindHeldButton(ui, isTouching, pressedButton, id, [this, id] { onTap(id); });
    return ui;
}

void ShopAvatarScene::onTap(int id) {
    if (id == kSortButtonId) {
        Kob_SoundManager::PlaySound(kButtonSound);
        showSort();
    } else if (id == kOrderButtonId) {
        Kob_SoundManager::PlaySound(kButtonSound);
        changeSortVector();
        updateAvatar(0);
        updateBuyButton();
    } else {
        buttonBuy();
    }
}

void ShopAvatarScene::update(float dt) {
    MultiResolutionLayer::update(dt);
    pollPurchase();
}

// Rebuilds saleList from the master items of the current type, in the master order; callers sort
// it afterwards. It takes out what the player holds and whatever is not unlocked.
void ShopAvatarScene::loadList() {
    saleList.clear();
    heldList.clear();
    const int type = mode == kAvatarMode ? kAvatarType : kGuardianType;
    saleList = ItemManager::getInstance()->getMasterList(type, 0);
    if (player()) heldList = player()->getGameItemList(type, 0);
    for (const itemParamPlayer& held : heldList) {
        // A held entry with a count of 0 or less does not count as owned, so its item stays on
        // sale.
        if (held.count <= 0) continue;
        auto it = std::find_if(saleList.begin(), saleList.end(),
                               [&held](const itemParamMaster& m) { return m.id == held.itemId; });
        if (it != saleList.end()) saleList.erase(it);
    }
    std::erase_if(saleList, [](const itemParamMaster& m) { return m.unlock_flag != 1; });
}

// Starts from a fresh ascending list each time, which refreshList then turns round if descending
// is set, so the chosen order survives a new sort. An id other than the two known ones leaves the
// master order.
void ShopAvatarScene::changeSort(int sortId) {
    loadList();
    if (sortId == kElementSort) {
        std::sort(saleList.begin(), saleList.end(), SortMasterItemElement());
    } else if (sortId == kPriceSort) {
        std::sort(saleList.begin(), saleList.end(), SortMasterItemPrice());
    }
    refreshList();
}

// Replaces the whole grid with one built from saleList. It expects saleList in ascending order,
// because it reverses the list in place when descending is set; calling it twice on the same
// descending list would flip it back.
void ShopAvatarScene::refreshList() {
    if (listView != nullptr) {
        listView->removeAllChildren();
        shopFrame->removeNode(3, listView);
        listView = nullptr;
    }
    if (descending) std::reverse(saleList.begin(), saleList.end());
    // cells and cellItems are plain pointers into the old grid, so they are emptied along with it,
    // before the early return for an empty list.
    cells.clear();
    cellItems.clear();
    cellRefs.clear();
    // With nothing left to sell, the notice texts and preview node 3, the empty sprite, replace
    // the figures and no grid is built. The row count below would give 1 for an empty list.
    if (saleList.empty()) {
        shopFrame->setIsTextVisible(2, true);
        shopFrame->setIsTextVisible(3, true);
        preview->setIsNodeVisible(std::vector<bool>{false, false, false, true});
        preview->setIsImageVisible(0, true);
        return;
    }
    shopFrame->setIsTextVisible(2, false);
    shopFrame->setIsTextVisible(3, false);
    preview->setIsNodeVisible(3, false);

    ItemManager* items = ItemManager::getInstance();
    const int count = static_cast<int>(saleList.size());
    // Rounds up to whole rows: 11 items give (11 - 1) / 5 + 1 = 3, and 10 items give 9 / 5 + 1 =
    // 2.
    const int rows = (count - 1) / kColumns + 1;
    CustomMenu* column = CustomMenu::create();
    std::vector<CustomMenu*> rowMenus;
    for (int r = 0; r < rows; ++r) {
        CustomMenu* rowMenu = CustomMenu::create();
        for (int j = 0; j < kColumns; ++j) {
            const int index = r * kColumns + j;
            // Each row gets five menu items even when the items run out, so that a short last row
            // lines up with the columns above. With 11 items the last row has one cell and four
            // blanks, which get no callback.
            engine::MenuItem* item = engine::MenuItem::create();
            item->setContentSize({kCellWidth, kCellHeight});
            item->setAnchorPoint({0.5f, 0.5f});
            // buttonItem reads this tag back as the index into saleList.
            item->setTag(index);
            if (index < count) {
                item->setCallback([this](engine::Ref* sender) { buttonItem(sender); });
                BaseUI* cell = BaseUI::create();
                cell->setData(kCellScreen, 0);
                // The cell's own button is switched off; the tap belongs to the menu item around
                // it.
                cell->setIsButtonTouch(0, false);
                cell->setIsImageVisible(std::vector<bool>{true, false, false, false, false, false});
                cell->setIsTextVisible(0, false);
                cell->setIsBMFontVisble(std::vector<bool>{false, false});
                cell->setImageFile(
                    0, items->getIconFileNameActive(saleList[static_cast<size_t>(index)].icon_id));
                item->addChild(cell);
                cells.push_back(cell);
                // Keeps a counted reference beside the plain pointer in cells, so the cell stays
                // alive as long as updateAvatar may use it.
                cellRefs.emplace_back(cell);
                cellItems.push_back(item);
            }
            rowMenu->addChild(item);
        }
        // Five cells of 116 with four gaps of 4 make 596, which fits the list width of 612.
        rowMenu->alignItemsHorizontallyWithPadding(4.0f);
        rowMenu->setPosition({0.0f, kCellHeight / 2.0f});
        engine::MenuItem* rowItem = engine::MenuItem::create();
        rowItem->setContentSize({0.0f, kCellHeight});
        rowItem->addChild(rowMenu);
        column->addChild(rowItem);
        rowMenus.push_back(rowMenu);
    }
    column->alignItemsVerticallyWithPadding(0.0f);
    listView = CustomScrollNode::create();
    listView->initialize({0.0f, 0.0f}, {kListWidth, kListHeight});
    listView->setScrollHeight(column, rows, static_cast<int>(kCellHeight), 0);
    listView->setSubMenu(rowMenus);
    shopFrame->setNode(3, listView);
}

// Reverses the list without loading it again. Turning to descending leaves the reversal to
// refreshList; turning back undoes it here, because refreshList then leaves the list as it is.
void ShopAvatarScene::changeSortVector() {
    descending = !descending;
    if (descending) {
        orderButton->setPartsCell(0, kDescendingCell);
    } else {
        orderButton->setPartsCell(0, kAscendingCell);
        std::reverse(saleList.begin(), saleList.end());
    }
    refreshList();
}

// Selects an item and shows its figures, texts and price. On an empty list it hides the detail
// panel and leaves selected unchanged, so code that indexes with selected must check for an empty
// list first.
void ShopAvatarScene::updateAvatar(int index) {
    if (saleList.empty()) {
        detail->setVisible(false);
        return;
    }
    detail->setVisible(true);
    // An index outside the list is pulled to the nearest end: with 4 items, 7 becomes 3 and -1
    // becomes 0.
    selected = std::clamp(index, 0, static_cast<int>(saleList.size()) - 1);
    const itemParamMaster& item = saleList[static_cast<size_t>(selected)];
    dressFigures(item);
    detail->setText(std::vector<std::string>{item.name, item.description1, item.description2});
    // The longest int has 11 characters with its sign, so 16 bytes hold it and the terminator.
    char price[16];
    std::snprintf(price, sizeof price, "%d", item.price);
    detail->setBMFontText(0, StringManager::convertNumericText(price));
    // Image 2 marks the selected cell; setting it on every cell also clears the previous mark.
    for (size_t i = 0; i < cells.size(); ++i) cells[i]->setIsImageVisible(2, static_cast<int>(i) == selected);
}

// The preview wears the selected item; a category the avatar table lacks leaves the figures as they are.
void ShopAvatarScene::dressFigures(const itemParamMaster& item) {
    const int c = item.category_id;
    auto dress = [c](AnimeSprite* figure, int cell) {
        if (figure == nullptr) return;
        // The integer division puts five neighbouring categories on one sheet number: 10 to 14 all
        // give 2. The cell number then picks the picture within it.
        for (int p = 0; p < figure->getPartCount(); ++p) figure->setPartsCellSsce(p, c / 5, cell);
    };
    if (mode != kAvatarMode) {
        if (figures[0]) {
            for (int p = 0; p < figures[0]->getPartCount(); ++p) figures[0]->setPartsSSCE(p, c);
        }
        return;
    }
    CharacterManager* characters = CharacterManager::getInstance();
    // Flag 0 shows the item on figures 1 and 2 with cell variants 0 and 1. Another flag shows
    // figure 0 alone, with variant 0 for flag 1 and variant 1 otherwise.
    const int sex = characters->getAvatarSexFlag(c);
    const bool single = sex != 0;
    preview->setIsNodeVisible(std::vector<bool>{single, !single, !single});
    if (single) {
        dress(figures[0], characters->getAvatarCellNo(c, sex == 1 ? 0 : 1));
    } else {
        dress(figures[1], characters->getAvatarCellNo(c, 0));
        dress(figures[2], characters->getAvatarCellNo(c, 1));
    }
}

// Locks the buy button and shows its image 0 when the coins don't cover the selected price. It
// must follow updateAvatar after a list change, since selected may still point past the end of a
// shorter list.
void ShopAvatarScene::updateBuyButton() {
    if (saleList.empty()) return;
    const int coin = coins();
    const int price = saleList[static_cast<size_t>(selected)].price;
    engine::log("nowGold:%d", coin);
    engine::log("price:%d", price);
    // The subtraction is done in 64 bits so it can't overflow. Having exactly the price is enough:
    // 300 coins against 300 leave 0, which is not short.
    const bool short_ = static_cast<int64_t>(coin) - price < 0;
    if (short_) engine::log("-- No Money --");
    buyButton->setIsImageVisible(0, short_);
    buyButton->setIsButtonTouch(0, !short_);
}

void ShopAvatarScene::buttonItem(engine::Ref* sender) {
    // The selection is frozen while a buy is open, so the item on display remains the one being
    // confirmed.
    if (busy || sender == nullptr) return;
    const int index = static_cast<engine::Node*>(sender)->getTag();
    updateAvatar(index);
    engine::log("-- avatar select %d --", index);
    updateBuyButton();
}

void ShopAvatarScene::showSort() {
    std::vector<std::string> labels;
    for (int id : sortOptions) labels.push_back(ItemManager::getInstance()->getSortName(id));
    SortPopUpLayer* popup = engine::createAutoreleased<SortPopUpLayer>();
    if (popup == nullptr) return;
    sortPopUp = popup;
    // labels is captured by copy because the callback runs after this function has returned.
    popup->setData("ソート", sortOptions, labels, [this, labels](engine::Ref* sender) {
        auto* picked = static_cast<SortPopUpLayer*>(sender);
        // The popup reports a position in sortOptions; it is clamped before it indexes sortOptions
        // and labels.
        selectedSort = std::clamp(picked->sortType, 0, static_cast<int>(sortOptions.size()) - 1);
        changeSort(sortOptions[static_cast<size_t>(selectedSort)]);
        sortButton->setText(0, labels[static_cast<size_t>(selectedSort)]);
        picked->closePopUp();
        // The new order puts other items at the old index, so the selection goes back to the first
        // one.
        updateAvatar(0);
        updateBuyButton();
    });
    popup->setSortType(selectedSort);
    addChildUi(popup);
}

// Checks the price again and opens the confirmation; nothing is sent from here. Every early return
// after busy is set has to clear it, or later taps on cells and on the buy button would be
// ignored.
void ShopAvatarScene::buttonBuy() {
    // The coins checked are the last merged reply's: nothing is bought while a reply is outstanding.
    ServerApiCalls* api = ServerApiCalls::getInstance();
    if (busy || saleList.empty() || api->isWorking()) return;
    engine::log("-- avatar buy --");
    // Cleared before the popup opens, so a popup closed without a choice counts as a no.
    answer = false;
    busy = true;
    const int coin = coins();
    const itemParamMaster item = saleList[static_cast<size_t>(selected)];
    const int64_t rest = static_cast<int64_t>(coin) - item.price;
    if (rest < 0) {
        busy = false;
        return;
    }
    PopUpLayer* popup = engine::createAutoreleased<PopUpLayer>();
    if (popup == nullptr) {
        busy = false;
        return;
    }
    confirmation = popup;
    // Makes the handler for either button: it only records the choice and closes the popup. The
    // purchase itself starts in closeCallback, so both choices end in the same place.
    auto choose = [this, popup](bool yes) {
        return [this, popup, yes](engine::Ref*) {
            if (!busy) return;
            answer = yes;
            engine::log(yes ? "-- pop close select yes --" : "-- pop close select no --");
            popup->closePopUp();
        };
    };
    popup->setData(4, {"購入確認", item.name, "", "", ""}, {9, 0, 1, 0, 0},
                   {0, 1, coin, static_cast<int>(rest)}, {2, 1, 0}, {"いいえ", "はい"},
                   {choose(false), choose(true)});
    // The id is kept apart from the selection, since the request goes out later, from
    // pollPurchase.
    buyItemId = item.id;
    popup->closeCallback = [this, popup](engine::Ref*) {
        // The reference is dropped only if it still belongs to this popup, so a newer confirmation
        // would not be lost.
        if (confirmation == popup) confirmation.reset();
        purchase();
    };
    popup->setIsActive(true);
    addChildUi(popup, kPopUpZ);

    navigator = BaseUI::create();
    navigator->setData(kNavigatorScreen, 0);
    navigator->setText(std::vector<std::string>{"コインを使って", "アバターをゲットできるよ！", "", ""});
    // The animation callbacks capture this local pointer and not the scene, so they touch nothing
    // but the navigator.
    BaseUI* nav = navigator;
    nav->setAnime(2, 1, 1);
    nav->setTriggerCallback(2, 0, [nav](engine::Ref*) { nav->setAnimeStep(2, 0); });
    nav->setAnime(3, 0, 1);
    nav->setTriggerCallback(3, 0, [nav](engine::Ref*) { nav->setAnimeStep(3, 0); });
    nav->setAnime(4, 0, 1);
    nav->setTriggerCallback(4, 0, [nav](engine::Ref*) { nav->setAnimeStep(4, 0); });
    nav->setPlayEndCallback(4, [nav](engine::Ref*) {
        nav->runAction(engine::Sequence::create(engine::DelayTime::create(1.0f),
                                                engine::CallFunc::create([nav] {
                                                    nav->setAnime(4, 0, 0);
                                                    engine::log("-- navi play end --");
                                                }),
                                                nullptr));
    });
    nav->setIsAnimeVisible(6, false);
    // As a child of the popup, the navigator is shown and removed together with it.
    popup->addChild(nav);
}

// The confirmation has closed: with "はい" the buy goes to the server and the shop waits for its answer.
void ShopAvatarScene::purchase() {
    if (!answer) {
        busy = false;
        return;
    }
    // Used up at once, so one confirmation can start only one buy.
    answer = false;
    buy = Buy::Waiting;
    setIsLoading(true, 0);
    // Tries straight away instead of waiting for the next frame; if a command is still running,
    // update tries again.
    pollPurchase();
}

// Takes a confirmed buy one step further whenever the command layer is idle: Waiting sends the
// request, Sent reads the result. The two steps fall in separate calls, because the sending step
// returns at once.
void ShopAvatarScene::pollPurchase() {
    if (buy == Buy::None) return;
    ServerApiCalls* api = ServerApiCalls::getInstance();
    if (api->isWorking()) return;
    if (buy == Buy::Waiting) {
        // The count must be read before the request goes out. If it was 2 and is still 2
        // afterwards, the buy was accepted; if it has become 3, it failed.
        failuresBefore = api->failedCount;
        buy = Buy::Sent;
        api->serverApi_BuyItem(buyItemId, 1);
        return;
    }
    // The state and the lock are cleared before the result is examined, so the shop becomes usable
    // again after a refusal as well.
    buy = Buy::None;
    busy = false;
    setIsLoading(false, 0);
    if (api->failedCount != failuresBefore) {
        engine::log("-- ShopAvatarScene: BuyItem was refused; nothing is added --");
        updateBuyButton();
        return;
    }
    PlayerManager* players = PlayerManager::getInstance();
    // The player record has to be updated before changeSort, because loadList removes the bought
    // item by looking at the held items, and updateBuyButton reads the new coins.
    players->serverDataUpdate();
    players->updateUserItemData();
    changeSort(sortOptions[static_cast<size_t>(selectedSort)]);
    updateAvatar(0);
    updateBuyButton();
}

void ShopAvatarScene::returnCallback(engine::Ref*) {
    engine::log("return push");
}
