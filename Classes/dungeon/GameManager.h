#pragma once
// Placeholder of the dungeon-run controller (docs/PLACEHOLDERS.md): no run exists yet, so a pause request
// and a first-action guide request are only kept, and the avatar's speed holds its in-play value. A
// singleton created on first use and never destroyed; main thread only.
#include <vector>

class GameManager {
public:
    static GameManager* getInstance() {
        static GameManager* instance = new GameManager();
        return instance;
    }
    void setIsPause(bool pause) { pauseRequests.push_back(pause); }
    void showFirstAction(int guide) { firstActionRequests.push_back(guide); }
    void resetForTesting() {
        pauseRequests.clear();
        firstActionRequests.clear();
        charaSpeed = 2;
    }

    // Every setIsPause argument, oldest first.
    std::vector<bool> pauseRequests;
    // Every guide asked for, oldest first.
    std::vector<int> firstActionRequests;
    // The avatar's speed step, 0 to 3; 2 in play.
    int charaSpeed = 2;

private:
    GameManager() = default;
};
