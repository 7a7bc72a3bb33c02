#include "platform/fake/FakeHostActivity.h"

namespace platform {

// The facts are lambdas because osVersion_ and deviceModel_ are constructed only after the base;
// they must not be called before then. They also pick up later setter values.
FakeHostActivity::FakeHostActivity(CallJournal& journal, FakeAccountSdk& account, FakeTwitterAuth& twitter,
                                   FakeVideoAdService& video)
    : StandInHostActivity(account, twitter, video,
                          DeviceFacts{[this] { return osVersion_; }, [this] { return deviceModel_; }}),
      journal_(journal) {}

void FakeHostActivity::onCall(const std::string& name, const std::vector<std::string>& args) {
    journal_.record("host", name, args);
}

}  // namespace platform
