/*
 * Answers a sign-in with a status event through the listener slot, after signin() has returned.
 */
#include "platform/desktop/DesktopGamesPlugin.h"

namespace platform {

void DesktopGamesPlugin::signin() {
    listener_.deliver(1, alive_,
                      [](GamesListener& l) { l.onConnectionStatusChanged(GamesListener::kNotAvailable); });
}

}  // namespace platform
