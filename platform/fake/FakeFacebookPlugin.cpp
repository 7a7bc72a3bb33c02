/*
 * Keeps a login state driven by scripted answers: login() takes its answer at the call and applies
 * it when the frames have passed, while logout() clears the state at once. Friend replies do not
 * depend on that state and come even when logged out.
 */
#include "platform/fake/FakeFacebookPlugin.h"

namespace platform {

void FakeFacebookPlugin::setListener(FacebookListener* listener) {
    journal_.record("facebook", "setListener");
    listener_.set(listener);
}

void FakeFacebookPlugin::removeListener(FacebookListener* listener) {
    journal_.record("facebook", "removeListener");
    listener_.remove(listener);
}

void FakeFacebookPlugin::login() {
    journal_.record("facebook", "login");
    FacebookLoginAnswer answer = loginAnswers_.next();
    // A logout() does not cancel this: a success still pending then logs in again.
    FrameDelay::post(answer.frames, alive_, [this, ticket = listener_.ticket(), answer] {
        // The plug-in's own state changes whether or not anyone still listens.
        const bool ok = answer.outcome == FacebookLoginAnswer::Outcome::Succeed;
        // A failure or cancellation also ends an earlier login. Both fields are set before
        // onLogin, so the listener can read them there.
        loggedIn_ = ok;
        accessToken_ = ok ? answer.accessToken : std::string();
        if (FacebookListener* listener = listener_.resolve(ticket)) listener->onLogin(ok, answer.message);
    });
}

void FakeFacebookPlugin::logout() {
    journal_.record("facebook", "logout");
    loggedIn_ = false;
    accessToken_.clear();
}

void FakeFacebookPlugin::fetchFriends() {
    journal_.record("facebook", "fetchFriends");
    // The reply is copied now; a later setFriendsReply() affects only later requests.
    listener_.deliver(1, alive_, [ok = friendsOk_, text = friendsText_](FacebookListener& l) {
        l.onFetchFriends(ok, text);
    });
}

}  // namespace platform
