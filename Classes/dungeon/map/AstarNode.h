#pragma once
// One search node of the grid path finder: a cell, the cost walked from the start (level) and the
// priority the open list orders by (level plus ten times the straight-line estimate to the goal).
// A plain value; any thread.
#include <cmath>

class AstarNode {
public:
    static constexpr int kStepCost = 10;
    static constexpr int kDiagonalCost = 14;

    AstarNode(int x, int y, int level, int priority) : xPos(x), yPos(y), level(level), priority(priority) {}

    int getxPos() const { return xPos; }
    int getyPos() const { return yPos; }
    int getLevel() const { return level; }
    int getPriority() const { return priority; }

    // Adds one step's cost; an odd direction of an eight-direction node would be a diagonal.
    void nextLevel(int direction) {
        level += (directions == 8 && direction % 2 == 1) ? kDiagonalCost : kStepCost;
    }
    // Straight-line distance to the goal, truncated toward zero.
    int estimate(int xDest, int yDest) const {
        const int xd = xDest - xPos;
        const int yd = yDest - yPos;
        return static_cast<int>(std::sqrt(static_cast<double>(xd * xd + yd * yd)));
    }
    void updatePriority(int xDest, int yDest) { priority = level + kStepCost * estimate(xDest, yDest); }

private:
    int xPos;
    int yPos;
    int level;
    int priority;
    int directions = 4;
};
