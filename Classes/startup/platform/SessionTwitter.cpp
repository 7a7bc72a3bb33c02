/*
 * Handles Twitter login, logout and sharing. Login and logout go through the host activity,
 * sharing through the share plug-in that init sets up. login stores the mode, and loginCallback
 * later uses it to choose between checking the account link and creating it.
 */
#include "startup/platform/SessionTwitter.h"

#include "engine/system/UserDefault.h"
#include "platform/Platform.h"
#include "startup/platform/AppPlatform.h"
#include "startup/platform/ServerSession.h"

SessionTwitter* SessionTwitter::getInstance() {
    static SessionTwitter* session = new SessionTwitter();
    return session;
}

void SessionTwitter::init() {
    completeCallback.clear();
    loggedIn = false;
    authToken.clear();
    authTokenSecret.clear();
    platform::Platform::share().init();
    platform::Platform::share().setListener(this);
}

void SessionTwitter::login(int mode) {
    linkMode = mode;
    AppPlatform::TwitterLogin();
}

void SessionTwitter::logout() {
    // Leaves loggedIn and both tokens as they are.
    AppPlatform::TwitterLogout();
}

void SessionTwitter::share(const std::string& text, const std::string& link, const std::string& imagePath) {
    platform::ShareInfo info;
    info.target = platform::ShareTarget::Twitter;
    info.text = text;
    info.link = link;
    info.imagePath = imagePath;
    info.showDialog = true;
    platform::Platform::share().share(info);
}

void SessionTwitter::loginCallback(int result, std::string token, std::string secret) {
    // Stored before the result is looked at, so a failed login also replaces the earlier tokens
    // with whatever it delivered.
    authToken = std::move(token);
    authTokenSecret = std::move(secret);
    const std::string accountToken = engine::UserDefault::getInstance()->getStringForKey("token");
    if (result != 0) {
        loggedIn = false;
    } else {
        loggedIn = true;
        // Mode 0 checks the link and any other value creates it; both requests carry the stored
        // account token beside Twitter's token and secret.
        if (linkMode == 0) {
            ServerSession::getInstance()->chkLinkSNS2(kSnsType, accountToken, authToken, authTokenSecret);
        } else {
            ServerSession::getInstance()->mngLinkSNS(kSnsType, accountToken, authToken, authTokenSecret);
        }
    }
    // A copy, so the callback may replace itself.
    completeCallback();
}
