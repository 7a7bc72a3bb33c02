/*
 * Serves both kinds of login from one queue of scripted answers.
 */
#include "platform/fake/FakeAccountSdk.h"

namespace platform {

void FakeAccountSdk::answer(AuthCompletion done) {
    // Taken at the call, not at delivery, so answers match call order even when an earlier login
    // has the longer delay.
    AuthAnswer next = authAnswers_.next();
    FrameDelay::post(next.frames, alive_, [done = std::move(done), result = std::move(next.result)] {
        if (done) done(result);
    });
}

void FakeAccountSdk::startAuth(AuthCompletion done) {
    answer(std::move(done));
}

void FakeAccountSdk::startLoginIdAuth(AuthCompletion done) {
    answer(std::move(done));
}

}  // namespace platform
