#pragma once
// The floor's grid path finder: shortest four-direction walks (step cost 10, Euclidean estimate) as
// route strings, the walk to a block's side, and the reach search the fog draws from. Grids are
// indexed [column][row] and allocated once per floor by init; every search only clears them.
// Owned by the map maker (one per run); main thread only.
#include <string>
#include <vector>

#include "dungeon/map/AstarNode.h"

class MapChip;
class MapFilter;

class Astar {
public:
    // Route string of a walk that does not exist.
    static constexpr const char* kMiss = "miss";
    // Reach-search values (also the fog levels they become).
    enum Range { RangeHidden = 0, RangeReachable = 1, RangeEdge = 2, RangeLit = 4 };

    static constexpr int dx[4] = {1, 0, -1, 0};
    static constexpr int dy[4] = {0, 1, 0, -1};

    // Sizes every grid to width x height zeros: everything passable.
    void init(int width, int height);
    // map[column][row] := 0 where the cell's pass flag is set, else 1; then every cell a falling chip
    // occupies is blocked. `passable` holds one flag per cell index (row-major, `columns` per row);
    // `blockedCells` the (column, row) of the falling chips.
    void loadMap(const std::vector<bool>& passable, const std::vector<std::pair<int, int>>& blockedCells,
                 int rows, int columns);
    // The same from the floor: each filter's pass flag, and the current cell of each chip named in
    // dynamicChipIds (null entries and indexes outside the lists are skipped).
    void loadMap(const std::vector<MapFilter*>& filters, const std::vector<MapChip*>& chips,
                 const std::vector<int>& dynamicChipIds, int rows, int columns);
    // One cell of the grid (0 free, 1 blocked); a cell off the grid is ignored.
    void updateMap(int column, int row, int value);
    // Blocks every cell and clears the directions.
    void reset();

    // The route from (x1, y1) to (x2, y2): one direction digit per step ("0" column + 1, "1" row + 1,
    // "2" column - 1, "3" row - 1), "" when they coincide, "miss" when there is none (also for a start or
    // goal off the grid).
    std::string pathFind(int x1, int y1, int x2, int y2);
    // [side, route]: the shortest route to one of the four neighbours of (x2, y2) and the neighbour's
    // side seen from it ("0" right, "1" below, "2" left, "3" above); ["miss", "miss"] when none.
    std::vector<std::string> pathFindAround(int x1, int y1, int x2, int y2);
    // Fills the reach grid from (x, y): reachable cells within rowRange rows, their edge from minRow
    // down, and a lit square of lightRadius around the start.
    void serchMoveRange(int x, int y, int rowRange, int minRow, int lightRadius);

    int getWidth() const { return width; }
    int getHeight() const { return height; }
    bool isOnGrid(int x, int y) const { return x >= 0 && x < width && y >= 0 && y < height; }
    int getMap(int x, int y) const { return isOnGrid(x, y) ? map[at(x, y)] : 1; }
    int getMoveRange(int x, int y) const { return isOnGrid(x, y) ? moveRangeMap[at(x, y)] : 0; }
    // The reach grid by column, then row.
    std::vector<std::vector<int>> getMoveRangeMap() const;

private:
    // A binary heap ordered lowest priority first. A push rises while its parent's priority is strictly
    // greater; a pop walks the hole down to a leaf (right child unless the left is strictly lower) and
    // lets the last node rise from there. These rules fix which of several equal routes is found.
    class OpenList {
    public:
        void push(const AstarNode& node);
        void pop();
        const AstarNode& top() const { return heap.front(); }
        bool empty() const { return heap.empty(); }
        size_t size() const { return heap.size(); }
        void clear() { heap.clear(); }
        void reserve(size_t n) { heap.reserve(n); }

    private:
        void rise(size_t hole, const AstarNode& node);
        std::vector<AstarNode> heap;
    };

    size_t at(int x, int y) const { return static_cast<size_t>(x) * static_cast<size_t>(height) + y; }

    int width = 0;
    int height = 0;
    std::vector<int> map;
    std::vector<int> closedNodesMap;
    std::vector<int> openNodesMap;
    std::vector<int> dirMap;
    std::vector<int> moveRangeMap;
    OpenList queues[2];
    int active = 0;
    std::vector<int> reachOrder;
};
