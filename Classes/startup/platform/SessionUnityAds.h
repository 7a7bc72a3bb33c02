#pragma once
// Rewarded video advertisements shown by the host activity, with one completion callback that runs when
// a video has been watched to its end. Singleton, created on first use and never destroyed; main thread.
#include <functional>
#include <string>

class SessionUnityAds {
public:
    static SessionUnityAds* getInstance();

    // Clears the completion callback.
    void init();
    bool CanShow();
    // Pauses the music and asks the host to show a video.
    void show();
    // An empty callback keeps the stored one.
    void setCompleteCallback(std::function<void()> callback);
    // The host's end-of-video report: resumes the music; runs the callback when flag is false.
    void videoCompleted(std::string placement, bool flag);

    std::function<void()> completeCallback;

private:
    SessionUnityAds() = default;
};
