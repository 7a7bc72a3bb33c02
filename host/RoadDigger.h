#pragma once
// The player of a road's `dig` step: looks at the dungeon floor on screen and picks the next cell a
// player would tap to dig down to the goal, the cheapest way through the blocks the pickaxe can break
// (a block costs a tap for each point of its life, an open cell one), or, to lose, the nearest block
// that is no piece of the goal, until the run is decided. It only
// chooses: the road taps the cell like a finger, so a block hidden or covered is waited for. A guide that
// comes up over the run is chosen first, to be tapped away. A cell tapped three times over with nothing
// changing (its chip, its life, the avatar's cell) is left out of the routes from then on. An alert over
// the run stops it: the board under an alert is nothing a finger taps, and the alert is the road's to
// answer. One per run; main thread only.
#include <set>
#include <string>

class DialogLayer;
namespace engine {
class Node;
}

class RoadDigger {
public:
    enum class Turn {
        WAIT,   // the run is busy (loading, counting down, the avatar moving or digging)
        TAP,    // tap `node`
        WON,    // the goal was dug: the run is over
        LOST,   // the pickaxe broke: the continue offer comes
        STUCK,  // no route to the goal is left
        ALERT   // an alert stands over the run
    };
    struct Choice {
        Turn turn = Turn::WAIT;
        engine::Node* node = nullptr;
        std::string what;  // for messages: the cell or guide chosen
        // An open cell: nothing is drawn there once its block is gone, so the finger taps the spot
        // where the cell's node stands rather than the node.
        bool open = false;
        int cell = -1;  // the floor cell of a cell chosen
    };

    // `guide`: the guide's button on screen, nullptr when none is up. `toWin`: dig to the goal; else dig
    // the nearest block each time, never the goal, until the pickaxe breaks. `alert`: an alert shown over
    // the run, nullptr when none is.
    Choice next(engine::Node* guide, bool toWin, const DialogLayer* alert = nullptr) const;
    // The choice was tapped.
    void tapped(const Choice& choice);
    // The run is under way and waits for the next tap: started, its count-down over, the avatar standing
    // still and no tap being handled.
    static bool ready();

private:
    std::set<int> avoided;
    int lastCell = -1;
    std::string lastState;
    int sameTaps = 0;
};
