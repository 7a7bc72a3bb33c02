/*
 * Records what is asked of the games service and confirms it to the listener. Unlocks and scores
 * do not check the connection, so they are confirmed even before a sign-in.
 */
#include "platform/fake/FakeGamesPlugin.h"

namespace platform {

void FakeGamesPlugin::signin() {
    journal_.record("games", "signin");
    // The delay is read here, so changing it later does not move a sign-in under way.
    FrameDelay::post(signinFrames_, alive_, [this, ticket = listener_.ticket()] {
        // Set even when the ticket yields no listener, and before the event, so a handler already
        // sees the connection.
        connected_ = true;
        if (GamesListener* listener = listener_.resolve(ticket))
            listener->onConnectionStatusChanged(GamesListener::kConnected);
    });
}

void FakeGamesPlugin::setListener(GamesListener* listener) {
    journal_.record("games", "setListener");
    listener_.set(listener);
}

void FakeGamesPlugin::removeListener(GamesListener* listener) {
    journal_.record("games", "removeListener");
    listener_.remove(listener);
}

void FakeGamesPlugin::unlockAchievement(const std::string& name) {
    journal_.record("games", "unlockAchievement", {name});
    // True only for the first unlock of a name: unlocking the same one twice reports true, then
    // false. Deciding at the call keeps this right for two calls within one frame.
    const bool newly = unlocked_.insert(name).second;
    listener_.deliver(1, alive_, [name, newly](GamesListener& l) { l.onAchievementUnlocked(name, newly); });
}

void FakeGamesPlugin::submitScore(const std::string& leaderboard, long score) {
    journal_.record("games", "submitScore", {leaderboard, std::to_string(score)});
    listener_.deliver(1, alive_,
                      [leaderboard, score](GamesListener& l) { l.onScoreSubmitted(leaderboard, score); });
}

}  // namespace platform
