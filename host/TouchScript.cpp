/*
 * Turns script text into a list of touch steps sorted by frame and feeds them to the touch queue
 * one frame at a time. load reads a file and passes its text to parse, which replaces the stored
 * steps only when every line is valid. queueFrame relies on the sorted order and changes nothing
 * in the script.
 */
#include "TouchScript.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace {

using Code = engine::EventTouch::EventCode;

constexpr long kMaxFrame = 100'000'000;

bool finite(float v) {
    return std::isfinite(v);
}

}  // namespace

bool TouchScript::parse(const std::string& text, std::string& error) {
    // Collected locally, so a bad line leaves the steps of an earlier parse in place.
    std::vector<Step> steps;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream in(line);
        long frame = 0;
        std::string verb;
        if (!(in >> frame)) {
            // Reading the frame fails on blank lines as well as on bad ones. Listing '\r' lets an
            // empty line with a CRLF ending pass as blank.
            if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
            error = "line " + std::to_string(number) + ": expected a frame number";
            return false;
        }
        in >> verb;
        Step step{frame, Code::BEGAN, {}};
        bool ok = frame >= 0 && frame <= kMaxFrame;
        if (verb == "down" || verb == "move" || verb == "up") {
            step.phase = verb == "down" ? Code::BEGAN : verb == "move" ? Code::MOVED : Code::ENDED;
            ok = ok &&
                 static_cast<bool>(in >> step.point.id >> step.point.location.x >> step.point.location.y);
            // The force is optional: a line ending after y is still valid. When given, it also
            // becomes maxForce.
            if (ok && verb != "up" && (in >> step.point.force)) step.point.maxForce = step.point.force;
        } else if (verb == "cancel") {
            step.phase = Code::CANCELLED;
            ok = ok && static_cast<bool>(in >> step.point.id);
        } else if (verb == "tap") {
            ok = ok && static_cast<bool>(in >> step.point.location.x >> step.point.location.y) &&
                 finite(step.point.location.x) && finite(step.point.location.y);
            if (ok) {
                // A tap makes two steps: "10 tap 5 5" stores BEGAN at frame 10 here, and the
                // shared push below stores ENDED at 11.
                steps.push_back(step);
                step.frame = frame + 1;
                step.phase = Code::ENDED;
            }
        } else {
            ok = false;
        }
        ok = ok && finite(step.point.location.x) && finite(step.point.location.y) && finite(step.point.force);
        std::string rest;
        // Text left over spoils the line: "5 up 0 10 20 5" is refused, as an up takes no force.
        if (!ok || (in >> rest)) {
            error = "line " + std::to_string(number) + ": not a touch step";
            return false;
        }
        steps.push_back(step);
    }
    // Stable, so steps of one frame keep their script order. "5 tap" followed by "5 down" is
    // collected as frames 5, 6, 5 and becomes 5, 5, 6.
    std::stable_sort(steps.begin(), steps.end(),
                     [](const Step& a, const Step& b) { return a.frame < b.frame; });
    steps_ = std::move(steps);
    return true;
}

bool TouchScript::load(const std::string& path, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read " + path;
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return parse(text.str(), error);
}

void TouchScript::queueFrame(long frame, engine::TouchQueue& queue) const {
    auto first = std::lower_bound(steps_.begin(), steps_.end(), frame,
                                  [](const Step& s, long f) { return s.frame < f; });
    for (auto it = first; it != steps_.end() && it->frame == frame; ++it) queue.queue(it->phase, it->point);
}
