/*
 * Checks that FrameDelay runs posted work at the asked frame, counting one queue drain as a frame,
 * and drops it once its guard has expired.
 */
#include "platform/FrameDelay.h"

#include <gtest/gtest.h>

#include "engine/base/MainThreadQueue.h"

namespace {

using platform::FrameDelay;

void frame() {
    engine::MainThreadQueue::getInstance().drain();
}

class FrameDelayTest : public ::testing::Test {
protected:
    void TearDown() override { engine::MainThreadQueue::getInstance().discardAll(); }
};

TEST_F(FrameDelayTest, WorkRunsAtItsFrameAndNoSooner) {
    auto guard = std::make_shared<char>();
    struct Case {
        int frames;
        int runsAtFrame;
    };
    // Counts of 0 and -5 are treated as 1, so work does not run inside post().
    const Case cases[] = {{1, 1}, {3, 3}, {0, 1}, {-5, 1}};
    for (const auto& c : cases) {
        int ranAt = 0;
        int now = 0;
        // Reads now when the work runs, so ranAt holds that frame's number, or 0 if it did not
        // run.
        FrameDelay::post(c.frames, guard, [&] { ranAt = now; });
        for (now = 1; now <= 5; ++now) frame();
        EXPECT_EQ(ranAt, c.runsAtFrame) << "frames " << c.frames;
    }
}

TEST_F(FrameDelayTest, NeverAnswersAndExpiredGuardDropsTheWork) {
    bool ran = false;
    auto guard = std::make_shared<char>();
    FrameDelay::post(FrameDelay::kNever, guard, [&] { ran = true; });
    FrameDelay::post(2, guard, [&] { ran = true; });
    frame();
    guard.reset();  // the service is gone before its answer is due
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_FALSE(ran);
    // Neither kind of dropped work may stay behind in the queue.
    EXPECT_EQ(engine::MainThreadQueue::getInstance().pending(), 0u);
}

}  // namespace
