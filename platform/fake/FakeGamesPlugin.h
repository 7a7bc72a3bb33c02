#pragma once
// A games-service plug-in for tests: journals "games.<operation>" with its names and scores; sign-in
// connects after its frames (or never); unlocks and score submissions are confirmed a frame later.
// Owned by FakePlatform; main thread only.
#include <memory>
#include <set>
#include <string>

#include "platform/CallJournal.h"
#include "platform/FrameDelay.h"
#include "platform/GamesPlugin.h"
#include "platform/ListenerSlot.h"

namespace platform {

class FakeGamesPlugin : public GamesPlugin {
public:
    explicit FakeGamesPlugin(CallJournal& journal) : journal_(journal) {}

    // Frames until a sign-in connects; FrameDelay::kNever for never.
    void setSigninFrames(int frames) { signinFrames_ = frames; }
    GamesListener* listener() const { return listener_.current(); }
    bool isConnected() const { return connected_; }

    void init() override { journal_.record("games", "init"); }
    void signin() override;
    void setListener(GamesListener* listener) override;
    void removeListener(GamesListener* listener) override;
    void unlockAchievement(const std::string& name) override;
    void submitScore(const std::string& leaderboard, long score) override;
    void showAchievements() override { journal_.record("games", "showAchievements"); }

private:
    CallJournal& journal_;
    ListenerSlot<GamesListener> listener_;
    int signinFrames_ = 1;
    bool connected_ = false;
    std::set<std::string> unlocked_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace platform
