#pragma once
// What the magic casting needs of a run's game layer: pausing and resuming the play (the layer, its map
// layer and the map layer's children). The run's game layer implements it and owns itself (a child of the
// dungeon scene). Main thread only.
class GamePauseTarget {
public:
    virtual ~GamePauseTarget() = default;
    virtual void setPause(bool pause) = 0;
};
