/*
 * Each login uses up one scripted answer, even without a completion, and posts its result.
 */
#include "platform/fake/FakeTwitterAuth.h"

namespace platform {

void FakeTwitterAuth::login(Completion done) {
    TwitterAnswer next = answers_.next();
    FrameDelay::post(next.frames, alive_, [done = std::move(done), result = std::move(next.result)] {
        if (done) done(result);
    });
}

}  // namespace platform
