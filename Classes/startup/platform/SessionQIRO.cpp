/*
 * Runs logins through the host's account SDK and records their outcome. A start method stores the
 * login type and clears the answer flag; the result comes back through startAuthCallback, which
 * stores the credentials, picks the follow-up by type and refreshes the scene. A renewed token
 * takes the shorter way through updateAuthToken, which stores nothing.
 */
#include "startup/platform/SessionQIRO.h"

#include "engine/base/Log.h"
#include "engine/system/UserDefault.h"
#include "startup/platform/AppPlatform.h"
#include "startup/platform/PlatformSettings.h"
#include "startup/platform/ServerSession.h"
#include "startup/platform/SessionHooks.h"

SessionQIRO* SessionQIRO::getInstance() {
    static SessionQIRO* session = new SessionQIRO();
    return session;
}

void SessionQIRO::init() {
    loggedIn = false;
    authCallbackDone = false;
    loginIdLinked = false;
    setPushServerUrl();
}

void SessionQIRO::setPushServerUrl() {
    const PlatformSettings& settings = PlatformSettings::getInstance();
    AppPlatform::QIROSetPushServerUrl(settings.accountServiceUrl + "/gamekxapi/common/sp/regPushInfo.php",
                                      settings.pushServiceUrl + "/regagreelog");
}

void SessionQIRO::beginLogin(int type) {
    loginType = type;
    authCallbackDone = false;
}

void SessionQIRO::startAuth(int type) {
    engine::log("-- token start Auth --");
    // Comes before the SDK call, so that an answer can't be wiped out by the reset or handled with
    // the previous login's type.
    beginLogin(type);
    AppPlatform::QIROStartAuth();
}

void SessionQIRO::startLoginIdAuth() {
    beginLogin(0);
    AppPlatform::QIROStartLoginIdAuth();
}

void SessionQIRO::invalidateAuthToken() {
    AppPlatform::QIROInvalidateAuthToken();
}

void SessionQIRO::markLinkedIfRegistered() {
    const std::string loginId = engine::UserDefault::getInstance()->getStringForKey(kLoginIdKey);
    // Only ever sets the flag: an id containing "@@AUTOID" leaves it as it was, and init is what
    // clears it here.
    if (loginId.find(kAutoIdMark) == std::string::npos) loginIdLinked = true;
}

void SessionQIRO::updateAuthToken(std::string token) {
    loggedIn = true;
    AppPlatform::QIROUpdateAuthToken(token);
    markLinkedIfRegistered();
}

void SessionQIRO::startConnectRemote() {
    AppPlatform::QIROStartConnectRemote();
}

bool SessionQIRO::registerPush(const char* token) {
    return AppPlatform::QIRORegisterPush(token ? token : "", kServiceId);
}

bool SessionQIRO::updatePushRegistration(const char* token) {
    return AppPlatform::QIROUpdatePushRegistration(token ? token : "", kServiceId);
}

void SessionQIRO::startAuthCallback2(int result, const char* token, const char* loginId) {
    // Null pointers become empty strings first, since building a std::string from null is
    // undefined.
    startAuthCallback(result, token ? token : "", loginId ? loginId : "");
}

void SessionQIRO::startAuthCallback(int result, std::string token, std::string loginId) {
    // On failure the stored token and login id of an earlier login are kept.
    if (result != 0) {
        loggedIn = false;
    } else {
        loggedIn = true;
        engine::UserDefault* stored = engine::UserDefault::getInstance();
        stored->setStringForKey(kTokenKey, token);
        stored->flush();
        stored->setStringForKey(kLoginIdKey, loginId);
        stored->flush();
        // Needs the login id stored above, because it reads the id back from the settings.
        markLinkedIfRegistered();
        // Type 1 continues with the link check, while type 0 registers for push with the new
        // token.
        if (loginType != 0) {
            ServerSession::getInstance()->chkLinkSNS(token);
        } else {
            registerPush(token.c_str());
        }
    }
    // Set on success and failure alike, and before the refresh, so a scene that polls it during
    // the refresh sees the answer.
    authCallbackDone = true;
    SessionHooks::getInstance().refreshCurrentScene();
}
