// The map maker's region generators: random scatter, maze and pattern maps.
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "dungeon/map/DungeonLottery.h"
#include "dungeon/map/MapMaker.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/tilemap/TMXLayer.h"
#include "engine/tilemap/TMXObjectGroup.h"
#include "engine/tilemap/TMXTiledMap.h"

namespace {

// Maze marks before tiles are drawn; every mark but the wall is road.
enum Mark { Wall = 0, Opening = 2, EdgeOpening = 3, BelowOpening = 4, AboveOpening = 5, Road = 6 };
enum class Side { None, Left, Right };

// None also gives Left.
Side opposite(Side side) {
    return side == Side::Left ? Side::Right : Side::Left;
}

// Indexes outside the grid are dropped, so callers may mark past the first or last row.
void mark(std::vector<int>& grid, long index, int value) {
    if (index >= 0 && static_cast<size_t>(index) < grid.size()) grid[index] = value;
}

}  // namespace

// Fills the front of a grid of plain 1s with drawn chip ids, shuffles the whole grid to scatter
// them, then has loadTmxMapData place it.
void MapMaker::makeRandomMap(int column, int row, int width, int height, int type) {
    const engine::VariantMap& data = rowAt(randomTable, type, "random");
    const DungeonLottery::Pairs pairs = DungeonLottery::buildPairs(data, kRegionPairs);
    const int percent = engine::valueOf(data, "block").asInt();
    const long n = static_cast<long>(width) * height;
    // Integer division rounds down: 30 percent of 7 x 5 cells is 1050 / 100 = 10.
    const long blockCount = static_cast<long>(percent) * n / 100;
    engine::log("blockNum:%lu, randomMap:%lu, percent:%d", static_cast<unsigned long>(blockCount),
                static_cast<unsigned long>(n), percent);
    std::vector<int> grid(static_cast<size_t>(n), 1);
    const int64_t total = getTotalRation(pairs.ratios);
    // The second bound matters at 100 percent, where blockCount equals n.
    for (long i = 0; i <= blockCount && i < n; ++i)
        grid[i] = getLotteryMapChipId(total, pairs.ratios, pairs.ids);
    for (long i = 1; i < n; ++i) {
        // Swapping with a partner from 0 to i, itself included, makes each order equally likely,
        // give or take the tiny bias of the remainder.
        const long j = engine::Random::lrand48() % (i + 1);
        std::swap(grid[i], grid[j]);
    }
    loadTmxMapData(tmxMap.get(), tileLayer, 0, 0, width, height, column, row, kColumns * row, grid);
}

// Works in four steps on one grid of marks: openings every third row, marks above and below them,
// roads joining consecutive openings, then a chip id for each cell. Openings are drawn in columns
// 0 to 6, so the region has to be seven cells wide.
void MapMaker::makeMazeMap(int column, int row, int width, int height, int type) {
    engine::log("-- Maze Dungeon Make --");
    const engine::VariantMap& pathRow = rowAt(mazePathTable, type, "maze_path");
    const engine::VariantMap& blockRow = rowAt(mazeBlockTable, type, "maze_block");
    const DungeonLottery::Pairs block = DungeonLottery::buildPairs(blockRow, kRegionPairs);
    const DungeonLottery::Pairs path = DungeonLottery::buildPairs(pathRow, kRegionPairs);
    const long cells = static_cast<long>(width) * height;
    std::vector<int> grid(static_cast<size_t>(cells), Wall);
    // layLoad turns rows into grid indexes with this, so it must be set before the joining step.
    layStride = width;

    // One opening every third row; a run of turns sends the road to the far edge and back.
    bool turning = false;
    int turnCount = 0;
    Side lastSide = Side::Right;
    Side edgeSide = Side::None;
    long u = 0;
    for (int j = 0; j < height; ++j) {
        if (j % 3 == 0) {
            if (!turning) {
                const int c = static_cast<int>(engine::Random::arc4random() % 7u);
                // Columns 0 and 1 count as left, 5 and 6 as right. Drawing the same side as last
                // time starts a run of turns; the middle columns 2 to 4 start one at once and
                // leave lastSide alone.
                if (c <= 1) {
                    turning = lastSide == Side::Left;
                    lastSide = Side::Left;
                } else if (c <= 4) {
                    turning = true;
                } else {
                    turning = lastSide == Side::Right;
                    lastSide = Side::Right;
                }
                int at = c;
                // With isMazeMade set the opening reuses the last recorded exit column, which
                // lines this maze up with the one before it; the side logic above still follows
                // the drawn column.
                if (isMazeMade)
                    at = mazeExitColumn;
                else
                    mazeExitColumn = c;
                u = static_cast<long>(width) * j + at;
                mark(grid, u, Opening);
            } else {
                // The first turn goes opposite lastSide, the second opposite the first. After a
                // left opening the road goes to column 5 or 6, then back to 0 or 1.
                const Side side = opposite(turnCount == 0 ? lastSide : edgeSide);
                const int at = side == Side::Left ? static_cast<int>(engine::Random::arc4random() & 1u)
                                                  : 5 + static_cast<int>(engine::Random::arc4random() & 1u);
                edgeSide = side;
                // Two turns make a run; the next opening is drawn freely again.
                if (++turnCount == 2) {
                    turnCount = 0;
                    turning = false;
                }
                mazeExitColumn = at;
                u = static_cast<long>(width) * j + at;
                mark(grid, u, EdgeOpening);
            }
        }
        // u stays on the latest opening for the two rows after it, so the same marks are simply
        // written again. With width 7, an opening at row 3, column 2 is u = 23, marking 16 above
        // and 30 below. The tests skip the row above the first opening and the row below a
        // last-row one.
        if (u - width > 0) mark(grid, u - width, AboveOpening);
        if (u + width < cells) mark(grid, u + width, BelowOpening);
    }

    int startColumn = -1;
    int startRow = -1;
    for (int k = 0; k < height; ++k) {
        for (int c = 0; c < width; ++c) {
            const int value = grid[static_cast<size_t>(k) * width + c];
            // Walls and roads are passed over to reach the row's single opening mark, after which
            // the break ends the row.
            if (value == Wall || value == Road) continue;
            if (value == BelowOpening) {
                startColumn = c;
                startRow = k;
            } else if (value == AboveOpening && startColumn >= 0) {
                // The cell below one opening and the cell above the next lie in adjacent rows, 1
                // and 2 for openings in rows 0 and 3, so layLoad has only two rows to join.
                layLoad(grid, startColumn, startRow, c, k);
            }
            break;
        }
    }

    const int pathPercent = engine::valueOf(pathRow, "block").asInt();
    const int blockPercent = engine::valueOf(blockRow, "block").asInt();
    const int64_t pathTotal = getTotalRation(path.ratios);
    const int64_t blockTotal = getTotalRation(block.ratios);
    // Each mark is read before its chip id replaces it, so one grid serves for both. A cell that
    // loses its percentage roll becomes chip 1.
    for (long j = 0; j < cells; ++j) {
        if (grid[j] != Wall) {
            grid[j] =
                getLotteryResult(pathPercent) ? getLotteryMapChipId(pathTotal, path.ratios, path.ids) : 1;
            // Records the road as floor cell numbers, counting j on from column 0 of the region's
            // first row. A region at row 12 starts at cell 84.
            mazePathIds.push_back(static_cast<int>(kColumns * row + j));
        } else {
            grid[j] =
                getLotteryResult(blockPercent) ? getLotteryMapChipId(blockTotal, block.ratios, block.ids) : 1;
        }
    }
    loadTmxMapData(tmxMap.get(), tileLayer, 0, 0, width, height, column, row, kColumns * row, grid);
}

// Runs along the upper row to a random column, steps down there and continues along the lower row.
// The end cells are already marked and are left out.
void MapMaker::layLoad(std::vector<int>& grid, int a, int b, int c, int) {
    // Openings in the same column already touch; returning here also keeps the remainder below
    // from dividing by zero.
    if (c == a) return;
    const int d = std::abs(c - a);
    const int s = static_cast<int>(engine::Random::arc4random() % static_cast<uint32_t>(d));
    const long stride = layStride;
    // With a = 1, c = 5 and s = 2, the upper row gets columns 2 and 3 and the lower row 3 and 4.
    // Both include column 3, which connects them.
    if (c > a) {
        for (int x = a + 1; x <= a + s; ++x) mark(grid, stride * b + x, Road);
        for (int x = a + s; x <= c - 1; ++x) mark(grid, stride * (b + 1) + x, Road);
    } else {
        // Mirrored: a = 5, c = 1, s = 2 marks columns 2 and 3 below and 3 and 4 above.
        for (int x = c + 1; x <= c + s; ++x) mark(grid, stride * (b + 1) + x, Road);
        for (int x = c + s; x <= a - 1; ++x) mark(grid, stride * b + x, Road);
    }
}

// Draws one of up to five pattern files by weight. A file with objects in its "randomDungeon"
// group hands the region to the generators; otherwise its own tiles are copied.
void MapMaker::loadPatternMap(int column, int row, int width, int height, int type) {
    const engine::VariantMap& data = rowAt(patternTable, type, "pattern");
    int weights[5];
    std::string names[5];
    for (int k = 0; k < 5; ++k) {
        weights[k] = engine::valueOf(data, "pattern" + std::to_string(k + 1)).asInt();
        names[k] = engine::valueOf(data, "file_name" + std::to_string(k + 1)).asString();
    }
    engine::log("Pattern %d, %d, %d, %d, %d", weights[0], weights[1], weights[2], weights[3], weights[4]);
    engine::log("fileName %s, %s, %s, %s, %s", names[0].c_str(), names[1].c_str(), names[2].c_str(),
                names[3].c_str(), names[4].c_str());
    std::vector<std::pair<int64_t, std::string>> kept;
    int64_t sum = 0;
    for (int k = 0; k < 5; ++k) {
        // Entries without a positive weight are dropped, so hit below counts kept entries, not
        // table columns.
        if (weights[k] <= 0) continue;
        kept.emplace_back(weights[k], names[k]);
        sum += weights[k];
    }
    // Also guards the remainder below against a zero divisor.
    if (sum < 1) {
        engine::log("-- MapMaker: pattern row %d has no weight; the region keeps its design --", type);
        return;
    }
    const uint64_t r = engine::Random::arc4random() % static_cast<uint64_t>(sum);
    size_t hit = 0;
    uint64_t running = 0;
    // Weights 50, 0 and 30 sum to 80; r = 60 passes the first 50 and stops at 80, choosing the
    // third file. As r is below sum, the loop stops on a kept entry.
    for (; hit < kept.size(); ++hit) {
        running += static_cast<uint64_t>(kept[hit].first);
        if (running > r) break;
    }
    engine::log("random:%d HIT:%d %s", static_cast<int>(r), static_cast<int>(hit), kept[hit].second.c_str());

    engine::RefPtr<engine::TMXTiledMap> pattern =
        engine::TMXTiledMap::create("mapData/" + kept[hit].second + ".tmx");
    engine::TMXObjectGroup* group = pattern->getObjectGroup("randomDungeon");
    if (group && !group->getObjects().empty()) {
        const engine::VariantList objects = group->getObjects();
        for (const engine::Variant& object : objects) {
            const std::string name = engine::valueOf(object.asVariantMap(), "name").asString();
            if (name == "random") {
                engine::log("-- Pettern To Random Make --");
                // The type that chose the pattern row also picks the row in the generator's own
                // table.
                makeRandomMap(column, row, width, height, type);
                isMazeMade = false;
            } else if (name == "maze") {
                engine::log("-- Pettern To Maze Make --");
                makeMazeMap(column, row, width, height, type);
                // Set only after the maze is built, so a first maze draws its own opening and the
                // following one continues from its exit. A random region clears it and breaks that
                // chain.
                isMazeMade = true;
            }
        }
        // Leaves even when no object name matched, so the tiles of such a file are not used.
        return;
    }
    engine::TMXLayer* layer = pattern->getLayer("tileLayer");
    if (!layer) return;
    const engine::Size size = pattern->getMapSize();
    engine::log("loadSize x:%f y:%f nowSize:%d", size.width, size.height, kColumns * row);
    int patternWidth = static_cast<int>(size.width);
    int patternHeight = static_cast<int>(size.height);
    // Clipping keeps the copy inside the region: a 7 x 20 pattern in a 7 x 12 region places its
    // first 12 rows and leaves the cells below alone.
    if (patternWidth > width || patternHeight > height) {
        engine::log("-- MapMaker: pattern %s (%d x %d) clipped to its region (%d x %d) --",
                    kept[hit].second.c_str(), patternWidth, patternHeight, width, height);
        patternWidth = std::min(patternWidth, width);
        patternHeight = std::min(patternHeight, height);
    }
    // The empty id list makes loadTmxMapData read the ids from the pattern's layer.
    loadTmxMapData(pattern.get(), layer, 0, 0, patternWidth, patternHeight, column, row, kColumns * row, {});
}
