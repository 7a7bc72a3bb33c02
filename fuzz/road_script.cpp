// Road scripts (--road) on hostile text: parsing never crashes; a road it takes has steps on ascending
// lines with the values their kinds allow (waits within the bound, finite points, a path for a tap);
// a road it refuses says which line.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/RoadScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = data ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
    RoadScript road;
    std::string error;
    if (!road.parse(text, error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    int line = 0;
    for (const RoadScript::Step& step : road.getSteps()) {
        if (step.line <= line) std::abort();
        line = step.line;
        using Kind = RoadScript::Kind;
        switch (step.kind) {
            case Kind::TAP:
            case Kind::TAP_UNTIL:
                if (step.path.empty()) std::abort();
                break;
            case Kind::WAIT:
                if (step.value < 0 || step.value > RoadScript::kMaxWaitFrames) std::abort();
                break;
            case Kind::DIG:
                if (step.value != 0 && step.value != 1) std::abort();
                break;
            case Kind::TAP_AT:
                if (!std::isfinite(step.x) || !std::isfinite(step.y)) std::abort();
                break;
            default:
                break;
        }
    }
    return 0;
}
