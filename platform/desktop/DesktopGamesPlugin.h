#pragma once
// The games service on a device without it: sign-in reports "not available" at the next frame; the
// rest does nothing. Owned by Platform; main thread only.
#include <memory>

#include "platform/GamesPlugin.h"
#include "platform/ListenerSlot.h"

namespace platform {

class DesktopGamesPlugin : public GamesPlugin {
public:
    void init() override {}
    void signin() override;
    void setListener(GamesListener* listener) override { listener_.set(listener); }
    void removeListener(GamesListener* listener) override { listener_.remove(listener); }
    void unlockAchievement(const std::string&) override {}
    void submitScore(const std::string&, long) override {}
    void showAchievements() override {}

private:
    ListenerSlot<GamesListener> listener_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace platform
