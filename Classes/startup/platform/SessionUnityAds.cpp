/*
 * Asks the host activity for rewarded videos and turns its end report into the stored completion
 * callback, with the music paused before each show request and resumed on each report.
 */
#include "startup/platform/SessionUnityAds.h"

#include "startup/platform/AppPlatform.h"
#include "startup/platform/SessionHooks.h"

SessionUnityAds* SessionUnityAds::getInstance() {
    static SessionUnityAds* session = new SessionUnityAds();
    return session;
}

void SessionUnityAds::init() {
    completeCallback.clear();
}

bool SessionUnityAds::CanShow() {
    return AppPlatform::UnityAdsCanShow() != 0;
}

void SessionUnityAds::show() {
    SessionHooks::getInstance().pauseMusic();
    AppPlatform::UnityAdsShow();
}

CallbackSlot<void()>::Registration SessionUnityAds::setCompleteCallback(std::function<void()> callback) {
    if (!callback) return {};
    return completeCallback.set(std::move(callback));
}

void SessionUnityAds::videoCompleted(std::string, bool flag) {
    // Comes before the flag test so the music returns whether or not the callback runs.
    SessionHooks::getInstance().resumeMusic();
    if (flag) return;
    completeCallback();
}
