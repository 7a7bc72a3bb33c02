/*
 * Counts frames by handing one closure from queue drain to queue drain.
 */
#include "platform/FrameDelay.h"

#include "engine/base/MainThreadQueue.h"

namespace platform {
namespace {

void step(int remaining, std::weak_ptr<const void> guard, std::function<void()> work) {
    engine::MainThreadQueue::getInstance().post(
        [remaining, guard = std::move(guard), work = std::move(work)]() mutable {
            if (guard.expired()) return;
            // With frames 3 the closures hold 3, 2 and 1, and the third runs the work.
            if (remaining > 1) {
                step(remaining - 1, std::move(guard), std::move(work));
                return;
            }
            work();
        });
}

}  // namespace

void FrameDelay::post(int frames, std::weak_ptr<const void> guard, std::function<void()> work) {
    // kNever is -1, so it must be caught before the clamp below makes it 1.
    if (frames == kNever || !work) return;
    step(frames < 1 ? 1 : frames, std::move(guard), std::move(work));
}

}  // namespace platform
