/*
 * Ends a requested show through its completion, skipping the call when that is empty.
 */
#include "platform/desktop/DesktopVideoAdService.h"

#include "platform/FrameDelay.h"

namespace platform {

void DesktopVideoAdService::show(Completion done) {
    FrameDelay::post(1, alive_, [done = std::move(done)] {
        if (done) done("", true);
    });
}

}  // namespace platform
