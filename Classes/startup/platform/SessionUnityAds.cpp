#include "startup/platform/SessionUnityAds.h"

#include "startup/platform/AppPlatform.h"
#include "startup/platform/SessionHooks.h"

SessionUnityAds* SessionUnityAds::getInstance() {
    static SessionUnityAds* session = new SessionUnityAds();
    return session;
}

void SessionUnityAds::init() {
    completeCallback = nullptr;
}

bool SessionUnityAds::CanShow() {
    return AppPlatform::UnityAdsCanShow() != 0;
}

void SessionUnityAds::show() {
    SessionHooks::getInstance().pauseMusic();
    AppPlatform::UnityAdsShow();
}

void SessionUnityAds::setCompleteCallback(std::function<void()> callback) {
    if (callback) completeCallback = std::move(callback);
}

void SessionUnityAds::videoCompleted(std::string, bool flag) {
    SessionHooks::getInstance().resumeMusic();
    if (flag || !completeCallback) return;
    // A copy, so the callback may replace itself.
    const std::function<void()> callback = completeCallback;
    callback();
}
