#pragma once
// A scriptable share plug-in for tests: journals "share.share(<target>, <text>, <link>, <picture>,
// <dialog>)" and answers each share with the next scripted state after its frames. Owned by
// FakePlatform; main thread only.
#include <memory>
#include <string>

#include "platform/AnswerScript.h"
#include "platform/CallJournal.h"
#include "platform/FrameDelay.h"
#include "platform/ListenerSlot.h"
#include "platform/SharePlugin.h"

namespace platform {

struct ShareAnswer {
    ShareState state = ShareState::Success;
    int frames = 1;
    std::string message;
};

class FakeSharePlugin : public SharePlugin {
public:
    explicit FakeSharePlugin(CallJournal& journal) : journal_(journal) {}

    AnswerScript<ShareAnswer>& answers() { return answers_; }
    ShareListener* listener() const { return listener_.current(); }

    void init() override { journal_.record("share", "init"); }
    void setListener(ShareListener* listener) override;
    void removeListener(ShareListener* listener) override;
    void share(const ShareInfo& info) override;

private:
    CallJournal& journal_;
    AnswerScript<ShareAnswer> answers_;
    ListenerSlot<ShareListener> listener_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace platform
