#pragma once
// The games service for the game: signs in at start, maps achievement and leaderboard rows of two local
// tables to the names of the plug-in's configuration, unlocks achievements whose thresholds the player's
// progress has reached, submits scores and opens the achievements screen. Singleton, created on first use
// and never destroyed; main thread only.
#include <string>

#include "engine/base/Variant.h"
#include "platform/GamesListener.h"

class SessionSdkboxPlay : public platform::GamesListener {
public:
    static constexpr const char* kAchievementTablePath = "csv/achievementTable.csv";
    static constexpr const char* kLeaderBoardTablePath = "csv/leaderBoardTable.csv";
    // checkAchievement looks at this many rows from its first.
    static constexpr int kRowsPerMeasure = 5;

    static SessionSdkboxPlay* getInstance();

    // Sets up the plug-in and signs in, adds the search path "res", loads both tables.
    void init();
    // A row outside the table is logged and ignored.
    void unlockAchievement(int row);
    // Unlocks each of rows firstRow .. firstRow + 4 whose "num" is at most value, every time.
    void checkAchievement(int firstRow, int value);
    void submitScore(int row, int score);
    void showAchievement();

    // Plug-in results are not used.
    void onConnectionStatusChanged(int) override {}
    void onScoreSubmitted(const std::string&, long) override {}
    void onIncrementalAchievementUnlocked(const std::string&) override {}
    void onIncrementalAchievementStep(const std::string&, double) override {}
    void onAchievementUnlocked(const std::string&, bool) override {}

    engine::VariantList achievementTable;
    engine::VariantList leaderBoardTable;

private:
    SessionSdkboxPlay() = default;
    // The "name" of a row, or "" (logged) when the row is outside the table.
    static std::string nameOfRow(const engine::VariantList& table, int row, const char* what);
};
