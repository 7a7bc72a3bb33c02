#pragma once
// The games-service plug-in's listener, called on the main thread. Owned by whoever registers it.
#include <string>

namespace platform {

class GamesListener {
public:
    static constexpr int kConnected = 1000;
    static constexpr int kDisconnected = 1001;
    static constexpr int kNotAvailable = 1002;

    virtual ~GamesListener() = default;

    virtual void onConnectionStatusChanged(int status) = 0;
    virtual void onScoreSubmitted(const std::string& leaderboard, long score) = 0;
    virtual void onIncrementalAchievementUnlocked(const std::string& achievement) = 0;
    virtual void onIncrementalAchievementStep(const std::string& achievement, double step) = 0;
    virtual void onAchievementUnlocked(const std::string& achievement, bool newlyUnlocked) = 0;
};

}  // namespace platform
