/*
 * Answers a login through its completion, which may be empty.
 */
#include "platform/desktop/DesktopTwitterAuth.h"

#include "platform/FrameDelay.h"

namespace platform {

void DesktopTwitterAuth::login(Completion done) {
    // The completion moves into the callback because login() returns before it runs.
    FrameDelay::post(1, alive_, [done = std::move(done)] {
        if (done) done(TwitterAuthResult{kResultNotAvailable, "", ""});
    });
}

}  // namespace platform
