/*
 * Serves calls made by method name and signature: a fixed table is searched for the row, and the
 * row's member function forwards to the account SDK, the Twitter login, the video service or the
 * device facts. Answers known at once are the return value. Login and video results come later,
 * through completions that look up the attached natives only when they run, so natives attached or
 * replaced while a login is pending still take effect.
 */
#include "platform/StandInHostActivity.h"

#include "engine/base/Log.h"

namespace platform {

const std::vector<StandInHostActivity::Method>& StandInHostActivity::methods() {
    using A = StandInHostActivity;
    // A signature is compared as plain text, so it must match the caller's character for
    // character. argCount must cover the highest index the row's function reads from args, because
    // those functions do not check the size themselves. The type after the closing bracket has to
    // agree with the Variant that function returns.
    static const std::vector<Method> table = {
        {"QIROStartAuthInJava", "()V", 0, &A::startAuth},
        {"QIROStartLoginIdAuthInJava", "()V", 0, &A::startLoginIdAuth},
        {"QIROInvalidateAuthTokenInJava", "()V", 0, &A::invalidateAuthToken},
        {"QIROUpdateAuthTokenInJava", "(Ljava/lang/String;)V", 1, &A::updateAuthToken},
        {"QIROStartConnectRemoteInJava", "()V", 0, &A::startConnectRemote},
        {"QIROSetPushServerUrlInJava", "(Ljava/lang/String;Ljava/lang/String;)V", 2, &A::setPushServerUrl},
        {"QIROUpdateRegistrationInJava", "(Ljava/lang/String;Ljava/lang/String;)Z", 2,
         &A::updateRegistration},
        {"QIRORegisterPushInJava", "(Ljava/lang/String;Ljava/lang/String;)Z", 2, &A::registerPush},
        {"loginTwitter", "()V", 0, &A::loginTwitter},
        {"canShowUnityAds", "()I", 0, &A::canShowVideo},
        {"showUnityAds", "()V", 0, &A::showVideo},
        {"getOSVersion", "()Ljava/lang/String;", 0, &A::osVersion},
        {"getDeviceModel", "()Ljava/lang/String;", 0, &A::deviceModel},
    };
    return table;
}

StandInHostActivity::StandInHostActivity(AccountSdk& account, TwitterAuth& twitter, VideoAdService& video,
                                         DeviceFacts facts)
    : account_(account), twitter_(twitter), video_(video), facts_(std::move(facts)) {}

const StandInHostActivity::Method* StandInHostActivity::lookUp(const std::string& name,
                                                               const std::string& signature) const {
    for (const auto& method : methods()) {
        // hasMethod is asked by name alone and only after a row matched. When it refuses, the
        // result is the same null as for a method that is not in the table.
        if (name == method.name && signature == method.signature) return hasMethod(name) ? &method : nullptr;
    }
    return nullptr;
}

bool StandInHostActivity::findStaticMethod(const std::string& name, const std::string& signature) {
    return lookUp(name, signature) != nullptr;
}

engine::Variant StandInHostActivity::callStaticMethod(const std::string& name, const std::string& signature,
                                                      const std::vector<std::string>& args) {
    // Looked up again instead of relying on an earlier findStaticMethod, so an unknown or hidden
    // method ends in a log line. The empty Variant returned then is also what a "V" method gives,
    // so the caller cannot tell the two apart by the result.
    const Method* method = lookUp(name, signature);
    if (method == nullptr) {
        engine::log("host activity: no static method %s %s", name.c_str(), signature.c_str());
        return {};
    }
    // This protects the unchecked indexing in the row functions: updateAuthToken with an empty
    // list stops here, as 0 is not 1, before args[0] is read. Calls refused here or above do not
    // reach onCall.
    if (args.size() != method->argCount) {
        engine::log("host activity: %s takes %zu arguments, got %zu", name.c_str(), method->argCount,
                    args.size());
        return {};
    }
    onCall(name, args);
    return (this->*(method->run))(args);
}

// Shared by both account logins, so the native gets no sign of which of them a result belongs to.
AccountSdk::AuthCompletion StandInHostActivity::authCompletion() {
    return [this, alive = std::weak_ptr<char>(alive_)](const AuthResult& r) {
        // Must come before natives_ is touched, since this may dangle once the token has expired.
        // The weak pointer does not keep the activity alive.
        if (alive.expired()) return;
        if (natives_.sessionQIROonAuthCompleted == nullptr) {
            engine::log("host activity: login result dropped, no native attached");
            return;
        }
        natives_.sessionQIROonAuthCompleted(r.result, r.token, r.loginId);
    };
}

engine::Variant StandInHostActivity::startAuth(const std::vector<std::string>&) {
    account_.startAuth(authCompletion());
    return {};
}

engine::Variant StandInHostActivity::startLoginIdAuth(const std::vector<std::string>&) {
    account_.startLoginIdAuth(authCompletion());
    return {};
}

engine::Variant StandInHostActivity::invalidateAuthToken(const std::vector<std::string>&) {
    account_.invalidateAuthToken();
    return {};
}

engine::Variant StandInHostActivity::updateAuthToken(const std::vector<std::string>& args) {
    account_.updateAuthToken(args[0]);
    return {};
}

engine::Variant StandInHostActivity::startConnectRemote(const std::vector<std::string>&) {
    account_.startConnectRemote();
    return {};
}

engine::Variant StandInHostActivity::setPushServerUrl(const std::vector<std::string>& args) {
    account_.setPushServerUrl(args[0], args[1]);
    return {};
}

engine::Variant StandInHostActivity::updateRegistration(const std::vector<std::string>& args) {
    return engine::Variant(account_.updatePushRegistration(args[0], args[1]));
}

engine::Variant StandInHostActivity::registerPush(const std::vector<std::string>& args) {
    return engine::Variant(account_.registerPush(args[0], args[1]));
}

engine::Variant StandInHostActivity::loginTwitter(const std::vector<std::string>&) {
    twitter_.login([this, alive = std::weak_ptr<char>(alive_)](const TwitterAuthResult& r) {
        if (alive.expired()) return;
        if (natives_.sessionTwitterLoginCallback == nullptr) {
            engine::log("host activity: Twitter login result dropped, no native attached");
            return;
        }
        natives_.sessionTwitterLoginCallback(r.result, r.token, r.secret);
    });
    return {};
}

engine::Variant StandInHostActivity::canShowVideo(const std::vector<std::string>&) {
    return engine::Variant(video_.canShow());
}

engine::Variant StandInHostActivity::showVideo(const std::vector<std::string>&) {
    video_.show([this, alive = std::weak_ptr<char>(alive_)](const std::string& placement, bool flag) {
        if (alive.expired()) return;
        if (natives_.sessionShowUnityAdsCallback == nullptr) {
            engine::log("host activity: video result dropped, no native attached");
            return;
        }
        // The sense of flag is kept: a video watched to its end arrives as false and reaches the
        // native as 0.
        natives_.sessionShowUnityAdsCallback(placement, flag ? 1 : 0);
    });
    return {};
}

engine::Variant StandInHostActivity::osVersion(const std::vector<std::string>&) {
    // Calling an empty std::function would throw, so a fact without a source is answered with an
    // empty text.
    return engine::Variant(facts_.osVersion ? facts_.osVersion() : std::string());
}

engine::Variant StandInHostActivity::deviceModel(const std::vector<std::string>&) {
    return engine::Variant(facts_.deviceModel ? facts_.deviceModel() : std::string());
}

}  // namespace platform
