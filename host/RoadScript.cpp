/*
 * Turns the text of a road into the list of steps the runner walks. Loading reads the whole file
 * and hands it to the parser, which cuts comments and blanks from each line, reads a verb and its
 * arguments, and checks their ranges and path syntax before keeping the step. One bad line refuses
 * the whole road. The splitter for alternative paths serves both the check here and the runner's
 * tapping, so the two agree on where a path ends.
 */
#include "RoadScript.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace {

constexpr long kMaxSceneId = 1000;
constexpr long kMaxKeys = 1000;

// The '\r' matters because files are read in binary: a line ending in "\r\n" still carries it
// after getline.
std::string trimmed(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    const size_t last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// Each "[k]" of a path closes a name, holds only digits (at most six) and is followed by a '/' or the end.
bool indexesValid(const std::string& path) {
    size_t open = path.find('[');
    while (open != std::string::npos) {
        // Both brackets count in the distance: "a[123456]" gives 7 and passes, a seventh digit
        // gives 8 and fails. The limit keeps the runner's std::stoi within int.
        const size_t close = path.find(']', open);
        if (open == 0 || path[open - 1] == '/' || close == std::string::npos || close == open + 1 ||
            close - open > 7)
            return false;
        for (size_t i = open + 1; i < close; ++i) {
            if (path[i] < '0' || path[i] > '9') return false;
        }
        if (close + 1 < path.size() && path[close + 1] != '/') return false;
        open = path.find('[', close);
    }
    // Catches a stray ']' in a path the loop never entered, such as "a]".
    return std::count(path.begin(), path.end(), '[') == std::count(path.begin(), path.end(), ']');
}

// A path of names: no empty name, so a typo cannot resolve to an ancestor.
bool pathValid(const std::string& path) {
    // Refusing blanks here also catches extra words after a path, and refusing '|' keeps a plain
    // tap to one path.
    return !path.empty() && path.front() != '/' && path.back() != '/' &&
           path.find("//") == std::string::npos && indexesValid(path) &&
           path.find_first_of(" \t|") == std::string::npos;
}

// Paths split by '|', none of them empty.
bool pathsValid(const std::string& paths) {
    for (const std::string& path : RoadScript::alternatives(paths)) {
        if (!pathValid(path)) return false;
    }
    return true;
}

}  // namespace

// "a|b" gives "a" and "b"; "a|" gives "a" and "", and an empty text gives one empty path, so
// validation sees every gap.
std::vector<std::string> RoadScript::alternatives(const std::string& paths) {
    std::vector<std::string> out;
    for (size_t start = 0;;) {
        const size_t bar = paths.find('|', start);
        out.push_back(paths.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) return out;
        start = bar + 1;
    }
}

// Steps gather in a local list and replace the old ones only at the end, so a failed parse leaves
// the earlier road intact. Text with no steps is valid.
bool RoadScript::parse(const std::string& text, std::string& error) {
    std::vector<Step> steps;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // The cut comes before the verb is known, so typed text cannot hold a '#'.
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        line = trimmed(line);
        if (line.empty()) continue;
        std::istringstream in(line);
        std::string verb;
        in >> verb;
        // The kind is a placeholder: an unknown verb leaves `ok` false and is refused below.
        Step step{Kind::WAIT, number, line, {}, 0, 0.0f, 0.0f};
        bool ok = false;
        if (verb == "scene") {
            step.kind = Kind::SCENE;
            ok = static_cast<bool>(in >> step.value) && step.value > 0 && step.value <= kMaxSceneId;
        } else if (verb == "wait") {
            step.kind = Kind::WAIT;
            ok = static_cast<bool>(in >> step.value) && step.value > 0 && step.value <= kMaxWaitFrames;
        } else if (verb == "type") {
            step.kind = Kind::TYPE;
            std::getline(in, step.path);
            step.path = trimmed(step.path);
            ok = !step.path.empty();
        } else if (verb == "delete") {
            step.kind = Kind::ERASE;
            ok = static_cast<bool>(in >> step.value) && step.value > 0 && step.value <= kMaxKeys;
        } else if (verb == "return") {
            step.kind = Kind::RETURN;
            ok = true;
        } else if (verb == "dig") {
            step.kind = Kind::DIG;
            std::string outcome;
            ok = static_cast<bool>(in >> outcome) &&
                 (outcome == "win" || outcome == "lose" || outcome == "start");
            step.value = outcome == "win" ? 1 : outcome == "start" ? 2 : 0;
        } else if (verb == "tap-at") {
            step.kind = Kind::TAP_AT;
            ok = static_cast<bool>(in >> step.x >> step.y) && std::isfinite(step.x) && std::isfinite(step.y);
        } else if (verb == "tap" || verb == "tap-until") {
            step.kind = verb == "tap" ? Kind::TAP : Kind::TAP_UNTIL;
            // A missing or out-of-range id becomes 0, which the check below refuses.
            if (step.kind == Kind::TAP_UNTIL &&
                !(in >> step.value && step.value > 0 && step.value <= kMaxSceneId))
                step.value = 0;
            std::getline(in, step.path);
            step.path = trimmed(step.path);
            ok = step.kind == Kind::TAP ? pathValid(step.path) : step.value > 0 && pathsValid(step.path);
        }
        // Leftover words refuse the line: "wait 3.5" reads 3, then finds ".5". The excluded kinds
        // have already taken the rest of their line.
        std::string rest;
        if (ok && step.kind != Kind::TAP && step.kind != Kind::TAP_UNTIL && step.kind != Kind::TYPE &&
            (in >> rest))
            ok = false;
        if (!ok) {
            error = "line " + std::to_string(number) + ": not a road step: " + line;
            return false;
        }
        steps.push_back(step);
    }
    steps_ = std::move(steps);
    return true;
}

bool RoadScript::load(const std::string& path, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read " + path;
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return parse(text.str(), error);
}
