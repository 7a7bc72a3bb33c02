/*
 * Draws the fog of one cell and switches its edge pieces. setCoordinateParam comes first: it
 * places the node, creates the pieces and forgets the last level, so that the next hyde draws.
 * hyde then redraws only on a change of level and sets all four pieces at once for most levels.
 * Changes to single sides through finIsVisible therefore have to come after it.
 */
#include "dungeon/map/MapFilter.h"

#include "engine/scene/Sprite.h"

namespace {

constexpr const char* kSuffixes[4] = {"_top", "_right", "_bottom", "_left"};
// Each piece sits 69 points from the square's centre at 53: 53 + 69 = 122 and 53 - 69 = -16, just
// outside the 106-point square.
constexpr float kFinX[4] = {53.0f, 122.0f, 53.0f, -16.0f};
constexpr float kFinY[4] = {122.0f, 53.0f, -16.0f, 53.0f};
constexpr int kLastColumn = 6;

}  // namespace

MapFilter* MapFilter::create() {
    auto* filter = new MapFilter();
    if (filter->init()) {
        filter->autorelease();
        return filter;
    }
    delete filter;
    return nullptr;
}

bool MapFilter::init() {
    setLineWidth(kDefaultLineWidth);
    return engine::DrawNode::init();
}

void MapFilter::setCoordinateParam(float px, float py, int c, int r, int w, int h, int cond, int index,
                                   bool pass) {
    x = px;
    y = py;
    column = c;
    row = r;
    width = w;
    height = h;
    condition = cond;
    cellIndex = index;
    isPass = pass;
    hideLevel = -1;
    // The given point is the cell's centre, while the square is drawn from the node's origin, so
    // half the size is taken off: 53 for 106.
    setPosition(px - static_cast<float>(w / 2), py - static_cast<float>(h / 2));
    for (int side = 0; side < 4; ++side) {
        // A second call keeps the pieces it finds, together with their first frame and tag.
        if (fins[side]) continue;
        const bool outerWall = (side == SideRight && c == kLastColumn) || (side == SideLeft && c == 0);
        const std::string frame =
            std::string(outerWall ? "fin_block_side" : "fin_block_hide") + kSuffixes[side] + ".png";
        engine::Sprite* fin = engine::Sprite::createWithSpriteFrameName(frame);
        fin->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        fin->setPosition(kFinX[side], kFinY[side]);
        fin->setVisible(false);
        // Four tags per cell: cell 2, right side is 150 + 8 + 1 = 159.
        addChild(fin, -1700, kFinTagBase + 4 * index + side);
        fin->setGlobalZOrder(-1700.0f);
        fins[side] = fin;
    }
}

void MapFilter::hyde(int level) {
    // Skips the pieces too, so sides switched one by one survive a repeated call with the same
    // level.
    if (level == hideLevel) return;
    hideLevel = level;
    clear();
    ++redrawCount;
    const engine::Vec2 square[4] = {engine::Vec2(0, 0), engine::Vec2(static_cast<float>(width), 0),
                                    engine::Vec2(static_cast<float>(width), static_cast<float>(height)),
                                    engine::Vec2(0, static_cast<float>(height))};
    const engine::Color4F black(0, 0, 0, 1);
    switch (level) {
        case LevelHidden:
            drawPolygon(square, 4, engine::Color4F(0, 0, 0, 1.0f), 0.0f, black);
            finAllIsVisible(true);
            break;
        case LevelReachable:
        case LevelEdge:
        case LevelLit:
            drawPolygon(square, 4, engine::Color4F(0, 0, 0, 0.0f), 0.0f, black);
            finAllIsVisible(false);
            break;
        // Leaves the edge pieces as the previous level set them.
        case LevelDimmed:
            drawPolygon(square, 4, engine::Color4F(0, 0, 0, 0.75f), 0.0f, black);
            break;
        // An unknown level is remembered and leaves the node cleared, with nothing drawn.
        default:
            break;
    }
}

void MapFilter::finIsVisible(int side, bool visible) {
    if (side >= 0 && side < 4 && fins[side]) fins[side]->setVisible(visible);
}

void MapFilter::finAllIsVisible(bool visible) {
    for (int side = 0; side < 4; ++side) finIsVisible(side, visible);
}

bool MapFilter::isFinVisible(int side) const {
    return side >= 0 && side < 4 && fins[side] && fins[side]->isVisible();
}
