#pragma once
// The game's wrapper around the platform operator's account SDK, reached through the host activity:
// starts logins, receives their result, keeps the flags the title scene polls, keeps the account token
// and login id in the stored settings, and registers for push. Singleton, created on first use and never
// destroyed; main thread only.
#include <string>

class SessionQIRO {
public:
    // The service id passed with every push registration.
    static constexpr const char* kServiceId = "game_tarvessa";
    // Marks a login id that is not a registered one.
    static constexpr const char* kAutoIdMark = "@@AUTOID";
    static constexpr const char* kTokenKey = "token";
    static constexpr const char* kLoginIdKey = "loginid";

    static SessionQIRO* getInstance();

    // Clears the flags and gives the SDK the push addresses.
    void init();
    void setPushServerUrl();
    // loginType 0: a plain login; 1: a login for an SNS link (continues with the link check).
    void startAuth(int loginType);
    void startLoginIdAuth();
    void invalidateAuthToken();
    // Marks the session logged in and hands the token to the SDK.
    void updateAuthToken(std::string token);
    void startConnectRemote();
    // The host's answers; callers ignore them.
    bool registerPush(const char* token);
    bool updatePushRegistration(const char* token);

    bool isLogin() const { return loggedIn; }
    bool isStartAuthCallBack() const { return authCallbackDone; }

    // The SDK's login result (result 0 = success).
    void startAuthCallback(int result, std::string token, std::string loginId);
    void startAuthCallback2(int result, const char* token, const char* loginId);

    // The last login succeeded, or a renewed token was handed to the SDK.
    bool loggedIn = false;
    // The SDK has answered the login last started.
    bool authCallbackDone = false;
    // The stored login id is a registered one (lacks kAutoIdMark).
    bool loginIdLinked = false;
    int loginType = 0;

private:
    SessionQIRO() = default;
    // Starting a login forgets the previous answer, so the waiting scene takes this login's answer.
    void beginLogin(int type);
    void markLinkedIfRegistered();
};
