/*
 * Sends the error event that stands in for a publish request.
 */
#include "platform/desktop/DesktopLiveBroadcastSdk.h"

#include "platform/FrameDelay.h"

namespace platform {

void DesktopLiveBroadcastSdk::reportNotAvailable() {
    FrameDelay::post(1, alive_, [this] {
        // The listener is read when the frame comes, so a later init() redirects a pending report.
        if (listener_ != nullptr) listener_->niconicoDidFailWithError("not available");
    });
}

}  // namespace platform
