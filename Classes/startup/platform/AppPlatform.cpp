/*
 * Calls static methods of the Java host activity and passes what the activity reports to the
 * session singletons. Operations that reach the host go through callHost, which attaches the
 * native table, looks the method up and then either calls it or returns the caller's fallback.
 * Login, sign-in and video results come in the other way, through the three free functions at the
 * end, which adapt the host's values and forward them to the QIRO, Twitter and Unity Ads sessions.
 */
#include "startup/platform/AppPlatform.h"

#include "engine/base/Log.h"
#include "platform/Platform.h"
#include "startup/platform/SessionQIRO.h"
#include "startup/platform/SessionTwitter.h"
#include "startup/platform/SessionUnityAds.h"

namespace {

constexpr const char* kVoid = "()V";
constexpr const char* kOneText = "(Ljava/lang/String;)V";
constexpr const char* kTwoTexts = "(Ljava/lang/String;Ljava/lang/String;)V";
constexpr const char* kTwoTextsToBool = "(Ljava/lang/String;Ljava/lang/String;)Z";
constexpr const char* kToInt = "()I";
constexpr const char* kToText = "()Ljava/lang/String;";

}  // namespace

engine::Variant AppPlatform::callHost(const char* name, const char* signature,
                                      const std::vector<std::string>& args, engine::Variant fallback) {
    platform::HostActivity& host = platform::Platform::host();
    // Attached before the lookup and the call, so the activity already has the natives to answer
    // through when the called method reports back.
    host.attachNatives(exportedNatives());
    if (!host.findStaticMethod(name, signature)) {
        engine::log("AppPlatform: the host activity has no %s %s", name, signature);
        return fallback;
    }
    return host.callStaticMethod(name, signature, args);
}

void AppPlatform::QIROStartAuth() {
    callHost("QIROStartAuthInJava", kVoid, {});
}

void AppPlatform::QIROStartLoginIdAuth() {
    callHost("QIROStartLoginIdAuthInJava", kVoid, {});
}

void AppPlatform::QIROInvalidateAuthToken() {
    callHost("QIROInvalidateAuthTokenInJava", kVoid, {});
}

void AppPlatform::QIROUpdateAuthToken(const std::string& token) {
    callHost("QIROUpdateAuthTokenInJava", kOneText, {token});
}

void AppPlatform::QIROStartConnectRemote() {
    callHost("QIROStartConnectRemoteInJava", kVoid, {});
}

void AppPlatform::QIROSetPushServerUrl(const std::string& registrationUrl, const std::string& consentLogUrl) {
    // Both arguments are strings, so the signature cannot tell them apart: the registration URL
    // has to stay first.
    callHost("QIROSetPushServerUrlInJava", kTwoTexts, {registrationUrl, consentLogUrl});
}

bool AppPlatform::QIROUpdatePushRegistration(const std::string& token, const std::string& serviceId) {
    // Comparing with 0 turns the host's boolean into a plain bool; a missing method yields the
    // fallback and so false.
    return callHost("QIROUpdateRegistrationInJava", kTwoTextsToBool, {token, serviceId}, false).asInt() != 0;
}

bool AppPlatform::QIRORegisterPush(const std::string& token, const std::string& serviceId) {
    return callHost("QIRORegisterPushInJava", kTwoTextsToBool, {token, serviceId}, false).asInt() != 0;
}

void AppPlatform::TwitterLogin() {
    callHost("loginTwitter", kVoid, {});
}

void AppPlatform::TwitterLogout() {}

int AppPlatform::UnityAdsCanShow() {
    return callHost("canShowUnityAds", kToInt, {}, 0).asInt();
}

void AppPlatform::UnityAdsShow() {
    callHost("showUnityAds", kVoid, {});
}

std::string AppPlatform::getOSVersion() {
    return callHost("getOSVersion", kToText, {}, "").asString();
}

std::string AppPlatform::getDeviceModel() {
    return callHost("getDeviceModel", kToText, {}, "").asString();
}

void AppPlatform::TwitterLoginCallback2(int result, const char* token, const char* secret) {
    // Null becomes empty text here, since building a std::string from a null pointer is undefined.
    TwitterLoginCallback(result, token ? token : "", secret ? secret : "");
}

void AppPlatform::TwitterLoginCallback(int result, std::string token, std::string secret) {
    SessionTwitter::getInstance()->loginCallback(result, std::move(token), std::move(secret));
}

void AppPlatform::UnityAdsVideoCompleted2(const char* placement, bool flag) {
    UnityAdsVideoCompleted(placement ? placement : "", flag);
}

void AppPlatform::UnityAdsVideoCompleted(std::string placement, bool flag) {
    SessionUnityAds::getInstance()->videoCompleted(std::move(placement), flag);
}

const platform::HostNatives& AppPlatform::exportedNatives() {
    // Built on the first call and kept, so the returned reference stays valid. The entries are
    // positional and must follow the order HostNatives expects.
    static const platform::HostNatives natives{&nativeSessionQIROonAuthCompleted,
                                               &nativeSessionTwitterLoginCallback,
                                               &nativeSessionShowUnityAdsCallback};
    return natives;
}

void nativeSessionQIROonAuthCompleted(int result, const std::string& token, const std::string& loginId) {
    SessionQIRO::getInstance()->startAuthCallback2(result, token.c_str(), loginId.c_str());
}

void nativeSessionTwitterLoginCallback(int result, const std::string& token, const std::string& secret) {
    AppPlatform::TwitterLoginCallback2(result, token.c_str(), secret.c_str());
}

void nativeSessionShowUnityAdsCallback(const std::string& placement, unsigned char flag) {
    // The flag arrives as a byte, as JNI booleans do; any non-zero value counts as true.
    AppPlatform::UnityAdsVideoCompleted2(placement.c_str(), flag != 0);
}
