#pragma once
// The host activity's static methods as a table (name, signature, argument count) over the services the
// activity fronts: the account SDK, the Twitter login, the video advertisements and the device facts.
// Results of the services come back through the attached natives. The services are owned by the caller
// and must outlive the activity; main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/AccountSdk.h"
#include "platform/HostActivity.h"
#include "platform/TwitterAuth.h"
#include "platform/VideoAdService.h"

namespace platform {

class StandInHostActivity : public HostActivity {
public:
    struct DeviceFacts {
        std::function<std::string()> osVersion;
        std::function<std::string()> deviceModel;
    };

    struct Method {
        const char* name;
        const char* signature;
        size_t argCount;
        engine::Variant (StandInHostActivity::*run)(const std::vector<std::string>& args);
    };
    // Every static method the activity's class has.
    static const std::vector<Method>& methods();

    StandInHostActivity(AccountSdk& account, TwitterAuth& twitter, VideoAdService& video, DeviceFacts facts);

    bool findStaticMethod(const std::string& name, const std::string& signature) override;
    engine::Variant callStaticMethod(const std::string& name, const std::string& signature,
                                     const std::vector<std::string>& args) override;
    void attachNatives(const HostNatives& natives) override { natives_ = natives; }
    const HostNatives& natives() const { return natives_; }

protected:
    // Whether the activity's class has the method of the table named name (a fake can take some away).
    virtual bool hasMethod(const std::string& name) const { return true; }
    // Sees every call that reaches a method, before it runs.
    virtual void onCall(const std::string& name, const std::vector<std::string>& args) {}

private:
    const Method* lookUp(const std::string& name, const std::string& signature) const;

    engine::Variant startAuth(const std::vector<std::string>& args);
    engine::Variant startLoginIdAuth(const std::vector<std::string>& args);
    engine::Variant invalidateAuthToken(const std::vector<std::string>& args);
    engine::Variant updateAuthToken(const std::vector<std::string>& args);
    engine::Variant startConnectRemote(const std::vector<std::string>& args);
    engine::Variant setPushServerUrl(const std::vector<std::string>& args);
    engine::Variant updateRegistration(const std::vector<std::string>& args);
    engine::Variant registerPush(const std::vector<std::string>& args);
    engine::Variant loginTwitter(const std::vector<std::string>& args);
    engine::Variant canShowVideo(const std::vector<std::string>& args);
    engine::Variant showVideo(const std::vector<std::string>& args);
    engine::Variant osVersion(const std::vector<std::string>& args);
    engine::Variant deviceModel(const std::vector<std::string>& args);

    AccountSdk::AuthCompletion authCompletion();

    AccountSdk& account_;
    TwitterAuth& twitter_;
    VideoAdService& video_;
    DeviceFacts facts_;
    HostNatives natives_;
    // Completions handed to the services check it, so a service answering after the activity is gone
    // reaches nothing.
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace platform
