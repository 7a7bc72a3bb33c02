#pragma once
// A road through the game for the host (--road FILE): steps that wait for what a player waits for, then
// touch it, one per line:
//
//   # a comment; blank lines are skipped
//   scene <id>          wait until scene <id> is the current scene
//   tap <a/b/c>         wait until the node at that path is there and a finger could reach it, then tap
//                       its centre; each name of the path is the first node below the one before whose
//                       name or kind (as the scene dumps print them) it is
//   tap-at <x> <y>      tap at design coordinates (origin bottom-left)
//   wait <frames>       run that many frames
//
// Every wait is bounded (kMaxWaitFrames frames and kMaxWaitSeconds of real time); a step that times out
// ends the road with a message naming its line. Plain data once parsed; main thread only.
#include <string>
#include <vector>

class RoadScript {
public:
    enum class Kind { SCENE, TAP, TAP_AT, WAIT };
    struct Step {
        Kind kind;
        int line;
        std::string text;  // the line as written, for messages
        std::string path;  // TAP
        long value = 0;    // SCENE: the scene id; WAIT: frames
        float x = 0.0f;    // TAP_AT
        float y = 0.0f;
    };

    static constexpr int kMaxWaitFrames = 100'000;
    static constexpr int kMaxWaitSeconds = 60;

    // False with `error` naming the line when the text is not a valid road.
    bool parse(const std::string& text, std::string& error);
    bool load(const std::string& path, std::string& error);
    const std::vector<Step>& getSteps() const { return steps_; }

private:
    std::vector<Step> steps_;
};
