#pragma once
// The scrolling grid the menu screens share: cells of one size in rows of a few columns, each row a list
// menu lined up horizontally in a holder of the row's height, the rows stacked in one list menu inside a
// scroll node of the view's size. The screen fills each cell; the grid gives every place its menu item
// (centred anchor, the cell's position as its tag). Also the scroll offset of a list, so a screen that
// rebuilds its rows can put them back where the player left them. Main thread only.
#include <functional>
#include <vector>

#include "engine/base/Geometry.h"

class CustomScrollNode;
namespace engine {
class MenuItem;
class Node;
}  // namespace engine

namespace ui {

struct GridLayout {
    // What stands at the places of the last row past the last cell.
    enum class Tail {
        BLANK,     // an empty item of the cell's size
        DISABLED,  // the same, disabled
        NONE,      // nothing: the last row is short
    };
    // Where what a cell shows stands in its item.
    enum class Place {
        CENTRE,  // on the item's centre (a layout centred on its origin)
        CORNER,  // on the item's lower left corner (a layout the item's size, hung by that corner)
    };
    int columns = 1;
    engine::Size cell;
    float gap = 0.0f;   // between the cells of a row
    float rowY = 0.0f;  // the row menu's height in its holder
    engine::Size view;
    Tail tail = Tail::BLANK;
    Place place = Place::CENTRE;
};

// Fills the item of the cell at `position` (0-based, row by row) and hands back what the item shows,
// which stands in it as `place` says (nullptr for nothing).
using CellFiller = std::function<engine::Node*(engine::MenuItem* item, int position)>;

// The grid of `count` cells (floor((count - 1) / columns) + 1 rows); nullptr for none.
CustomScrollNode* buildGrid(const GridLayout& layout, int count, const CellFiller& fill);

// The row a rebuilt list keeps on the screen: the row acted on stays where it stood; when it has gone,
// the nearest row before it stays where that one stood (the rows after close up), or without one, the
// nearest row after it takes the acted row's place. Rows are known by their ids.
class ListPlace {
public:
    // The row at `row` of a list of those ids is acted on.
    void mark(int row, const std::vector<int>& ids);
    void clear() { row_ = -1; }
    // By how many rows the kept row moved in the rebuilt list of those ids (0 without a mark); the row
    // now standing at the acted row's place is marked in its stead.
    int moved(const std::vector<int>& ids);

private:
    int row_ = -1;
    std::vector<int> ids_;
};

// How far a vertical list is scrolled down from its top; 0 without a list.
float scrolledFromTop(const CustomScrollNode* list);
// Scrolls a vertical list that far down from its top, as far as its content goes.
void scrollFromTop(CustomScrollNode* list, float distance);

}  // namespace ui
