/*
 * Builds and closes a popup that lists received rewards as icons with counts. init makes the frame
 * with its body variants hidden, so it has to come before setData, which picks a variant by reward
 * count, hangs the close button and the scrolling list in its nodes and makes a cell for each
 * reward in the layout. Closing runs through two flags shared with the frame's callbacks:
 * isClosing lets the frame's animation run on, and isFinished makes its end count once. That end
 * hands control to closeCallback.
 */
#include "event/BingoGetLayer.h"

#include <cstdio>

#include "Util/CustomMenu.h"
#include "Util/CustomScrollNode.h"
#include "Util/Kob_SoundManager.h"
#include "data/AnimalManager.h"
#include "data/ItemManager.h"
#include "data/PlantManager.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/MenuItem.h"
#include "ui/BaseUI.h"
#include "ui/HeldButton.h"

namespace {

// Fields are group node, close node, list node and list height. The heights hold one, two or three
// rows of 118: 134, 260 against 236, and 386 against 354.
constexpr BingoGetLayer::Variant kVariants[] = {
    {1, 2, 3, 134.0f},
    {4, 5, 6, 260.0f},
    {7, 8, 9, 386.0f},
};
// Cells per row for 1 to 12 rewards.
const std::vector<int> kRows[] = {
    {1}, {2}, {3}, {4}, {2, 3}, {3, 3}, {3, 4}, {4, 4}, {3, 3, 3}, {2, 4, 4}, {3, 4, 4}, {4, 4, 4},
};
// Length of the visibility list makeCell passes for a cell's images.
constexpr int kCellImages = 6;

// Values that makeCell compares with a reward's type; other values fall to its default branch.
enum RewardType { kItem = 1, kAnimal = 2, kPlant = 3 };

}  // namespace

// The limits follow the row counts in kRows: 1 to 4 rewards take one row, 5 to 8 two, 9 to 12
// three. A count of 0 gets the smallest variant, one above twelve the largest.
const BingoGetLayer::Variant& BingoGetLayer::variantFor(int count) {
    if (count <= 4) return kVariants[0];
    if (count <= 8) return kVariants[1];
    return kVariants[2];
}

// The range check guards the table index, as entry count - 1 serves each count: 5 reads kRows[4],
// which is {2, 3}.
std::vector<int> BingoGetLayer::rowsFor(int count) {
    if (count < 1 || count > kMaxRewards) return {};
    return kRows[count - 1];
}

BingoGetLayer::~BingoGetLayer() {
    closeCallback = nullptr;
}

bool BingoGetLayer::init() {
    if (!engine::Layer::init()) return false;
    frame = BaseUI::create();
    frame->setData(kFrameScreen, 0);
    frame->setAnime(kFrameRow, 1, 1);
    // Until isClosing is set, each trigger puts the row back to step 0; afterwards the animation
    // is left to run to its end.
    frame->setTriggerCallback(kFrameRow, 0, [this](engine::Ref*) {
        if (!isClosing) frame->setAnimeStep(kFrameRow, 0);
    });
    frame->setPlayEndCallback(kFrameRow, [this](engine::Ref*) {
        if (isFinished) return;
        isFinished = true;
        // The owner removes the popup inside the callback, which may drop the last reference; this
        // one keeps the object alive until the lambda returns.
        engine::RefPtr<BingoGetLayer> keep(this);
        if (closeCallback) {
            // Running a copy lets the callback clear or replace closeCallback without destroying
            // the function being executed.
            Callback callback = closeCallback;
            callback(this);
        }
    });
    addChild(frame);
    for (const Variant& variant : kVariants) frame->setIsNodeVisible(variant.groupNode, false);
    return true;
}

void BingoGetLayer::setData(const std::string& title, const std::vector<std::string>& lines,
                            const std::vector<bingoReward>& given) {
    rewards = given;
    frame->setText(0, title);
    frame->setText(1, lines.size() > 0 ? lines[0] : std::string());
    frame->setText(2, lines.size() > 1 ? lines[1] : std::string());
    const int count = static_cast<int>(rewards.size());
    const std::vector<int> rowSizes = rowsFor(count);

    closeButton = BaseUI::create();
    closeButton->setData(kCloseScreen, 0);
    closeButton->setIsImageVisible(std::vector<bool>{false, false, false});
    closeButton->setIsTextVisible(std::vector<bool>{true, false, false});
    closeButton->setPartsCell(0, kCloseCell);
    closeButton->setText(0, kCloseText);
    ui::bindHeldButton(closeButton, isPressed, [this] {
        closeDialog();
        Kob_SoundManager::PlaySound(kButtonSound);
    });

    // With no rewards or more than twelve, rowSizes is empty: a variant is still shown, but its
    // list has no cells.
    const Variant& variant = variantFor(count);
    frame->setIsNodeVisible(variant.groupNode, true);
    frame->setNode(variant.closeNode, closeButton);

    cells.clear();
    std::vector<engine::MenuItem*> holders;
    std::vector<CustomMenu*> rowMenus;
    // Runs on across rows, so seven rewards in rows {3, 4} get tags 0 to 2 and 3 to 6. Each kRows
    // entry must add up to its count, or rewards would be read past its end or left out.
    int index = 0;
    for (int size : rowSizes) {
        std::vector<engine::MenuItem*> items;
        std::vector<BaseUI*> rowCells;
        for (int k = 0; k < size; ++k, ++index) {
            engine::MenuItem* item = engine::MenuItem::create();
            item->setContentSize(engine::Size(kCellWidth, kCellHeight));
            item->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
            item->setTag(index);
            BaseUI* cell = makeCell(rewards[static_cast<size_t>(index)]);
            item->addChild(cell);
            items.push_back(item);
            rowCells.push_back(cell);
        }
        CustomMenu* row = CustomMenu::createWithArray(items);
        row->alignItemsHorizontallyWithPadding(kCellGap);
        row->setPositionY(kRowY);
        // The outer menu stacks these holders by their height with no padding, which puts the rows
        // 118 apart; kRowY is half of that, the middle of the holder.
        engine::MenuItem* holder = engine::MenuItem::create();
        holder->setContentSize(engine::Size(0.0f, kRowHeight));
        holder->addChild(row);
        holders.push_back(holder);
        rowMenus.push_back(row);
        cells.push_back(rowCells);
    }
    CustomMenu* menu = CustomMenu::createWithArray(holders);
    menu->alignItemsVerticallyWithPadding(0.0f);
    list = CustomScrollNode::create();
    list->initialize(engine::Vec2(0.0f, 0.0f), engine::Size(kListWidth, variant.listHeight));
    list->setScrollHeight(menu, static_cast<int>(rowSizes.size()), static_cast<int>(kRowHeight), 0);
    // The outer menu contains only the holders, so the list is given the inner row menus
    // separately.
    list->setSubMenu(rowMenus);
    frame->setNode(variant.listNode, list);
}

BaseUI* BingoGetLayer::makeCell(const bingoReward& reward) const {
    BaseUI* cell = BaseUI::create();
    cell->setData(kCellScreen, 0);
    cell->setIsButtonTouch(0, false);
    std::vector<bool> images(kCellImages, false);
    images[0] = true;
    cell->setIsImageVisible(images);
    cell->setIsTextVisible(0, false);
    cell->setIsBMFontVisble(std::vector<bool>{false, false});
    cell->setScale(kCellScale);
    // Ample for "x", the longest 32-bit number with its sign, and the terminator: 13 characters.
    char count[32];
    std::snprintf(count, sizeof count, "x%d", reward.num);
    cell->setIsBMFontVisble(std::vector<bool>{true, true});
    cell->setBMFontText(std::vector<std::string>{count, count});
    // Gold, diamonds, unknown kinds and ids outside their table keep the cell's own picture.
    std::string icon;
    // The reward's no is looked up in the table of its own kind, so the same number means
    // different things for an item, an animal and a plant.
    switch (reward.type) {
        case kItem:
            icon = ItemManager::getInstance()->getIconFileNameActive(reward.no);
            break;
        case kAnimal:
            icon = AnimalManager::getInstance()->getAnimalIconName(reward.no);
            break;
        case kPlant:
            icon = PlantManager::getInstance()->getIconName(reward.no);
            break;
        default:
            break;
    }
    if (!icon.empty()) cell->setImageFile(0, icon);
    return cell;
}

void BingoGetLayer::closeDialog() {
    // Must be set before the animation starts, otherwise the trigger callback would put the frame
    // back to step 0. The sound comes from the button's handler, so a direct call closes silently.
    isClosing = true;
    playWindowClose(frame, kFrameRow, kCloseRetrySeconds);
}
