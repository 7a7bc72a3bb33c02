#pragma once
// Banner and interstitial advertisements by ad name, through the advertisement plug-in. Singleton,
// created on first use and never destroyed; main thread only.
#include <string>

#include "platform/AdListener.h"

class SessionAdMob : public platform::AdListener {
public:
    static SessionAdMob* getInstance();

    void init();
    void cache(const std::string& name);
    bool isAvailable(const std::string& name);
    // Pauses the music (left paused for the screens to resume) and shows the ad.
    void show(const std::string& name);

    // Load and show events are not used: callers ask isAvailable before showing.
    void onAdEvent(const std::string&, platform::AdEvent) override {}

private:
    SessionAdMob() = default;
};
