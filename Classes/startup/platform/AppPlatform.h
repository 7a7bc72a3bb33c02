#pragma once
// The game's only bridge to the host activity: static operations, never instantiated. Each outgoing
// operation looks up one static method of the activity by name and type signature and calls it; when the
// activity lacks the method the operation returns its default without calling. The natives below carry
// the host's answers back. Main thread only (the host calls the natives on the main thread).
#include <string>
#include <vector>

#include "engine/base/Variant.h"
#include "platform/HostNatives.h"

class AppPlatform {
public:
    AppPlatform() = delete;

    static void QIROStartAuth();
    static void QIROStartLoginIdAuth();
    static void QIROInvalidateAuthToken();
    static void QIROUpdateAuthToken(const std::string& token);
    static void QIROStartConnectRemote();
    static void QIROSetPushServerUrl(const std::string& registrationUrl, const std::string& consentLogUrl);
    // The host's boolean; false when the host lacks the method.
    static bool QIROUpdatePushRegistration(const std::string& token, const std::string& serviceId);
    static bool QIRORegisterPush(const std::string& token, const std::string& serviceId);

    static void TwitterLogin();
    // Calls no host method.
    static void TwitterLogout();
    // Non-zero: a video can be shown; 0 when the host lacks the method.
    static int UnityAdsCanShow();
    static void UnityAdsShow();

    // "" when the host lacks the method.
    static std::string getOSVersion();
    static std::string getDeviceModel();

    // Game-side ends of the natives.
    static void TwitterLoginCallback2(int result, const char* token, const char* secret);
    static void TwitterLoginCallback(int result, std::string token, std::string secret);
    static void UnityAdsVideoCompleted2(const char* placement, bool flag);
    static void UnityAdsVideoCompleted(std::string placement, bool flag);

    // The natives this library exports to the host activity.
    static const platform::HostNatives& exportedNatives();

private:
    // The method's result, or `fallback` when the activity has no such method.
    static engine::Variant callHost(const char* name, const char* signature,
                                    const std::vector<std::string>& args, engine::Variant fallback = {});
};

// Exported to the host activity, which calls them on the main thread with its own strings; each hands
// copies to the game-side handler, so the handler may keep them.
void nativeSessionQIROonAuthCompleted(int result, const std::string& token, const std::string& loginId);
void nativeSessionTwitterLoginCallback(int result, const std::string& token, const std::string& secret);
void nativeSessionShowUnityAdsCallback(const std::string& placement, unsigned char flag);
