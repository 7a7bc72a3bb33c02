#pragma once
// Twitter for the game: login through the host activity followed by the account-link check or
// management, and sharing of a text with an optional picture through the share plug-in. Singleton,
// created on first use and never destroyed; main thread only.
#include <functional>
#include <string>

#include "startup/platform/CallbackSlot.h"

#include "platform/ShareListener.h"

class SessionTwitter : public platform::ShareListener {
public:
    static constexpr int kSnsType = 2;

    static SessionTwitter* getInstance();

    // Clears the callback, the flag, the token and the secret; sets up sharing with this session listening.
    void init();
    // mode 0: check the account link after the login; any other value: create it.
    void login(int mode);
    // Leaves the login flag to the owner.
    void logout();
    bool isLogin() const { return loggedIn; }
    // Shares on Twitter through the share dialog; imagePath empty: text only. Reports nothing back.
    void share(const std::string& text, const std::string& link, const std::string& imagePath);
    // The host's login result (result 0 = success).
    void loginCallback(int result, std::string token, std::string secret);

    // The share result is not used.
    void onShareState(platform::ShareState, const std::string&) override {}

    bool loggedIn = false;
    int linkMode = 0;
    std::string authToken;
    std::string authTokenSecret;
    // Run after every login result; set by the owner that starts the login, which keeps the
    // registration for as long as it may be called.
    CallbackSlot<void()> completeCallback;

private:
    SessionTwitter() = default;
};
