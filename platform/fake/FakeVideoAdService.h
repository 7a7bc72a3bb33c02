#pragma once
// Scriptable video advertisements for tests: what canShow answers, and for each show the placement and
// flag its end reports after the answer's frames (or never). Owned by FakePlatform; main thread only.
#include <memory>
#include <string>

#include "platform/AnswerScript.h"
#include "platform/FrameDelay.h"
#include "platform/VideoAdService.h"

namespace platform {

struct VideoAnswer {
    int frames = 1;
    std::string placement = "rewardedVideo";
    // false: watched to the end.
    bool flag = false;
};

class FakeVideoAdService : public VideoAdService {
public:
    void setCanShow(int value) { canShow_ = value; }
    AnswerScript<VideoAnswer>& answers() { return answers_; }

    int canShow() override { return canShow_; }
    void show(Completion done) override;

private:
    int canShow_ = 1;
    AnswerScript<VideoAnswer> answers_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace platform
