/*
 * Links row numbers used by the game to the names the games plug-in knows. init loads both tables
 * and has to run first; until then they are empty and every row counts as missing. Unlocks and
 * scores look up the name by row and go to the plug-in only when one is found.
 */
#include "startup/platform/SessionSdkboxPlay.h"

#include "engine/base/Log.h"
#include "engine/system/FileUtils.h"
#include "platform/Platform.h"
#include "startup/platform/SessionHooks.h"

SessionSdkboxPlay* SessionSdkboxPlay::getInstance() {
    static SessionSdkboxPlay* session = new SessionSdkboxPlay();
    return session;
}

void SessionSdkboxPlay::init() {
    platform::GamesPlugin& games = platform::Platform::games();
    games.init();
    games.signin();
    games.setListener(this);
    // Added before the tables are loaded, so that their relative paths can be looked up under it.
    engine::FileUtils::getInstance()->addSearchPath("res");
    achievementTable = SessionHooks::getInstance().loadCsv(kAchievementTablePath);
    leaderBoardTable = SessionHooks::getInstance().loadCsv(kLeaderBoardTablePath);
}

std::string SessionSdkboxPlay::nameOfRow(const engine::VariantList& table, int row, const char* what) {
    // The sign is tested first, because a negative row cast to size_t would become a huge number.
    if (row < 0 || static_cast<size_t>(row) >= table.size()) {
        engine::log("SessionSdkboxPlay: no %s row %d", what, row);
        return {};
    }
    return engine::valueOf(table[row].asVariantMap(), "name").asString();
}

void SessionSdkboxPlay::unlockAchievement(int row) {
    const std::string name = nameOfRow(achievementTable, row, "achievement");
    if (!name.empty()) platform::Platform::games().unlockAchievement(name);
}

void SessionSdkboxPlay::checkAchievement(int firstRow, int value) {
    // With firstRow 10 this looks at rows 10 to 14; a missing row is logged and the rest are still
    // checked.
    for (int row = firstRow; row < firstRow + kRowsPerMeasure; ++row) {
        if (row < 0 || static_cast<size_t>(row) >= achievementTable.size()) {
            engine::log("SessionSdkboxPlay: no achievement row %d", row);
            continue;
        }
        // With value 50, rows whose "num" is 10 or 50 are unlocked and one with 100 is not.
        if (engine::valueOf(achievementTable[row].asVariantMap(), "num").asInt() <= value)
            unlockAchievement(row);
    }
}

void SessionSdkboxPlay::submitScore(int row, int score) {
    const std::string name = nameOfRow(leaderBoardTable, row, "leaderboard");
    if (!name.empty()) platform::Platform::games().submitScore(name, score);
}

void SessionSdkboxPlay::showAchievement() {
    platform::Platform::games().showAchievements();
}
