#pragma once
// Plays a road (RoadScript) on the game's application through the testing driver, so every touch lands
// as a finger's would and frames run on a virtual clock. Prints to `out` one line per scene change
// ("scene <id> <class>") and per step, and a last line "road: ok ..." or "road: broken at line N ...".
// With a dump folder, writes the running scene's tree to "<dumps>/<NN>-<class>.txt" once each `scene`
// step has reached its scene and the scene has settled (as it last stood, when it goes sooner), and the
// scene as it stood when the road broke to "<dumps>/broken.txt". Main thread
// only; owns the driver while it runs.
#include <cstdint>
#include <ostream>
#include <string>

#include "RoadScript.h"
#include "engine/base/Geometry.h"

class RoadRunner {
public:
    struct Options {
        std::string dumpDir;  // empty: no dumps
        // With a dump folder: a picture of the screen beside each dump ("<NN>-<class>.png", and
        // "broken.png"), drawn at the dump's frame (at the scene's first frame for one that goes before
        // it has settled).
        bool pictures = false;
        // A picture of the screen when the road ends (broken or not); empty: none.
        std::string capturePath;
        engine::Size frameSize{750.0f, 1334.0f};
        // Frames a scene runs after it is reached before it is dumped, and frames a node must stay
        // reachable before it is tapped (a window that has just appeared is still opening).
        int settleFrames = 30;
        // The seed both random sources are pinned to while the road runs, so a road plays the same way
        // each time (the wall clock is the driver's virtual one, and requests go out one at a time).
        uint64_t seed = 1;
    };

    // Launches the application and walks the steps. Returns 0 when every step was taken, 1 otherwise.
    static int run(const RoadScript& road, const Options& options, std::ostream& out);
};
