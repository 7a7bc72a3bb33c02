#pragma once
// The engine's demo, run by the host until the game's own application object exists: a few nodes with
// actions and a box that counts taps (it taps itself once when no script does). Owned by main.
// Main thread only.
#include "engine/system/Application.h"

namespace engine {
class Node;
}

class DemoApplication : public engine::Application {
public:
    // With `endsItself` the demo ends the director after five seconds.
    explicit DemoApplication(bool endsItself, bool tapsItself)
        : endsItself_(endsItself), tapsItself_(tapsItself) {}

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // What the demo did, for the host to print at the end.
    void report() const;

private:
    void buildScene();

    bool endsItself_;
    bool tapsItself_;
    int taps_ = 0;
    int ticks_ = 0;
    engine::Node* box_ = nullptr;
    engine::Node* spinner_ = nullptr;
};
