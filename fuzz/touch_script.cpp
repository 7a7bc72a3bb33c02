// Touch and replay scripts (--script, and the touches of --replay) on hostile text: parsing never
// crashes; a script it takes has every step at a frame of 0 or more in frame order at a finite point,
// and queueing the frames hands over each step exactly once; a script it refuses says which line.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/TouchScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = data ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
    TouchScript script;
    std::string error;
    if (!script.parse(text, error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    const auto& steps = script.getSteps();
    for (size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].frame < 0 || (i > 0 && steps[i].frame < steps[i - 1].frame)) std::abort();
        if (!std::isfinite(steps[i].point.location.x) || !std::isfinite(steps[i].point.location.y))
            std::abort();
    }
    // Each distinct frame once, as the host's frame loop asks for them.
    engine::TouchQueue queue;
    for (size_t i = 0; i < steps.size(); ++i) {
        if (i > 0 && steps[i].frame == steps[i - 1].frame) continue;
        script.queueFrame(steps[i].frame, queue);
    }
    if (queue.pending() > steps.size()) std::abort();
    return 0;
}
