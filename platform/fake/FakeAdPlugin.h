#pragma once
// A scriptable advertisement plug-in for tests: a cached ad loads (or fails to) after its frames and is
// then available; showing an available ad reports shown and, a frame later, closed. Journals
// "ads.<operation>" (not the isAvailable queries). Owned by FakePlatform; main thread only.
#include <map>
#include <memory>
#include <string>

#include "platform/AdPlugin.h"
#include "platform/AnswerScript.h"
#include "platform/CallJournal.h"
#include "platform/FrameDelay.h"
#include "platform/ListenerSlot.h"

namespace platform {

struct AdLoadAnswer {
    bool loads = true;
    int frames = 1;
};

class FakeAdPlugin : public AdPlugin {
public:
    explicit FakeAdPlugin(CallJournal& journal) : journal_(journal) {}

    AnswerScript<AdLoadAnswer>& loadAnswers() { return loadAnswers_; }
    void setAvailable(const std::string& name, bool available) { available_[name] = available; }
    AdListener* listener() const { return listener_.current(); }

    void init() override { journal_.record("ads", "init"); }
    void setListener(AdListener* listener) override;
    void removeListener(AdListener* listener) override;
    void cache(const std::string& name) override;
    bool isAvailable(const std::string& name) const override;
    void show(const std::string& name) override;

private:
    CallJournal& journal_;
    AnswerScript<AdLoadAnswer> loadAnswers_;
    ListenerSlot<AdListener> listener_;
    std::map<std::string, bool> available_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace platform
