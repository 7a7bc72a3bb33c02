#pragma once
// A scriptable Facebook plug-in for tests: each login takes the next scripted answer (success with an
// access token, failure, cancellation, after any number of frames, or never); friend requests answer
// with a scripted JSON text. Journals "facebook.<operation>". Owned by FakePlatform; main thread only.
#include <memory>
#include <string>

#include "platform/AnswerScript.h"
#include "platform/CallJournal.h"
#include "platform/FacebookPlugin.h"
#include "platform/FrameDelay.h"
#include "platform/ListenerSlot.h"

namespace platform {

struct FacebookLoginAnswer {
    enum class Outcome { Succeed, Fail, Cancel };
    Outcome outcome = Outcome::Succeed;
    int frames = 1;
    std::string accessToken = "fake-facebook-token";
    std::string message;

    static FacebookLoginAnswer succeed(std::string token, int frames = 1) {
        return FacebookLoginAnswer{Outcome::Succeed, frames, std::move(token), ""};
    }
    static FacebookLoginAnswer fail(std::string message, int frames = 1) {
        return FacebookLoginAnswer{Outcome::Fail, frames, "", std::move(message)};
    }
    static FacebookLoginAnswer cancel(int frames = 1) {
        return FacebookLoginAnswer{Outcome::Cancel, frames, "", "cancelled"};
    }
    static FacebookLoginAnswer never() {
        return FacebookLoginAnswer{Outcome::Succeed, FrameDelay::kNever, "", ""};
    }
};

class FakeFacebookPlugin : public FacebookPlugin {
public:
    explicit FakeFacebookPlugin(CallJournal& journal) : journal_(journal) {}

    AnswerScript<FacebookLoginAnswer>& loginAnswers() { return loginAnswers_; }
    void setFriendsReply(bool ok, std::string text) {
        friendsOk_ = ok;
        friendsText_ = std::move(text);
    }
    FacebookListener* listener() const { return listener_.current(); }

    void init() override { journal_.record("facebook", "init"); }
    void setListener(FacebookListener* listener) override;
    void removeListener(FacebookListener* listener) override;
    void login() override;
    void logout() override;
    bool isLoggedIn() const override { return loggedIn_; }
    std::string getAccessToken() const override { return accessToken_; }
    void fetchFriends() override;

private:
    CallJournal& journal_;
    AnswerScript<FacebookLoginAnswer> loginAnswers_;
    ListenerSlot<FacebookListener> listener_;
    bool loggedIn_ = false;
    std::string accessToken_;
    bool friendsOk_ = true;
    std::string friendsText_ = "{\"data\":[]}";
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace platform
