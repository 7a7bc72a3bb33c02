#pragma once
// The fog overlay of one floor cell: a draw node covering the cell's 106 x 106 square that is drawn
// black (hidden), clear (reachable, edge, lit) or dimmed, with four edge pieces that a hidden cell shows
// toward visible neighbours. Its fixed position is also the cell's square for touch look-ups.
// Created by the map maker for every cell; owned by the game layer once attached (the map maker keeps
// a plain pointer). Main thread only.
#include <array>

#include "engine/scene/DrawNode.h"

namespace engine {
class Sprite;
}

class MapFilter : public engine::DrawNode {
public:
    // Fog levels.
    enum Level { LevelHidden = 0, LevelReachable = 1, LevelEdge = 2, LevelDimmed = 3, LevelLit = 4 };
    enum Side { SideTop = 0, SideRight = 1, SideBottom = 2, SideLeft = 3 };
    static constexpr int kFinTagBase = 150;

    static MapFilter* create();
    bool init() override;
    std::string getDescription() const override { return "MapFilter"; }

    // Stores the cell, places the node over it and creates the four hidden edge pieces (outer-wall
    // pieces on the floor's left and right edges).
    void setCoordinateParam(float x, float y, int column, int row, int width, int height, int condition,
                            int cellIndex, bool isPass);
    // Draws a fog level; the same level again draws nothing.
    void hyde(int level);
    void finIsVisible(int side, bool visible);
    void finAllIsVisible(bool visible);
    bool isFinVisible(int side) const;
    // How many times a level was drawn (a redraw clears and fills the node again).
    int getRedrawCount() const { return redrawCount; }

    float x = 0.0f;
    float y = 0.0f;
    int column = 0;
    int row = 0;
    int width = 106;
    int height = 106;
    int condition = 0;
    int cellIndex = 0;
    int hideLevel = -1;
    bool isPass = false;
    std::array<engine::Sprite*, 4> fins{};

private:
    MapFilter() = default;
    int redrawCount = 0;
};
