/*
 * Shows a popup with a content panel and a scrolling column of buttons, either for an item that
 * may be sold or for an animal or plant whose buttons the caller supplies. Both kinds go through
 * setContent, which puts the panel in the frame, and buildButtons, which adds the rows. init must
 * run first, because it creates the frame both of them write to. Selling opens a number chooser on
 * top; when that ends, _endCallback runs and both layers close.
 */
#include "menus/ItemPopLayer.h"

#include <cstdio>

#include "Util/CustomMenu.h"
#include "Util/CustomScrollNode.h"
#include "Util/Kob_SoundManager.h"
#include "Util/StringManager.h"
#include "data/Animal.h"
#include "data/AnimalManager.h"
#include "data/ItemManager.h"
#include "data/PlantManager.h"
#include "data/Player.h"
#include "data/PlayerManager.h"
#include "dungeon/guardian/GuardianManager.h"
#include "engine/base/Log.h"
#include "engine/scene/MenuItem.h"
#include "ui/BaseUI.h"
#include "ui/DialogLayer.h"
#include "ui/HeldButton.h"
#include "ui/PopUpLayer.h"
#include "ui/SelectNumPopLayer.h"

namespace {

// One letter more than the rarity: 0 gives a, 2 gives aaa. A negative rarity counts as 0, since
// turning a negative number into size_t would ask for an enormous string.
std::string rarityMarks(int rarity) {
    return std::string(static_cast<size_t>(rarity < 0 ? 1 : rarity + 1), 'a');
}

}  // namespace

ItemPopLayer::ItemPopLayer() = default;

ItemPopLayer::~ItemPopLayer() {
    engine::log("ItemPopLayer destructor");
}

bool ItemPopLayer::init() {
    closeCallback = nullptr;
    _touchButtonIndex = 0;
    _isTouchButton = false;
    _frameUi = BaseUI::create();
    _frameUi->setData(kFrameScreen, 0);
    playWindowOpen(_frameUi, kFrameRow);
    addChild(_frameUi, kFrameZ);
    // buildButtons appends to this list and its callers index it from 0, so it has to start empty.
    _buttonList.clear();
    return true;
}

void ItemPopLayer::closePop() {
    // A second call while the window is closing does nothing, so the close animation is not
    // started again.
    if (isClosing) return;
    isClosing = true;
    playWindowClose(_frameUi, kFrameRow, ModalLayer::kFadeSeconds);
}

void ItemPopLayer::setContent(int screen) {
    // Makes a new panel on each call, so texts and images can be set only after it.
    _contentUi = BaseUI::create();
    _contentUi->setData(screen, 0);
    _frameUi->setNode(0, _contentUi);
}

void ItemPopLayer::setData(itemParamPlayer item) {
    _itemParam = std::move(item);
    // Read from the member, because the argument has been moved from.
    const itemParamMaster& master = _itemParam.master;
    setContent(master.rare != 0 ? kRareItemScreen : kItemScreen);
    _contentUi->setText(0, master.name);
    _contentUi->setText(2, master.description1);
    _contentUi->setText(3, master.description2);
    const std::string price = std::to_string(master.sell);
    _contentUi->setBMFontText(2, price);
    _contentUi->setBMFontText(3, price);
    _contentUi->setIsNodeVisible(0, false);
    _contentUi->setIsNodeVisible(1, false);
    _contentUi->setImageFile(0, ItemManager::getInstance()->getIconFileNameActive(master.icon_id));

    // Only a flag of 0 allows the sale.
    const bool sellable = master.sell_flag == 0;
    // The second label is empty, so buildButtons leaves that button's text alone. The first button
    // of an unsellable item still answers a tap with the sound, but its action does nothing.
    buildButtons({sellable ? kSellLabel : kUnsellableLabel, ""}, {[this, sellable] {
                                                                      if (sellable) buySelect(this);
                                                                  },
                                                                  [this] { closePop(); }});
    // buildButtons hides both images of each button, so this one can be shown only afterwards.
    if (!sellable && !_buttonList.empty()) _buttonList[0]->setIsImageVisible(0, true);
}

void ItemPopLayer::buySelect(engine::Ref* /*sender*/) {
    _selectNumPopLayer = engine::createAutoreleased<SelectNumPopLayer>();
    _selectNumPopLayer->setParam(_itemParam.itemId, SelectNumPopLayer::SELL, 0, _itemParam.count);
    SelectNumPopLayer* chooser = _selectNumPopLayer.get();
    // The chooser is captured as a plain pointer: a counted reference held inside its own callback
    // would keep it alive for good.
    _selectNumPopLayer->_endCallback = [this, chooser](engine::Ref*) {
        // The end callback may drop the last outside reference to this popup, and closePop still
        // needs it, so one is held to the end. The callback is copied before the call so that it
        // may replace _endCallback while it runs.
        engine::RefPtr<ItemPopLayer> keep(this);
        if (_endCallback) {
            Callback callback = _endCallback;
            callback(this);
        }
        chooser->closePop();
        closePop();
    };
    addChild(_selectNumPopLayer.get(), kChooserZ);
}

void ItemPopLayer::setParamData(int kind, int id, const std::vector<std::string>& labels,
                                const std::vector<int>& cells, const std::vector<Callback>& callbacks) {
    this->id = id;
    // Any kind other than a plant is treated as an animal, both here and in setData.
    if (kind != kPlant) {
        AnimalManager* animals = AnimalManager::getInstance();
        const int type = animals->getAnimalDungeonMagicType(id);
        // The level is the held animal's; an animal the player does not hold shows level 0 and logs it.
        int level = 0;
        Player* player = PlayerManager::getInstance()->player;
        if (const Animal* held = player ? player->getAnimalfromId(id) : nullptr) {
            level = held->level;
        } else {
            engine::log("-- ItemPopLayer: animal %d is not held --", id);
        }
        GuardianManager* guardian = GuardianManager::getInstance();
        char line[256];
        std::snprintf(line, sizeof line, "%s Lv%d", guardian->getDungeonMagicName(type).c_str(), level);
        // The texts go by position: 0 the information for that level, 1 the magic name with its
        // level, 2 the mana figure.
        setData(kind, animals->getAnimalName(id), animals->getAnimalIconName(id), animals->getAnimalRare(id),
                {guardian->getMagicLevelInfo(level, type), line, std::to_string(animals->getDefalutMana(id))},
                labels, cells, callbacks);
        return;
    }
    PlantManager* plants = PlantManager::getInstance();
    setData(kind, plants->getName(id), plants->getIconName(id), plants->getRare(id), {"", ""}, labels, cells,
            callbacks);
}

void ItemPopLayer::setData(int kind, const std::string& name, const std::string& icon, int rarity,
                           const std::vector<std::string>& texts, const std::vector<std::string>& labels,
                           const std::vector<int>& cells, const std::vector<Callback>& callbacks) {
    this->kind = kind;
    // Kept in members because the button actions run long after this call has returned.
    buttonNames = labels;
    buttonCells = cells;
    buttonCallbacks = callbacks;
    // A missing text reads as empty, so a caller may pass fewer than the panel uses.
    const auto text = [&texts](size_t i) { return i < texts.size() ? texts[i] : std::string(); };
    if (kind != kPlant) {
        setContent(kAnimalScreen);
        _contentUi->setIsNodeVisible({true, true, false});
        _contentUi->setText(1, text(1));
        _contentUi->setText(2, text(0));
        _contentUi->setText(3, "");
        _contentUi->setBMFontText(0, text(2));
        _contentUi->setBMFontText(1, text(2));
        _contentUi->setImageFile(2, ItemManager::getInstance()->getIconFileNameActive(kManaIcon));
        _contentUi->setBMFontText(4, rarityMarks(rarity));
    } else {
        setContent(kPlantScreen);
        _contentUi->setIsNodeVisible({false, false, false});
        _contentUi->setText(2, text(0));
        _contentUi->setText(3, "");
        _contentUi->setBMFontText(2, rarityMarks(rarity));
    }
    _frameUi->setPositionY(kParamFrameY);
    _contentUi->setText(0, name);
    _contentUi->setImageFile(0, icon);

    // Rows beyond the shorter of the caller's lists get no button: a missing cell or callback is a
    // caller's slip that must not read past a list.
    size_t rows = labels.size();
    if (cells.size() < rows || callbacks.size() < rows) {
        engine::log("-- ItemPopLayer: %zu labels, %zu cells, %zu callbacks --", labels.size(), cells.size(),
                    callbacks.size());
        // With 3 labels, 2 cells and 3 callbacks this gives 2, and the third label is dropped.
        rows = std::min({rows, cells.size(), callbacks.size()});
    }
    std::vector<std::string> shown(labels.begin(), labels.begin() + static_cast<std::ptrdiff_t>(rows));
    std::vector<std::function<void()>> actions;
    for (size_t n = 0; n < rows; ++n) {
        // The callback is looked up by number at the tap, so a change to buttonCallbacks after
        // building still takes effect. It is copied before the call, so it stays valid even if it
        // replaces that list.
        actions.push_back([this, n] {
            if (n < buttonCallbacks.size() && buttonCallbacks[n]) {
                Callback callback = buttonCallbacks[n];
                callback(this);
            }
        });
    }
    buildButtons(shown, actions);
    StringManager* strings = StringManager::getInstance();
    for (size_t n = 0; n < rows; ++n) {
        BaseUI* button = _buttonList[n];
        button->setPartsCell(0, cells[n] + kFaceCellBase);
        // The cell also decides the lettering: any cell other than 0 takes the marked font row,
        // and cell 0 the plain one.
        const int fontRow = cells[n] != 0 ? kMarkedFontRow : kPlainFontRow;
        button->setTextColorSet(0, strings->getFontColorIn(fontRow), strings->getFontColorOut(fontRow),
                                kOutlineWidth);
    }
}

// Makes one menu row for each label and appends its button to _buttonList. The nesting runs from
// the button through its row panel, menu item, menu, scroll node and button area to node 1 of the
// frame.
void ItemPopLayer::buildButtons(const std::vector<std::string>& labels,
                                const std::vector<std::function<void()>>& actions) {
    CustomMenu* menu = CustomMenu::create();
    for (size_t n = 0; n < labels.size(); ++n) {
        const int row = static_cast<int>(n);
        engine::MenuItem* item = engine::MenuItem::create();
        // Each row gets the same fixed size, matching the row height handed to the scroll node
        // below, where 4 labels mean 4 rows of kRowHeight.
        item->setContentSize(engine::Size(kRowWidth, kRowHeight));
        item->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        item->setTag(row);
        BaseUI* rowUi = BaseUI::create();
        rowUi->setData(kButtonRowScreen, 0);
        BaseUI* button = BaseUI::create();
        button->setData(kButtonScreen, 0);
        if (!labels[n].empty()) button->setText(0, labels[n]);
        button->setIsImageVisible({false, false});
        // A label without an action still gets a button, which only plays the sound. The action is
        // copied because the list passed in may be gone by the time of a tap.
        const std::function<void()> action = n < actions.size() ? actions[n] : std::function<void()>();
        // The rows share one pressed flag and one index, so the row number tells which of them is
        // held.
        ui::bindHeldButton(button, _isTouchButton, _touchButtonIndex, row, [action] {
            Kob_SoundManager::PlaySound(kButtonSound);
            if (action) action();
        });
        rowUi->setNode(0, button);
        item->addChild(rowUi);
        menu->addChild(item);
        _buttonList.push_back(button);
    }
    menu->alignItemsVerticallyWithPadding(0.0f);
    CustomScrollNode* scroll = CustomScrollNode::create();
    scroll->initialize(engine::Vec2(0.0f, 0.0f), engine::Size(kRowWidth, kViewHeight));
    scroll->setScrollHeight(menu, static_cast<int>(labels.size()), static_cast<int>(kRowHeight), 0);
    BaseUI* area = BaseUI::create();
    area->setData(kButtonAreaScreen, 0);
    area->setNode(0, scroll);
    _frameUi->setNode(1, area);
}
