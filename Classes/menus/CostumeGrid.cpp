/*
 * Turns the player's held looks into a tappable icon grid and maps between a look's category and
 * its place in the list. heldLooks filters the record, refill swaps the old grid for one from
 * build, and markSelection moves the mark. The caller keeps the item list, the cell list and the
 * grid pointer, and these must stay in step because a position indexes both lists.
 */
#include "menus/CostumeGrid.h"

#include "Util/CustomScrollNode.h"
#include "data/ItemManager.h"
#include "engine/scene/MenuItem.h"
#include "menus/MenuRecord.h"
#include "ui/BaseUI.h"
#include "ui/GridBuilder.h"

CustomScrollNode* CostumeGrid::build(const std::vector<itemParamPlayer>& items, std::vector<BaseUI*>& cells,
                                     const std::function<void(engine::Ref*)>& onTap) {
    cells.clear();
    ItemManager* icons = ItemManager::getInstance();
    const ui::GridLayout layout{kColumns,
                                {kCellWidth, kCellHeight},
                                kCellGap,
                                kRowY,
                                {kViewWidth, kViewHeight},
                                ui::GridLayout::Tail::DISABLED,
                                ui::GridLayout::Place::CORNER};
    // Cells are appended in the order the builder asks for them, so cells[i] matches items[i] only
    // while it goes through the positions upwards from 0.
    return ui::buildGrid(layout, static_cast<int>(items.size()), [&](engine::MenuItem* item, int position) {
        item->setCallback(onTap);
        BaseUI* cell = BaseUI::create();
        cell->setData(kCellScreen, 0);
        // The cell's own button is off because the menu item around it carries the tap callback.
        cell->setIsButtonTouch(0, false);
        // Only image 0, the icon, shows at first; the selection image stays hidden until
        // markSelection runs.
        cell->setIsImageVisible({true, false, false, false, false, false});
        cell->setIsTextVisible(0, false);
        cell->setIsBMFontVisble({false, false});
        cell->setImageFile(0,
                           icons->getIconFileNameActive(items[static_cast<size_t>(position)].master.icon_id));
        cells.push_back(cell);
        return cell;
    });
}

BaseUI* CostumeGrid::buildFrame(engine::Node* scene, int backgroundScreen, int frameScreen, int frameRow,
                                int z, const std::string& title, const std::string& name) {
    BaseUI* background = BaseUI::create();
    background->setData(backgroundScreen, 0);
    scene->addChild(background, z);
    BaseUI* frame = BaseUI::create();
    frame->setData(frameScreen, 0);
    frame->setAnime(frameRow, 1, 1);
    frame->setTriggerCallback(frameRow, 0,
                              [frame, frameRow](engine::Ref*) { frame->setAnimeStep(frameRow, 0); });
    frame->setText(0, title);
    frame->setText(1, name);
    scene->addChild(frame, z);
    return frame;
}

std::vector<itemParamPlayer> CostumeGrid::heldLooks(int type) {
    // Without a player the result is an empty list, which refill accepts.
    Player* p = menus::player();
    std::vector<itemParamPlayer> looks = p ? p->getGameItemList(type) : std::vector<itemParamPlayer>{};
    // Counts of 3, 0 and 1 leave the first and third items in their old order.
    std::erase_if(looks, [](const itemParamPlayer& item) { return item.count == 0; });
    return looks;
}

void CostumeGrid::refill(BaseUI* frame, int node, CustomScrollNode*& grid,
                         const std::vector<itemParamPlayer>& items, std::vector<BaseUI*>& cells,
                         const std::function<void(engine::Ref*)>& onTap) {
    if (grid) {
        grid->removeAllChildren();
        grid->removeFromParent();
        grid = nullptr;
    }
    // The cell pointers belong to the grid just removed, so they are dropped even when no new grid
    // follows.
    cells.clear();
    const bool empty = items.empty();
    frame->setIsTextVisible(2, empty);
    frame->setIsTextVisible(3, empty);
    // From here the caller's grid stays null and its cell list empty.
    if (empty) return;
    grid = build(items, cells, onTap);
    frame->setNode(node, grid);
}

// Every cell is rewritten, so the old mark goes without being remembered; a position outside the
// list, such as -1, clears all marks.
void CostumeGrid::markSelection(const std::vector<BaseUI*>& cells, int position) {
    for (size_t i = 0; i < cells.size(); ++i)
        cells[i]->setIsImageVisible(kSelectionImage, static_cast<int>(i) == position);
}

// For categories 4, 7, 7 a search for 7 gives 1. A result of 0 can mean the first item or no
// match, so use itemIdOf to tell whether the look is held.
int CostumeGrid::positionOf(const std::vector<itemParamPlayer>& items, int categoryId) {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].master.category_id == categoryId) return static_cast<int>(i);
    return 0;
}

int CostumeGrid::itemIdOf(const std::vector<itemParamPlayer>& items, int categoryId) {
    for (const itemParamPlayer& item : items)
        if (item.master.category_id == categoryId) return item.master.id;
    return 0;
}
