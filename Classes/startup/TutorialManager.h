#pragma once
// Placeholder of the tutorial manager (docs/PLACEHOLDERS.md): only the 26 first-action guide flags, which
// the player manager fills from the login reply. A singleton created on first use and never destroyed;
// main thread only.
#include <array>

#include "engine/base/Log.h"

class TutorialManager {
public:
    static constexpr int kFirstActionCount = 26;

    static TutorialManager* getInstance() {
        static TutorialManager* instance = new TutorialManager();
        return instance;
    }
    // Every guide not yet done.
    void init() { firstActions.fill(false); }
    bool getFirstAction(int id) const { return inRange(id) && firstActions[static_cast<size_t>(id)]; }
    // An id outside 0 to 25 is logged and ignored.
    void setIsFirstAction(int id, bool done) {
        if (!inRange(id)) {
            engine::log("-- TutorialManager: no first action %d --", id);
            return;
        }
        firstActions[static_cast<size_t>(id)] = done;
    }

private:
    TutorialManager() = default;
    static bool inRange(int id) { return id >= 0 && id < kFirstActionCount; }

    std::array<bool, kFirstActionCount> firstActions{};
};
