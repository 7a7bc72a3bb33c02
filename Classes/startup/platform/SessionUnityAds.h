#pragma once
// Rewarded video advertisements shown by the host activity, with one completion callback that runs when
// a video has been watched to its end. Singleton, created on first use and never destroyed; main thread.
#include <functional>
#include <string>

#include "startup/platform/CallbackSlot.h"

class SessionUnityAds {
public:
    static SessionUnityAds* getInstance();

    // Clears the completion callback.
    void init();
    bool CanShow();
    // Pauses the music and asks the host to show a video.
    void show();
    // The owner keeps the registration for as long as it may be rewarded; an empty callback keeps the
    // stored one (and gives an empty registration).
    CallbackSlot<void()>::Registration setCompleteCallback(std::function<void()> callback);
    // The host's end-of-video report: resumes the music; runs the callback when flag is false.
    void videoCompleted(std::string placement, bool flag);

    CallbackSlot<void()> completeCallback;

private:
    SessionUnityAds() = default;
};
