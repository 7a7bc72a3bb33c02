#pragma once
// The icon grid of the two dressing scenes (avatar costumes and guardian appearances): held items five
// to a row, a cell per item carrying its position as the tag of the menu item that takes its tap, the
// places past the last item left empty. Stateless; the scroll node it makes belongs to whoever adds it
// and the cells to the scroll node. Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "data/itemParamPlayer.h"
#include "engine/base/Ref.h"

namespace engine {
class Node;
}

class BaseUI;
class CustomScrollNode;

class CostumeGrid {
public:
    static constexpr int kCellScreen = 22;
    static constexpr int kColumns = 5;
    static constexpr int kSelectionImage = 2;
    static constexpr float kCellWidth = 116.0f;
    static constexpr float kCellHeight = 126.0f;
    static constexpr float kCellGap = 4.0f;
    static constexpr float kRowY = 63.0f;
    static constexpr float kViewWidth = 612.0f;
    static constexpr float kViewHeight = 425.0f;

    // The grid of `items` (not empty); `cells` receives the cells in list order; a tap runs `onTap` with
    // the tapped menu item.
    static CustomScrollNode* build(const std::vector<itemParamPlayer>& items, std::vector<BaseUI*>& cells,
                                   const std::function<void(engine::Ref*)>& onTap);
    // The scene's frame: the background screen and the frame screen (its opening held at its first trigger)
    // added to `scene` at z, with the name title and the name in the frame's texts 0 and 1.
    static BaseUI* buildFrame(engine::Node* scene, int backgroundScreen, int frameScreen, int frameRow, int z,
                              const std::string& title, const std::string& name);
    // The looks of that item type the player holds (a count above 0), in the record's order.
    static std::vector<itemParamPlayer> heldLooks(int type);
    // Replaces `grid` in node `node` of `frame` by the grid of `items`; with none, the frame's texts 2
    // and 3 say so and there is no grid.
    static void refill(BaseUI* frame, int node, CustomScrollNode*& grid,
                       const std::vector<itemParamPlayer>& items, std::vector<BaseUI*>& cells,
                       const std::function<void(engine::Ref*)>& onTap);
    // The selection mark on the cell at `position` only.
    static void markSelection(const std::vector<BaseUI*>& cells, int position);
    // The position of the first item of that category_id; 0 when none (an empty list too).
    static int positionOf(const std::vector<itemParamPlayer>& items, int categoryId);
    // The id of the first item of that category_id; 0 when none, so a look the player does not hold (one
    // whose count fell to 0 included) is never sent as worn.
    static int itemIdOf(const std::vector<itemParamPlayer>& items, int categoryId);
};
