/*
 * Turns a Facebook login into a request to the account service. login stores the mode and starts
 * the plug-in's login; the result arrives in onLogin, which uses that mode to choose the request.
 * init must run before login, because it registers the listener that receives the result.
 */
#include "startup/platform/SessionFacebook.h"

#include "engine/system/UserDefault.h"
#include "platform/Platform.h"
#include "startup/platform/ServerSession.h"

SessionFacebook* SessionFacebook::getInstance() {
    static SessionFacebook* session = new SessionFacebook();
    return session;
}

void SessionFacebook::init() {
    completeCallback.clear();
    loggedIn = false;
    accessToken.clear();
    platform::Platform::facebook().init();
    platform::Platform::facebook().setListener(this);
}

void SessionFacebook::login(int mode) {
    linkMode = mode;
    platform::Platform::facebook().login();
}

void SessionFacebook::logout() {
    platform::Platform::facebook().logout();
}

void SessionFacebook::fetchFriends() {
    if (loggedIn) platform::Platform::facebook().fetchFriends();
}

void SessionFacebook::onLogin(bool ok, const std::string&) {
    const std::string accountToken = engine::UserDefault::getInstance()->getStringForKey("token");
    loggedIn = ok;
    // A failed login sends nothing to the service and drops the token of an earlier one.
    if (ok) {
        accessToken = platform::Platform::facebook().getAccessToken();
        // login(0) leads to chkLinkSNS2, login(1) to mngLinkSNS; the secret is empty because only
        // Twitter has one.
        if (linkMode == 0) {
            ServerSession::getInstance()->chkLinkSNS2(kSnsType, accountToken, accessToken, "");
        } else {
            ServerSession::getInstance()->mngLinkSNS(kSnsType, accountToken, accessToken, "");
        }
    } else {
        accessToken.clear();
    }
    // A copy, so the callback may replace itself.
    completeCallback();
}
