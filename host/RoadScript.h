#pragma once
// A road through the game for the host (--road FILE): steps that wait for what a player waits for, then
// touch it, one per line:
//
//   # a comment; blank lines are skipped
//   scene <id>          wait until scene <id> is the current scene
//   tap <a/b/c>         wait until the node at that path is there and a finger could reach it (on top,
//                       the screen taking touches: not while a scene fades), then tap its centre; each name
//                       of the path is a node below the one before whose name or kind (as the scene dumps
//                       print them) it is, the first, depth first, from which the rest of the path resolves;
//                       "name[k]" is the k-th such node only, counting from 0 (the cells of a floor:
//                       AnimeMapChip[n])
//   tap-until <id> <a/b/c>  tap that node each time a finger could reach it (as `tap` waits for it) until
//                       scene <id> comes: a screen that goes on after a number of taps that depends on
//                       what it shows
//   tap-until <id> <a/b>|<c/d>  the same with other nodes to tap: each time, the first of them a finger
//                       could reach (a result screen's next button, and the level-up's OK that covers it
//                       after as many pages as the run had)
//   tap-at <x> <y>      tap at design coordinates (origin bottom-left)
//   wait <frames>       run that many frames
//   type <text>         the keyboard types the text into the text box whose keyboard is open (a box opens
//                       its keyboard when tapped); waits for one
//   delete <n>          the keyboard's delete key n times, in the box whose keyboard is open (a box
//                       holding a name to change shows that name first)
//   return              the keyboard's return key, closing the open box's keyboard
//   dig win|lose        play the dungeon run on screen: tap the floor to start, then the next cell on the
//                       cheapest route to the goal (RoadDigger) each time the avatar stands still, and
//                       any guide that comes up, until the run is decided; the step fails when it is
//                       decided the other way, no route is left or an alert comes up over the run
//   dig start           only start the run (the floor tapped, the count-down and any guide waited out) and
//                       stop with the avatar standing ready, so the next steps can open what a run
//                       offers (the pause menu); a later `dig win|lose` plays it on
//
// Every wait is bounded (kMaxWaitFrames frames and kMaxWaitSeconds of real time, for a dig since its last
// tap); a step that times out ends the road with a message naming its line. Plain data once parsed; main
// thread only.
#include <string>
#include <vector>

class RoadScript {
public:
    enum class Kind { SCENE, TAP, TAP_UNTIL, TAP_AT, WAIT, DIG, TYPE, ERASE, RETURN };
    struct Step {
        Kind kind;
        int line;
        std::string text;  // the line as written, for messages
        std::string path;  // TAP: the path; TAP_UNTIL: the paths, split by '|'; TYPE: the text
        long value =
            0;  // SCENE, TAP_UNTIL: the scene id; WAIT: frames; ERASE: keys; DIG: 1 win, 0 lose, 2 start
        float x = 0.0f;  // TAP_AT
        float y = 0.0f;
    };

    static constexpr int kMaxWaitFrames = 100'000;
    static constexpr int kMaxWaitSeconds = 60;

    // False with `error` naming the line when the text is not a valid road.
    bool parse(const std::string& text, std::string& error);
    bool load(const std::string& path, std::string& error);
    const std::vector<Step>& getSteps() const { return steps_; }
    // The paths of a TAP_UNTIL step, in the order they are tried.
    static std::vector<std::string> alternatives(const std::string& paths);

private:
    std::vector<Step> steps_;
};
