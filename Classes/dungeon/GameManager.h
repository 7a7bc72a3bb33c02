#pragma once
// Placeholder of the dungeon-run controller (docs/PLACEHOLDERS.md): no run exists yet, so a pause request
// is only kept. A singleton created on first use and never destroyed; main thread only.
#include <vector>

class GameManager {
public:
    static GameManager* getInstance() {
        static GameManager* instance = new GameManager();
        return instance;
    }
    void setIsPause(bool pause) { pauseRequests.push_back(pause); }

    // Every setIsPause argument, oldest first.
    std::vector<bool> pauseRequests;

private:
    GameManager() = default;
};
