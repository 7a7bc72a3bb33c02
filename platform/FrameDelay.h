#pragma once
// Delivers platform answers on the main thread a number of frames after the call. Every frame drains the
// engine's main-thread queue once; a countdown step re-posts itself there until its frames are spent, so
// no scheduler is needed and answers arrive at the same point of the frame as HTTP completions.
// post() may be called from any thread; the work always runs on the main thread.
#include <functional>
#include <memory>

namespace platform {

class FrameDelay {
public:
    // Frames value of an answer that never comes.
    static constexpr int kNever = -1;

    // Runs work at the frames-th frame from now (at the next frame when frames is below 1), unless frames
    // is kNever or guard has expired by then: a service that is gone answers nothing.
    static void post(int frames, std::weak_ptr<const void> guard, std::function<void()> work);
};

}  // namespace platform
