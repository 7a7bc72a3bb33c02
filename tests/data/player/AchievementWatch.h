#pragma once
// Sees what the player manager reports to the game-service achievements: the platform's fakes are
// installed and the achievement table holds three groups of five rows (0, 5, 10) named "a<row>" with the
// thresholds 1 to 5, so a report of value v in a group unlocks its first min(v, 5) rows.
#include <memory>
#include <string>
#include <vector>

#include "platform/fake/FakePlatform.h"
#include "startup/platform/SessionSdkboxPlay.h"

namespace playertest {

class AchievementWatch {
public:
    AchievementWatch() {
        engine::VariantList table;
        for (int row = 0; row < 15; ++row)
            table.push_back(engine::VariantMap{{"id", std::to_string(row)},
                                               {"name", "a" + std::to_string(row)},
                                               {"num", std::to_string(row % 5 + 1)}});
        SessionSdkboxPlay::getInstance()->achievementTable = std::move(table);
    }
    ~AchievementWatch() { SessionSdkboxPlay::getInstance()->achievementTable.clear(); }

    // The rows unlocked since the last call, in order.
    std::vector<std::string> unlocked() {
        std::vector<std::string> names;
        for (const auto& entry : fakes_.journal().find("games", "unlockAchievement"))
            names.push_back(entry.args[0]);
        fakes_.journal().clear();
        return names;
    }

private:
    platform::FakePlatform fakes_;
};

}  // namespace playertest
