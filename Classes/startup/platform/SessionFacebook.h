#pragma once
// Facebook for the game: login through the Facebook plug-in followed by the account-link check or
// management, and the friend request. Singleton, created on first use and never destroyed; main thread.
#include <functional>
#include <string>

#include "startup/platform/CallbackSlot.h"

#include "platform/FacebookListener.h"

class SessionFacebook : public platform::FacebookListener {
public:
    static constexpr int kSnsType = 1;

    static SessionFacebook* getInstance();

    // Clears the callback, the flag and the access token; sets up the plug-in with this session listening.
    void init();
    // mode 0: check the account link after the login; any other value: create it.
    void login(int mode);
    // Leaves the login flag to the owner.
    void logout();
    bool isLogin() const { return loggedIn; }
    // Asks for the friend list while logged in; the answer is not kept.
    void fetchFriends();

    void onLogin(bool ok, const std::string& message) override;
    void onFetchFriends(bool, const std::string&) override {}

    bool loggedIn = false;
    int linkMode = 0;
    std::string accessToken;
    // Run after every login result; set by the owner that starts the login, which keeps the
    // registration for as long as it may be called.
    CallbackSlot<void()> completeCallback;

private:
    SessionFacebook() = default;
};
