#pragma once
// Timed touches for the host (--script FILE), one per line, in design coordinates (origin bottom-left):
//
//   # a comment; blank lines are skipped
//   <frame> down <id> <x> <y> [force]
//   <frame> move <id> <x> <y> [force]
//   <frame> up <id> <x> <y>
//   <frame> cancel <id>
//   <frame> tap <x> <y>            finger 0 down at <frame>, up at <frame> + 1
//
// Frames count from 0; a line's touch is queued just before its frame runs. Lines may come in any
// order; lines of the same frame keep theirs. Main thread only.
#include <string>
#include <vector>

#include "engine/input/TouchQueue.h"

class TouchScript {
public:
    struct Step {
        long frame;
        engine::EventTouch::EventCode phase;
        engine::TouchPoint point;
    };

    // False with `error` naming the line when the text is not a valid script.
    bool parse(const std::string& text, std::string& error);
    bool load(const std::string& path, std::string& error);
    // Queues every step of `frame`.
    void queueFrame(long frame, engine::TouchQueue& queue) const;
    const std::vector<Step>& getSteps() const { return steps_; }

private:
    std::vector<Step> steps_;  // sorted by frame
};
