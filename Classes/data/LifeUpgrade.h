#pragma once
// The paid life-limit upgrade (five diamonds for five more start life in every run), one road for the
// shop and the dungeon setting screen. The payment goes out once the command layer is idle, so the
// failure count tells how its own "UseStone" ended; only an accepted payment adds the upgrade, and the
// bought count is kept with the stored settings so it survives a restart. A refusal changes nothing (the
// scene's error watch shows it); after a failed exchange the record is read back, and diamonds that went
// down by the price count as paid. The screen owns one and polls it every frame. Main thread only.
#include <cstdint>

class Player;

class LifeUpgrade {
public:
    static constexpr int kPrice = 5;
    static constexpr int kUseType = 4;
    static constexpr const char* kStoredCountKey = "lifeAddCount";

    enum class Outcome { None, Accepted, Refused };

    // Asks for one upgrade; false, asking nothing, while one is under way.
    bool request();
    bool isUnderWay() const { return state != State::None; }
    // Sends the payment once the client is idle; once its outcome is in, reports it (once) and, when
    // accepted, adds the upgrade to the record and stores the count.
    Outcome poll();

    // The stored count into the record (at start-up, before anything reads the life).
    static void loadStored(Player& player);

private:
    enum class State { None, Waiting, Sent, Checking };
    State state = State::None;
    uint32_t failuresBefore = 0;
    int64_t stonesBefore = 0;
};
