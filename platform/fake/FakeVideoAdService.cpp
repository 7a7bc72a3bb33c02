/*
 * Each show uses up one scripted answer, even without a completion, and posts its report.
 */
#include "platform/fake/FakeVideoAdService.h"

namespace platform {

void FakeVideoAdService::show(Completion done) {
    VideoAnswer next = answers_.next();
    FrameDelay::post(next.frames, alive_, [done = std::move(done), next] {
        if (done) done(next.placement, next.flag);
    });
}

}  // namespace platform
