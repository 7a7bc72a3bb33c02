/*
 * Passes ad requests by name to the advertisement plug-in; init comes first, as it sets the
 * plug-in up and registers this object as its listener.
 */
#include "startup/platform/SessionAdMob.h"

#include "platform/Platform.h"
#include "startup/platform/SessionHooks.h"

SessionAdMob* SessionAdMob::getInstance() {
    static SessionAdMob* session = new SessionAdMob();
    return session;
}

void SessionAdMob::init() {
    platform::Platform::ads().init();
    platform::Platform::ads().setListener(this);
}

void SessionAdMob::cache(const std::string& name) {
    platform::Platform::ads().cache(name);
}

bool SessionAdMob::isAvailable(const std::string& name) {
    return platform::Platform::ads().isAvailable(name);
}

void SessionAdMob::show(const std::string& name) {
    // Runs without asking isAvailable, so the music pauses on every call.
    SessionHooks::getInstance().pauseMusic();
    platform::Platform::ads().show(name);
}
