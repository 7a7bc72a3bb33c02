#pragma once
// The account SDK of a device without the platform operator's services: every login answers "not
// available" at the next frame, push registrations fail, the rest does nothing. Owned by
// DesktopHostActivity; main thread only.
#include <memory>

#include "platform/AccountSdk.h"

namespace platform {

class DesktopAccountSdk : public AccountSdk {
public:
    void startAuth(AuthCompletion done) override;
    void startLoginIdAuth(AuthCompletion done) override;
    void invalidateAuthToken() override {}
    void updateAuthToken(const std::string&) override {}
    void startConnectRemote() override {}
    void setPushServerUrl(const std::string&, const std::string&) override {}
    bool updatePushRegistration(const std::string&, const std::string&) override { return false; }
    bool registerPush(const std::string&, const std::string&) override { return false; }

private:
    void answerNotAvailable(AuthCompletion done);

    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace platform
