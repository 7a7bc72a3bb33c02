#pragma once
// A dungeon floor replayed without a game server, for the host's replay flag: the package's master data,
// a fresh player, every guide done, the random sources seeded and the wall clock tied to the frame count,
// so the same touches on the same floor give the same run. Each frame the replay writes down what changed
// (run state, cells, rewards, the pickaxe, the avatar's cell) and a digest of those lines.
// Ownership: the caller owns it and drives the frames (it queues the touches and runs the director's
// loop, then calls afterFrame). Main thread only.
#include <cstdint>
#include <string>
#include <vector>

class DungeonReplay {
public:
    static constexpr int kDungeonScene = 7;
    static constexpr int kPlayerLevel = 150;
    static constexpr int kTutorialDone = 20;

    DungeonReplay(int stage, int floor, uint64_t seed);
    ~DungeonReplay();
    DungeonReplay(const DungeonReplay&) = delete;
    DungeonReplay& operator=(const DungeonReplay&) = delete;

    // Loads the master data of the engine's package, sets the managers up for the floor and pins the
    // random sources and the clock. False with `error` when the package has no such floor.
    bool prepare(std::string& error);
    // Enters the dungeon; the scene runs from the next frame.
    void begin();
    // Records the frame's changes.
    void afterFrame(long frame);
    // The run is decided: the result was requested or the avatar died.
    bool isOver() const;

    const std::vector<std::string>& getEvents() const { return events; }
    // FNV-1a over the event lines, as 16 hex digits.
    std::string digest() const;

private:
    struct Snapshot {
        int state = -1;
        std::vector<int> chipIds;
        std::vector<int> chipLives;
        int gold = 0;
        int capsules = 0;
        int treasures = 0;
        int mana = 0;
        int life = -1;
        int column = -1;
        int row = -1;
    };
    Snapshot take() const;
    void note(long frame, const std::string& what);

    int stage;
    int floor;
    uint64_t seed;
    long frameCount = 0;
    Snapshot last;
    std::vector<std::string> events;
};
