/*
 * Checks the grid search of Astar against small hand-drawn maps: routes, routes to a cell's
 * neighbours, reach marking and map loading. Tables of cases name a drawn grid, gridOf turns it
 * into an Astar, and each result is compared with a literal answer. The route table is also
 * checked independently: walk replays the returned digits over the grid and distance finds the
 * shortest length by its own search. Both helpers read blocked cells and step directions from the
 * Astar under test, so they prove a route consistent with that map, while the literals pin the
 * exact digits.
 */
#include "dungeon/map/Astar.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "support/LogCapture.h"

namespace {

// Grids are drawn row by row from the top: '#' blocked, '.' passable.
using Picture = std::vector<std::string>;

// Takes the width from the first row, so a picture needs at least one row and rows of equal
// length. Pictures are indexed [y][x] while updateMap takes x first.
Astar gridOf(const Picture& rows) {
    Astar astar;
    const int height = static_cast<int>(rows.size());
    const int width = static_cast<int>(rows[0].size());
    astar.init(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) astar.updateMap(x, y, rows[y][x] == '#' ? 1 : 0);
    return astar;
}

// Steps of the route from the start; empty when a step leaves the grid or enters a blocked cell.
bool walk(const Astar& astar, int x, int y, const std::string& route, int& endX, int& endY) {
    for (char step : route) {
        const int d = step - '0';
        // Digits 0 to 3 are right, down, left and up. Any other character fails here, so "miss"
        // can't pass as a route.
        if (d < 0 || d > 3) return false;
        x += Astar::dx[d];
        y += Astar::dy[d];
        if (!astar.isOnGrid(x, y) || astar.getMap(x, y) == 1) return false;
    }
    // Written only on success; after a false return the caller's values are unchanged. An empty
    // route ends on the start.
    endX = x;
    endY = y;
    return true;
}

// The fewest steps between two cells, by breadth-first search; -1 when none.
int distance(const Astar& astar, int x1, int y1, int x2, int y2) {
    std::vector<int> seen(static_cast<size_t>(astar.getWidth() * astar.getHeight()), -1);
    std::deque<std::pair<int, int>> queue{{x1, y1}};
    // Cells are stored column by column, x * height + y, so (4, 0) on a 6-row grid is slot 24. The
    // start isn't bounds-checked and must lie on the grid.
    seen[x1 * astar.getHeight() + y1] = 0;
    while (!queue.empty()) {
        auto [x, y] = queue.front();
        queue.pop_front();
        // Cells leave the queue in order of distance, so the first arrival at the goal is the
        // shortest.
        if (x == x2 && y == y2) return seen[x * astar.getHeight() + y];
        for (int d = 0; d < 4; ++d) {
            const int nx = x + Astar::dx[d];
            const int ny = y + Astar::dy[d];
            if (!astar.isOnGrid(nx, ny) || astar.getMap(nx, ny) == 1 ||
                seen[nx * astar.getHeight() + ny] >= 0)
                continue;
            // Marked when queued, not when taken out, so no cell enters the queue twice.
            seen[nx * astar.getHeight() + ny] = seen[x * astar.getHeight() + y] + 1;
            queue.emplace_back(nx, ny);
        }
    }
    return -1;
}

const Picture kOpen = {".......", ".......", ".......", ".......", ".......", "......."};
// The only way through row 2 is column 6, so routes between the halves must go by the right edge.
const Picture kWall = {".......", ".......", "######.", ".......", ".......", "......."};
const Picture kPillars = {".......", ".#.#.#.", ".......", ".#.#.#.", ".......", "......."};
// Cell (3, 2) is passable, but all four of its neighbours are blocked.
const Picture kPocket = {".......", "..###..", "..#.#..", "..###..", ".......", "......."};
const Picture kCorridor = {"...#...", ".#.#.#.", ".#...#.", ".#####.", ".......", "#######"};

struct RouteCase {
    const char* name;
    const Picture* grid;
    int x1, y1, x2, y2;
    const char* route;
};

// Where several shortest routes exist the expected one is what the open list's order yields; the
// test also checks that every route walks only passable cells, ends on the goal and is shortest.
const RouteCase kRoutes[] = {
    {"same cell", &kOpen, 3, 3, 3, 3, ""},
    {"two right", &kOpen, 1, 1, 3, 1, "00"},
    {"two down", &kOpen, 1, 1, 1, 3, "11"},
    {"two left", &kOpen, 3, 1, 1, 1, "22"},
    {"two up", &kOpen, 1, 3, 1, 1, "33"},
    {"diagonal down right", &kOpen, 1, 1, 3, 3, "0101"},
    {"diagonal up left", &kOpen, 5, 4, 2, 1, "232332"},
    {"corner to corner", &kOpen, 0, 0, 6, 5, "00011011010"},
    {"around the wall's end", &kWall, 0, 0, 0, 4, "1000000112222212"},
    {"between pillars", &kPillars, 0, 0, 6, 4, "0000110011"},
    {"into the corridor's end", &kCorridor, 0, 0, 4, 0, "00110033"},
    {"blocked goal", &kWall, 0, 0, 2, 2, "miss"},
    {"walled-in goal", &kPocket, 0, 0, 3, 2, "miss"},
    {"out of the walled-in cell", &kPocket, 3, 2, 0, 0, "miss"},
    {"goal off the grid", &kOpen, 0, 0, 7, 0, "miss"},
    {"start off the grid", &kOpen, -1, 0, 0, 0, "miss"},
};

TEST(AstarTest, RoutesOfTheScenarioTable) {
    LogCapture quiet;
    for (const RouteCase& c : kRoutes) {
        Astar astar = gridOf(*c.grid);
        const std::string route = astar.pathFind(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(route, c.route) << c.name << ": expected \"" << c.route << "\", came \"" << route << "\"";
        if (route == Astar::kMiss) {
            // An off-grid start such as (-1, 0) would make distance index slot -6, so those misses
            // rest on the table alone.
            if (astar.isOnGrid(c.x1, c.y1) && astar.isOnGrid(c.x2, c.y2)) {
                EXPECT_EQ(distance(astar, c.x1, c.y1, c.x2, c.y2) < 0 || astar.getMap(c.x2, c.y2) == 1, true)
                    << c.name;
            }
            continue;
        }
        int x = 0, y = 0;
        // Stops the whole test on failure, because x and y would still be 0 and the checks below
        // would mislead.
        ASSERT_TRUE(walk(astar, c.x1, c.y1, route, x, y))
            << c.name << ": \"" << route << "\" leaves the road";
        EXPECT_EQ(x, c.x2) << c.name;
        EXPECT_EQ(y, c.y2) << c.name;
        EXPECT_EQ(static_cast<int>(route.size()), distance(astar, c.x1, c.y1, c.x2, c.y2))
            << c.name << ": \"" << route << "\" is not a shortest route";
        // Repeats the search on the same object, so state left over from the first one would show
        // up.
        EXPECT_EQ(astar.pathFind(c.x1, c.y1, c.x2, c.y2), route) << c.name << ": a second search differs";
    }
}

TEST(AstarTest, SearchesLogTheirEnds) {
    LogCapture log;
    Astar astar = gridOf(kOpen);
    astar.pathFind(1, 2, 3, 4);
    EXPECT_EQ(log.count("---pathFind---"), 1);
    EXPECT_EQ(log.count("x1:1 y1:2 x2:3 y2:4"), 1);
}

// The side is the direction digit from the target to the neighbour where the route ends. In "over
// the wall", side 0 of (3, 1) is (4, 1): "0003322" goes right to (6, 3), up to (6, 1) and left to
// (4, 1).
struct AroundCase {
    const char* name;
    const Picture* grid;
    int x1, y1, x2, y2;
    const char* side;
    const char* route;
};

const AroundCase kAround[] = {
    // Right and left sides are both two steps away: the lower side digit wins.
    {"equal sides", &kOpen, 3, 0, 3, 2, "3", "1"},
    {"over the wall", &kWall, 3, 3, 3, 1, "0", "0003322"},
    {"standing beside it", &kOpen, 4, 2, 3, 2, "0", ""},
    {"only from below", &kWall, 0, 4, 2, 2, "1", "003"},
    {"block in a corner", &kOpen, 6, 5, 0, 0, "0", "2223332332"},
    {"no side reachable", &kPocket, 0, 0, 3, 2, "miss", "miss"},
};

TEST(AstarTest, PathFindAroundTakesTheShortestSide) {
    LogCapture quiet;
    for (const AroundCase& c : kAround) {
        Astar astar = gridOf(*c.grid);
        const std::vector<std::string> result = astar.pathFindAround(c.x1, c.y1, c.x2, c.y2);
        // Both entries are read below, and a miss must still return two.
        ASSERT_EQ(result.size(), 2u) << c.name;
        EXPECT_EQ(result[0], c.side) << c.name << ": expected side " << c.side << ", came " << result[0];
        EXPECT_EQ(result[1], c.route)
            << c.name << ": expected \"" << c.route << "\", came \"" << result[1] << "\"";
    }
}

TEST(AstarTest, AFallingChipBlocksTheWayUntilItIsFreed) {
    LogCapture quiet;
    Astar astar;
    astar.init(7, 3);
    std::vector<bool> passable(21, true);
    // The listed chips block column 1 in all three rows although every cell is passable, which
    // cuts (0, 0) off from (2, 0).
    astar.loadMap(passable, {{1, 0}, {1, 1}, {1, 2}}, 3, 7);
    EXPECT_EQ(astar.pathFind(0, 0, 2, 0), "miss");
    astar.updateMap(1, 2, 0);
    EXPECT_EQ(astar.pathFind(0, 0, 2, 0), "110033");
    // The passable list runs row by row, 7 to a row, so slot 7 is 1 * 7 + 0.
    passable[7] = false;  // (0, 1)
    astar.loadMap(passable, {}, 3, 7);
    EXPECT_EQ(astar.getMap(0, 1), 1);
    EXPECT_EQ(astar.getMap(1, 1), 0) << "loadMap redraws every cell";
    astar.reset();
    EXPECT_EQ(astar.pathFind(0, 0, 1, 0), "miss") << "reset blocks every cell";
}

TEST(AstarTest, ReachSearchMarksReachableCellsTheirEdgeAndTheLight) {
    LogCapture quiet;
    // Expected digits: 0 untouched, 1 reached, 2 the edge around the reached cells, 4 lit. Light 1
    // covers the 3 by 3 square around the start and replaces both 1 and 2.
    const Picture grid = {"#######", "#...#..", "##.##..", "#######", "..#...."};
    struct Case {
        const char* name;
        int x, y, rowRange, minRow, light;
        Picture expected;  // digits by row
    };
    // With a row range of 0 the passable cell (2, 2) is marked 2 and the search stops there. A
    // minimum row of 2 drops the edge marks in rows 0 and 1 but keeps the reached cells.
    const Case cases[] = {
        {"no light", 2, 1, 102, 0, 0, {"0222000", "2111200", "0212000", "0020000", "0000000"}},
        {"edge only from row 2", 2, 1, 102, 2, 0, {"0000000", "0111000", "0212000", "0020000", "0000000"}},
        {"light 1", 2, 1, 102, 0, 1, {"0444000", "2444200", "0444000", "0020000", "0000000"}},
        {"light clipped at the corner",
         0,
         4,
         102,
         0,
         1,
         {"0000000", "0000000", "0000000", "4400000", "4420000"}},
        {"rows beyond the range", 2, 1, 0, 0, 0, {"0222000", "2111200", "0222000", "0000000", "0000000"}},
        {"blocked start", 0, 0, 102, 0, 0, {"1200000", "2000000", "0000000", "0000000", "0000000"}},
    };
    for (const Case& c : cases) {
        // A new Astar for each case keeps one case's marks out of the next.
        Astar astar = gridOf(grid);
        astar.serchMoveRange(c.x, c.y, c.rowRange, c.minRow, c.light);
        for (int y = 0; y < 5; ++y) {
            std::string row;
            for (int x = 0; x < 7; ++x) row += static_cast<char>('0' + astar.getMoveRange(x, y));
            EXPECT_EQ(row, c.expected[y]) << c.name << ", row " << y;
        }
    }
}

TEST(AstarTest, InitLogsAndOpensEveryCell) {
    LogCapture log;
    Astar astar;
    astar.init(7, 4);
    EXPECT_EQ(log.count("---astarinit---"), 1);
    for (int x = 0; x < 7; ++x)
        for (int y = 0; y < 4; ++y) EXPECT_EQ(astar.getMap(x, y), 0);
    // A shortest route takes 6 steps right and 3 down; "miss" has 4 characters, so the length also
    // rules out a failure.
    EXPECT_EQ(astar.pathFind(0, 0, 6, 3).size(), 9u);
}

}  // namespace
