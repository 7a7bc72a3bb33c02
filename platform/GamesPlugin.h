#pragma once
// The plug-in kit's games service: sign-in, achievements and leaderboards by the names of the kit's
// configuration, the service's achievements screen. Events go to the one registered listener.
// Installed in Platform; main thread only.
#include <string>

#include "platform/GamesListener.h"

namespace platform {

class GamesPlugin {
public:
    virtual ~GamesPlugin() = default;

    virtual void init() = 0;
    virtual void signin() = 0;
    virtual void setListener(GamesListener* listener) = 0;
    virtual void removeListener(GamesListener* listener) = 0;
    virtual void unlockAchievement(const std::string& name) = 0;
    virtual void submitScore(const std::string& leaderboard, long score) = 0;
    virtual void showAchievements() = 0;
};

}  // namespace platform
