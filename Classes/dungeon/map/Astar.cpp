/*
 * Searches the floor grid for shortest routes and floods it to find what can be reached. init has
 * to size the grids first, then loadMap and updateMap mark cells as free (0) or blocked (1). The
 * route search and the flood share the open, closed and direction grids, and each clears what it
 * depends on before it starts, so they must not be interleaved. The reach grid is separate and
 * keeps its result until the next flood or init.
 */
#include "dungeon/map/Astar.h"

#include <algorithm>

#include "dungeon/map/MapChip.h"
#include "dungeon/map/MapFilter.h"
#include "engine/base/Log.h"

// Moves larger parents down into the hole and writes the node once at the end. From hole 4 it
// looks at 1, then 0. The node must not be an element of this heap, as the moves would overwrite
// it.
void Astar::OpenList::rise(size_t hole, const AstarNode& node) {
    while (hole > 0) {
        const size_t parent = (hole - 1) / 2;
        if (heap[parent].getPriority() <= node.getPriority()) break;
        heap[hole] = heap[parent];
        hole = parent;
    }
    heap[hole] = node;
}

void Astar::OpenList::push(const AstarNode& node) {
    heap.push_back(node);
    rise(heap.size() - 1, node);
}

// Must not be called on an empty heap. With priorities 10, 20, 30, 40 the 40 is taken off the end,
// 20 moves up to the root, and 40 settles in the hole it left, giving 20, 40, 30.
void Astar::OpenList::pop() {
    const AstarNode last = heap.back();
    heap.pop_back();
    const size_t n = heap.size();
    if (n == 0) return;
    size_t hole = 0;
    for (;;) {
        const size_t left = 2 * hole + 1;
        if (left >= n) break;
        const size_t right = left + 1;
        size_t child = right;
        // Without a right child the left one moves up; on equal priorities the right one does,
        // which affects the choice between equal routes.
        if (right >= n || heap[left].getPriority() < heap[right].getPriority()) child = left;
        heap[hole] = heap[child];
        hole = child;
    }
    rise(hole, last);
}

void Astar::init(int w, int h) {
    engine::log("---astarinit---");
    // A negative size becomes 0, which leaves no cell on the grid, so every search ends at its
    // first bounds check.
    width = std::max(0, w);
    height = std::max(0, h);
    const size_t cells = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (std::vector<int>* grid : {&map, &closedNodesMap, &openNodesMap, &dirMap, &moveRangeMap})
        grid->assign(cells, 0);
    queues[0].clear();
    queues[1].clear();
    queues[0].reserve(cells);
    queues[1].reserve(cells);
    reachOrder.clear();
    reachOrder.reserve(cells);
}

void Astar::loadMap(const std::vector<bool>& passable, const std::vector<std::pair<int, int>>& blockedCells,
                    int rows, int columns) {
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            // The flags lie row by row with the width given to init as stride, while the grid
            // itself is stored column by column. At width 5, column 2 of row 1 is flag 7. Cells
            // past the end of the list count as blocked.
            const size_t n = static_cast<size_t>(i) * static_cast<size_t>(width) + j;
            updateMap(j, i, n < passable.size() && passable[n] ? 0 : 1);
        }
    }
    // Comes after the flags so that a falling chip blocks a cell that would otherwise be free.
    for (const auto& [column, row] : blockedCells) updateMap(column, row, 1);
}

void Astar::loadMap(const std::vector<MapFilter*>& filters, const std::vector<MapChip*>& chips,
                    const std::vector<int>& dynamicChipIds, int rows, int columns) {
    std::vector<bool> passable(filters.size(), false);
    // A null filter counts as not passable.
    for (size_t n = 0; n < filters.size(); ++n) passable[n] = filters[n] && filters[n]->isPass;
    std::vector<std::pair<int, int>> blocked;
    for (int id : dynamicChipIds) {
        if (id < 0 || static_cast<size_t>(id) >= chips.size() || !chips[id]) continue;
        blocked.emplace_back(chips[id]->column, chips[id]->row);
    }
    loadMap(passable, blocked, rows, columns);
}

void Astar::updateMap(int column, int row, int value) {
    if (isOnGrid(column, row)) map[at(column, row)] = value;
}

void Astar::reset() {
    std::fill(map.begin(), map.end(), 1);
    std::fill(dirMap.begin(), dirMap.end(), 0);
}

// A* search with one digit per step. A blocked start is accepted, since only neighbours are
// tested; a blocked goal gives a miss unless it is the start. dirMap needs no clearing, because a
// cell's entry is written when the cell is opened and read only for cells on the found route.
std::string Astar::pathFind(int xStart, int yStart, int xGoal, int yGoal) {
    engine::log("---pathFind---");
    engine::log("x1:%d y1:%d x2:%d y2:%d", xStart, yStart, xGoal, yGoal);
    if (!isOnGrid(xStart, yStart) || !isOnGrid(xGoal, yGoal)) return kMiss;
    std::fill(closedNodesMap.begin(), closedNodesMap.end(), 0);
    std::fill(openNodesMap.begin(), openNodesMap.end(), 0);
    active = 0;
    queues[0].clear();
    queues[1].clear();

    AstarNode start(xStart, yStart, 0, 0);
    start.updatePriority(xGoal, yGoal);
    queues[active].push(start);
    // openNodesMap holds the priority of a queued cell, with 0 for not queued. Cells after the
    // start cost at least 10, so the two cannot be confused.
    openNodesMap[at(xStart, yStart)] = start.getPriority();

    while (!queues[active].empty()) {
        const AstarNode current = queues[active].top();
        queues[active].pop();
        const int x = current.getxPos();
        const int y = current.getyPos();
        openNodesMap[at(x, y)] = 0;
        closedNodesMap[at(x, y)] = 1;

        if (x == xGoal && y == yGoal) {
            std::string route;
            int cx = x;
            int cy = y;
            // Walks back from the goal. A step right (0) stored 2 in the cell it entered; here
            // that 2 moves one column left and puts the opposite digit, 0, at the front of the
            // route.
            while (!(cx == xStart && cy == yStart)) {
                const int j = dirMap[at(cx, cy)];
                route.insert(route.begin(), static_cast<char>('0' + (j + 2) % 4));
                cx += dx[j];
                cy += dy[j];
            }
            queues[active].clear();
            return route;
        }

        for (int i = 0; i < 4; ++i) {
            const int nx = x + dx[i];
            const int ny = y + dy[i];
            if (!isOnGrid(nx, ny)) continue;
            const size_t cell = at(nx, ny);
            // Closed cells need no second visit: a step adds 10 and lowers the estimate by at most
            // 1, worth 10, so priorities never fall along a walk.
            if (map[cell] == 1 || closedNodesMap[cell] == 1) continue;
            // From (0,0) to (3,4) the start has priority 50. Its right neighbour has level 10 and
            // an estimate of 4 (4.47 cut off), again 50.
            AstarNode child(nx, ny, current.getLevel(), current.getPriority());
            child.nextLevel(i);
            child.updatePriority(xGoal, yGoal);
            if (openNodesMap[cell] == 0) {
                openNodesMap[cell] = child.getPriority();
                queues[active].push(child);
                dirMap[cell] = (i + 2) % 4;
            } else if (openNodesMap[cell] > child.getPriority()) {
                openNodesMap[cell] = child.getPriority();
                dirMap[cell] = (i + 2) % 4;
                // Replace the cell's queued node: unstack down to it, drop it, pour the shorter queue
                // into the longer and push the better node there.
                OpenList& from = queues[active];
                OpenList& other = queues[1 - active];
                while (!from.empty() && !(from.top().getxPos() == nx && from.top().getyPos() == ny)) {
                    other.push(from.top());
                    from.pop();
                }
                if (!from.empty()) from.pop();
                // from and other keep naming the old queues once active flips. The shorter queue
                // is emptied into the longer, which becomes active, so the spare queue is empty
                // again for the next replacement.
                if (queues[active].size() > queues[1 - active].size()) active = 1 - active;
                while (!queues[active].empty()) {
                    queues[1 - active].push(queues[active].top());
                    queues[active].pop();
                }
                active = 1 - active;
                queues[active].push(child);
            }
        }
    }
    return kMiss;
}

// Runs a full search for each neighbour on the grid. The target itself may be blocked, as it is
// not the goal. When the start already is a neighbour, its empty route wins.
std::vector<std::string> Astar::pathFindAround(int x1, int y1, int x2, int y2) {
    engine::log("---pathFindAround---");
    std::vector<std::pair<std::string, std::string>> kept;  // side digit, route
    for (int i = 0; i < 4; ++i) {
        const int nx = x2 + dx[i];
        const int ny = y2 + dy[i];
        if (!isOnGrid(nx, ny)) continue;
        std::string route = pathFind(x1, y1, nx, ny);
        if (route != kMiss) kept.emplace_back(std::string(1, static_cast<char>('0' + i)), std::move(route));
    }
    if (kept.empty()) return {kMiss, kMiss};
    // Adjacent exchanges only when the later route is strictly shorter: equal lengths keep side order.
    for (size_t pass = 0; pass + 1 < kept.size(); ++pass) {
        // Each pass carries the longest remaining route to the end, so the next one can stop
        // earlier. Lengths 4, 3, 3 become 3, 3, 4 with the two threes still in side order.
        for (size_t k = 0; k + 1 < kept.size() - pass; ++k) {
            if (kept[k + 1].second.size() < kept[k].second.size()) std::swap(kept[k], kept[k + 1]);
        }
    }
    return {kept.front().first, kept.front().second};
}

// A start off the grid leaves the whole reach grid hidden.
void Astar::serchMoveRange(int x, int y, int rowRange, int minRow, int lightRadius) {
    std::fill(dirMap.begin(), dirMap.end(), 0);
    std::fill(closedNodesMap.begin(), closedNodesMap.end(), 0);
    std::fill(openNodesMap.begin(), openNodesMap.end(), 0);
    std::fill(moveRangeMap.begin(), moveRangeMap.end(), 0);
    reachOrder.clear();
    if (!isOnGrid(x, y)) return;

    // Every queued node has the same priority, so the flood's order cannot change what it marks.
    std::vector<int>& pending = reachOrder;
    size_t next = 0;
    pending.push_back(static_cast<int>(at(x, y)));
    openNodesMap[at(x, y)] = 1;
    while (next < pending.size()) {
        const int cell = pending[next++];
        // Undoes the cell index, column times height plus row: at height 10, cell 37 is column 3,
        // row 7.
        const int cx = cell / height;
        const int cy = cell % height;
        closedNodesMap[cell] = 1;
        moveRangeMap[cell] = RangeReachable;
        for (int i = 0; i < 4; ++i) {
            const int nx = cx + dx[i];
            const int ny = cy + dy[i];
            // Only rows are limited, to rowRange above and below the start; columns run as far as
            // the floor is open.
            if (!isOnGrid(nx, ny) || ny < y - rowRange || ny > y + rowRange) continue;
            const size_t n = at(nx, ny);
            if (map[n] == 1 || closedNodesMap[n] == 1 || openNodesMap[n] != 0) continue;
            // Marked when queued, not when visited, so no cell enters the list twice and the space
            // reserved by init is enough.
            openNodesMap[n] = 1;
            pending.push_back(static_cast<int>(n));
        }
    }
    // Runs after the flood, when cells still hidden next to a reached one are either blocked or
    // beyond the row range. Those become the edge, except in rows above minRow.
    for (int cell : pending) {
        const int cx = cell / height;
        const int cy = cell % height;
        for (int i = 0; i < 4; ++i) {
            const int nx = cx + dx[i];
            const int ny = cy + dy[i];
            if (!isOnGrid(nx, ny) || ny < minRow) continue;
            int& value = moveRangeMap[at(nx, ny)];
            if (value == RangeHidden) value = RangeEdge;
        }
    }
    // The lit square overwrites every earlier value, walls included, and is cut at the grid's
    // borders: radius 2 at column 1 begins at column 0. Radius 0 lights nothing, not even the
    // start.
    if (lightRadius > 0) {
        for (int lx = std::max(0, x - lightRadius); lx <= std::min(width - 1, x + lightRadius); ++lx)
            for (int ly = std::max(0, y - lightRadius); ly <= std::min(height - 1, y + lightRadius); ++ly)
                moveRangeMap[at(lx, ly)] = RangeLit;
    }
}

std::vector<std::vector<int>> Astar::getMoveRangeMap() const {
    std::vector<std::vector<int>> grid(width, std::vector<int>(height, 0));
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) grid[x][y] = moveRangeMap[at(x, y)];
    return grid;
}
