/*
 * Answers both kinds of login with kResultNotAvailable and empty texts, through one helper.
 */
#include "platform/desktop/DesktopAccountSdk.h"

#include "engine/base/Log.h"
#include "platform/FrameDelay.h"

namespace platform {

void DesktopAccountSdk::answerNotAvailable(AuthCompletion done) {
    engine::log("account SDK: not available on this device");
    // Posting lets the start call return before done runs; an expired alive_ drops the answer.
    FrameDelay::post(1, alive_, [done = std::move(done)] {
        if (done) done(AuthResult{kResultNotAvailable, "", ""});
    });
}

void DesktopAccountSdk::startAuth(AuthCompletion done) {
    answerNotAvailable(std::move(done));
}

void DesktopAccountSdk::startLoginIdAuth(AuthCompletion done) {
    answerNotAvailable(std::move(done));
}

}  // namespace platform
