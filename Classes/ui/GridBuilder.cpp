/*
 * Lays cells out as rows of menu items inside a scroll node, and helps a screen find its place
 * again after the rows are rebuilt. buildGrid nests each item in a row menu, a holder and the
 * outer menu, asking the caller's fill function what a cell shows. ListPlace counts in rows, while
 * scrolledFromTop and scrollFromTop count in distance, so a screen combines them by turning the
 * row shift into a height.
 */
#include "ui/GridBuilder.h"

#include <algorithm>
#include <vector>

#include "Util/CustomMenu.h"
#include "Util/CustomScrollNode.h"
#include "engine/scene/MenuItem.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollView.h"

namespace ui {

CustomScrollNode* buildGrid(const GridLayout& layout, int count, const CellFiller& fill) {
    if (count <= 0 || layout.columns <= 0) return nullptr;
    // Rounds up without floating point: 7 cells in 3 columns give 6 / 3 + 1 = 3 rows, and 6 cells
    // give 5 / 3 + 1 = 2.
    const int rows = (count - 1) / layout.columns + 1;
    CustomMenu* outer = CustomMenu::create();
    std::vector<CustomMenu*> rowMenus;
    for (int r = 0; r < rows; ++r) {
        CustomMenu* rowMenu = CustomMenu::create();
        for (int c = 0; c < layout.columns; ++c) {
            const int position = r * layout.columns + c;
            // With 7 cells in 3 columns, NONE ends the last row after position 6; the other tails
            // still make items for positions 7 and 8.
            if (position >= count && layout.tail == GridLayout::Tail::NONE) break;
            engine::MenuItem* item = engine::MenuItem::create();
            item->setContentSize(layout.cell);
            item->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
            item->setTag(position);
            if (position < count) {
                if (engine::Node* shown = fill ? fill(item, position) : nullptr) {
                    if (layout.place == GridLayout::Place::CENTRE)
                        shown->setPosition(layout.cell.width * 0.5f, layout.cell.height * 0.5f);
                    item->addChild(shown);
                }
            } else if (layout.tail == GridLayout::Tail::DISABLED) {
                item->setEnabled(false);
            }
            rowMenu->addChild(item);
        }
        rowMenu->alignItemsHorizontallyWithPadding(layout.gap);
        rowMenu->setPosition(0.0f, layout.rowY);
        engine::MenuItem* holder = engine::MenuItem::create();
        holder->setContentSize(engine::Size(0.0f, layout.cell.height));
        holder->addChild(rowMenu);
        outer->addChild(holder);
        rowMenus.push_back(rowMenu);
    }
    outer->alignItemsVerticallyWithPadding(0.0f);
    CustomScrollNode* scroll = CustomScrollNode::create();
    scroll->initialize(engine::Vec2(0.0f, 0.0f), layout.view);
    scroll->setScrollHeight(outer, rows, static_cast<int>(layout.cell.height), 0);
    scroll->setSubMenu(rowMenus);
    return scroll;
}

void ListPlace::mark(int row, const std::vector<int>& ids) {
    // An out-of-range row becomes -1, so a row_ of 0 or more can index ids_ in moved without
    // another check.
    row_ = row >= 0 && row < static_cast<int>(ids.size()) ? row : -1;
    ids_ = ids;
}

// Say row 2 of {10, 20, 30, 40} is marked. In {5, 10, 20, 30, 40} id 30 stands at 3, so the shift
// is 1. In {10, 20, 40} it has gone, id 20 before it has not moved, so the shift is 0 and row 2,
// now id 40, is marked.
int ListPlace::moved(const std::vector<int>& ids) {
    if (row_ < 0 || ids.empty()) return 0;
    auto indexOf = [&ids](int id) {
        const auto at = std::find(ids.begin(), ids.end(), id);
        return at == ids.end() ? -1 : static_cast<int>(at - ids.begin());
    };
    int shift = 0;
    if (const int now = indexOf(ids_[static_cast<size_t>(row_)]); now >= 0) {
        shift = now - row_;
    } else {
        bool found = false;
        for (int k = row_ - 1; k >= 0 && !found; --k) {
            if (const int now = indexOf(ids_[static_cast<size_t>(k)]); now >= 0) {
                shift = now - k;
                found = true;
            }
        }
        for (int k = row_ + 1; k < static_cast<int>(ids_.size()) && !found; ++k) {
            if (const int now = indexOf(ids_[static_cast<size_t>(k)]); now >= 0) {
                // Measured from row_, not k, because this row moves into the acted row's place.
                shift = now - row_;
                found = true;
            }
        }
    }
    // The clamp matters when the last row goes: row 3 of four becomes row 2 of three. The early
    // return for empty ids keeps the upper bound from being -1.
    mark(std::clamp(row_ + shift, 0, static_cast<int>(ids.size()) - 1), ids);
    return shift;
}

float scrolledFromTop(const CustomScrollNode* list) {
    const engine::ui::ScrollView* view = list ? list->getScrollView() : nullptr;
    if (!view) return 0.0f;
    // At the top the container stands at (view height - content height); it rises as the list scrolls.
    const float top = view->getContentSize().height - view->getInnerContainerSize().height;
    return view->getInnerContainerPosition().y - top;
}

// The top is worked out from the present content height, so a distance saved before a rebuild
// still counts from the top of a longer or shorter list.
void scrollFromTop(CustomScrollNode* list, float distance) {
    engine::ui::ScrollView* view = list ? list->getScrollView() : nullptr;
    if (!view) return;
    const float top = view->getContentSize().height - view->getInnerContainerSize().height;
    view->setInnerContainerPosition(engine::Vec2(view->getInnerContainerPosition().x, top + distance));
}

}  // namespace ui
