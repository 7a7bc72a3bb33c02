#pragma once
// The platform operator's account SDK, which lives behind the host activity: logins, token hand-over,
// push registration and the set-top-box connection. Owned by the host activity that forwards to it; main
// thread only. Login results arrive later, on the main thread, through the completion.
#include <functional>
#include <string>

namespace platform {

struct AuthResult {
    // 0 = the login succeeded; any other value is a failure.
    int result = 0;
    std::string token;
    // An account without a registered login id reports one that contains kAutoIdMark.
    std::string loginId;
};

class AccountSdk {
public:
    static constexpr const char* kAutoIdMark = "@@AUTOID";
    static constexpr int kResultOk = 0;
    static constexpr int kResultFailed = 1;
    static constexpr int kResultCancelled = 2;
    static constexpr int kResultNotAvailable = 3;

    using AuthCompletion = std::function<void(const AuthResult&)>;

    virtual ~AccountSdk() = default;

    virtual void startAuth(AuthCompletion done) = 0;
    virtual void startLoginIdAuth(AuthCompletion done) = 0;
    virtual void invalidateAuthToken() = 0;
    virtual void updateAuthToken(const std::string& token) = 0;
    virtual void startConnectRemote() = 0;
    virtual void setPushServerUrl(const std::string& registrationUrl, const std::string& consentLogUrl) = 0;
    virtual bool updatePushRegistration(const std::string& token, const std::string& serviceId) = 0;
    virtual bool registerPush(const std::string& token, const std::string& serviceId) = 0;
};

}  // namespace platform
