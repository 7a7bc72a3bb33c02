/*
 * Answers both requests with a failure through the listener slot, so the caller has returned from
 * login() or fetchFriends() before it hears.
 */
#include "platform/desktop/DesktopFacebookPlugin.h"

namespace platform {

void DesktopFacebookPlugin::login() {
    listener_.deliver(1, alive_, [](FacebookListener& l) { l.onLogin(false, "not available"); });
}

void DesktopFacebookPlugin::fetchFriends() {
    listener_.deliver(1, alive_, [](FacebookListener& l) { l.onFetchFriends(false, "not available"); });
}

}  // namespace platform
