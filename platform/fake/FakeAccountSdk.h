#pragma once
// A scriptable account SDK for tests: each login takes the next scripted answer (success with a token and
// login id, a failure code, or no answer at all) and delivers it after the answer's frames. The host
// activity in front of it journals the calls. Owned by FakePlatform; main thread only.
#include <memory>
#include <string>

#include "platform/AccountSdk.h"
#include "platform/AnswerScript.h"
#include "platform/FrameDelay.h"

namespace platform {

struct AuthAnswer {
    int frames = 1;
    AuthResult result{AccountSdk::kResultOk, "fake-token", "guest@@AUTOID"};

    static AuthAnswer success(std::string token, std::string loginId, int frames = 1) {
        return AuthAnswer{frames, AuthResult{AccountSdk::kResultOk, std::move(token), std::move(loginId)}};
    }
    static AuthAnswer failure(int code = AccountSdk::kResultFailed, int frames = 1) {
        return AuthAnswer{frames, AuthResult{code, "", ""}};
    }
    static AuthAnswer never() { return AuthAnswer{FrameDelay::kNever, AuthResult{}}; }
};

class FakeAccountSdk : public AccountSdk {
public:
    // Answers to startAuth and startLoginIdAuth, in call order.
    AnswerScript<AuthAnswer>& authAnswers() { return authAnswers_; }
    // What both push registration calls return.
    void setPushRegistrationResult(bool ok) { pushRegistrationResult_ = ok; }

    void startAuth(AuthCompletion done) override;
    void startLoginIdAuth(AuthCompletion done) override;
    void invalidateAuthToken() override {}
    void updateAuthToken(const std::string&) override {}
    void startConnectRemote() override {}
    void setPushServerUrl(const std::string&, const std::string&) override {}
    bool updatePushRegistration(const std::string&, const std::string&) override {
        return pushRegistrationResult_;
    }
    bool registerPush(const std::string&, const std::string&) override { return pushRegistrationResult_; }

private:
    void answer(AuthCompletion done);

    AnswerScript<AuthAnswer> authAnswers_;
    bool pushRegistrationResult_ = true;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace platform
