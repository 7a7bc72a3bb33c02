#include "menus/CostumeGrid.h"

#include "Util/CustomMenu.h"
#include "Util/CustomScrollNode.h"
#include "data/ItemManager.h"
#include "engine/scene/MenuItem.h"
#include "ui/BaseUI.h"

CustomScrollNode* CostumeGrid::build(const std::vector<itemParamPlayer>& items, std::vector<BaseUI*>& cells,
                                     const std::function<void(engine::Ref*)>& onTap) {
    cells.clear();
    const int n = static_cast<int>(items.size());
    if (n == 0) return nullptr;
    ItemManager* icons = ItemManager::getInstance();
    const int rows = (n - 1) / kColumns + 1;
    CustomMenu* outer = CustomMenu::create();
    std::vector<CustomMenu*> rowMenus;
    for (int r = 0; r < rows; ++r) {
        CustomMenu* rowMenu = CustomMenu::create();
        for (int c = 0; c < kColumns; ++c) {
            const int position = r * kColumns + c;
            engine::MenuItem* item = engine::MenuItem::create();
            item->setContentSize(engine::Size(kCellWidth, kCellHeight));
            item->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
            item->setTag(position);
            if (position < n) {
                item->setCallback(onTap);
                BaseUI* cell = BaseUI::create();
                cell->setData(kCellScreen, 0);
                cell->setIsButtonTouch(0, false);
                cell->setIsImageVisible({true, false, false, false, false, false});
                cell->setIsTextVisible(0, false);
                cell->setIsBMFontVisble({false, false});
                cell->setImageFile(
                    0, icons->getIconFileNameActive(items[static_cast<size_t>(position)].master.icon_id));
                cell->setPosition(kCellWidth * 0.5f, kCellHeight * 0.5f);
                item->addChild(cell);
                cells.push_back(cell);
            } else {
                item->setEnabled(false);
            }
            rowMenu->addChild(item);
        }
        rowMenu->alignItemsHorizontallyWithPadding(kCellGap);
        rowMenu->setPosition(0.0f, kRowY);
        engine::MenuItem* holder = engine::MenuItem::create();
        holder->setContentSize(engine::Size(0.0f, kCellHeight));
        holder->addChild(rowMenu);
        outer->addChild(holder);
        rowMenus.push_back(rowMenu);
    }
    outer->alignItemsVerticallyWithPadding(0.0f);
    CustomScrollNode* scroll = CustomScrollNode::create();
    scroll->initialize(engine::Vec2(0.0f, 0.0f), engine::Size(kViewWidth, kViewHeight));
    scroll->setScrollHeight(outer, rows, static_cast<int>(kCellHeight), 0);
    scroll->setSubMenu(rowMenus);
    return scroll;
}

void CostumeGrid::markSelection(const std::vector<BaseUI*>& cells, int position) {
    for (size_t i = 0; i < cells.size(); ++i)
        cells[i]->setIsImageVisible(kSelectionImage, static_cast<int>(i) == position);
}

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
