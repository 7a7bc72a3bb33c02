#pragma once
// A host activity for tests: the real method table over the fake account SDK, Twitter login and video
// advertisements, journaling every call that reaches a method as "host.<method>(<args>)". Methods can be
// taken away to play an activity that lacks them. Owned by FakePlatform; main thread only.
#include <set>
#include <string>

#include "platform/CallJournal.h"
#include "platform/StandInHostActivity.h"
#include "platform/fake/FakeAccountSdk.h"
#include "platform/fake/FakeTwitterAuth.h"
#include "platform/fake/FakeVideoAdService.h"

namespace platform {

class FakeHostActivity : public StandInHostActivity {
public:
    FakeHostActivity(CallJournal& journal, FakeAccountSdk& account, FakeTwitterAuth& twitter,
                     FakeVideoAdService& video);

    // From now on the activity's class has no method of this name.
    void removeMethod(const std::string& name) { missing_.insert(name); }
    void restoreMethods() { missing_.clear(); }
    void setOsVersion(std::string version) { osVersion_ = std::move(version); }
    void setDeviceModel(std::string model) { deviceModel_ = std::move(model); }

protected:
    bool hasMethod(const std::string& name) const override { return missing_.count(name) == 0; }
    void onCall(const std::string& name, const std::vector<std::string>& args) override;

private:
    CallJournal& journal_;
    std::set<std::string> missing_;
    std::string osVersion_ = "14";
    std::string deviceModel_ = "FakeDevice";
};

}  // namespace platform
