#pragma once
// A scriptable Twitter login for tests: each login takes the next scripted answer and delivers it after
// the answer's frames (or never). Owned by FakePlatform; main thread only.
#include <memory>
#include <string>

#include "platform/AnswerScript.h"
#include "platform/FrameDelay.h"
#include "platform/TwitterAuth.h"

namespace platform {

struct TwitterAnswer {
    int frames = 1;
    TwitterAuthResult result{TwitterAuth::kResultOk, "fake-twitter-token", "fake-twitter-secret"};

    static TwitterAnswer success(std::string token, std::string secret, int frames = 1) {
        return TwitterAnswer{frames,
                             TwitterAuthResult{TwitterAuth::kResultOk, std::move(token), std::move(secret)}};
    }
    static TwitterAnswer failure(int code, std::string token = "", std::string secret = "", int frames = 1) {
        return TwitterAnswer{frames, TwitterAuthResult{code, std::move(token), std::move(secret)}};
    }
    static TwitterAnswer never() { return TwitterAnswer{FrameDelay::kNever, TwitterAuthResult{}}; }
};

class FakeTwitterAuth : public TwitterAuth {
public:
    AnswerScript<TwitterAnswer>& answers() { return answers_; }
    void login(Completion done) override;

private:
    AnswerScript<TwitterAnswer> answers_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace platform
