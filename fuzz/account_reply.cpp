// The account-service client on hostile replies: the bytes after the first two are the body of a reply
// handed to one of the session's reply handlers (token renewal, token check, record deletion, the
// set-top-box and SNS link checks, the pid update), with the status and the exchange's success picked by
// byte 1. Must never crash; a renewal is taken only from a successful reply whose "new_token" is a text,
// and then that text is the stored token.
#include <cstdint>
#include <string>
#include <vector>

#include "WritableFolder.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/system/HttpRequest.h"
#include "engine/system/HttpResponse.h"
#include "engine/system/UserDefault.h"
#include "platform/fake/FakePlatform.h"
#include "startup/platform/PlatformSettings.h"
#include "startup/platform/ServerSession.h"
#include "startup/platform/SessionHooks.h"
#include "startup/platform/SessionQIRO.h"

namespace {

using Handler = void (ServerSession::*)(engine::HttpClient*, engine::HttpResponse*);

constexpr Handler kHandlers[] = {
    &ServerSession::updateTokenIfCallback, &ServerSession::chkTokenCallback,
    &ServerSession::killTokenCallback,     &ServerSession::chkLinkBnumCallback,
    &ServerSession::chkLinkSNS2Callback,   &ServerSession::chkLinkSNSCallback,
    &ServerSession::updPidCallback,        &ServerSession::mngLinkSNSCallback,
};
constexpr long kStatuses[] = {200, 200, 204, 302, 399, 400, 404, 500, 0};

platform::FakePlatform& fakes() {
    static auto* made = [] {
        fuzzWritableFolder();
        // Nothing listens there: a handler that sends a follow-up request gets a refused connection.
        PlatformSettings::getInstance().accountServiceUrl = "http://127.0.0.1:9";
        return new platform::FakePlatform();
    }();
    return *made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::FakePlatform& platform = fakes();
    const uint8_t pick = size > 0 ? data[0] : 0;
    const uint8_t shape = size > 1 ? data[1] : 0;
    const Handler handler = kHandlers[pick % (sizeof kHandlers / sizeof kHandlers[0])];
    const long status = kStatuses[shape % (sizeof kStatuses / sizeof kStatuses[0])];
    const bool succeeded = (shape & 0x80) == 0;
    const std::vector<char> body(data ? reinterpret_cast<const char*>(data) + (size < 2 ? size : 2) : nullptr,
                                 data ? reinterpret_cast<const char*>(data) + size : nullptr);

    ServerSession& session = *ServerSession::getInstance();
    session.linkCheckCallback.clear();
    engine::UserDefault::getInstance()->setStringForKey(SessionQIRO::kTokenKey, "before");
    auto* response = new engine::HttpResponse(nullptr);
    response->setSucceed(succeeded);
    response->setResponseCode(status);
    response->setResponseData(body);
    (session.*handler)(nullptr, response);
    response->release();

    if (handler == &ServerSession::updateTokenIfCallback) {
        if (!session.tokenUpdateDone) __builtin_trap();
        const std::string stored =
            engine::UserDefault::getInstance()->getStringForKey(SessionQIRO::kTokenKey);
        if (session.tokenUpdated) {
            if (!succeeded || status >= 400) __builtin_trap();
            const engine::VariantMap members =
                SessionHooks::getInstance().convertToValueMap(std::string(body.begin(), body.end()));
            if (engine::valueOf(members, "new_token").getType() != engine::Variant::Type::STRING ||
                engine::valueOf(members, "new_token").asString() != stored)
                __builtin_trap();
        } else if (stored != "before") {
            __builtin_trap();
        }
    }
    // Follow-up requests' answers and the fakes' records are dropped, so memory stays bounded.
    engine::MainThreadQueue::getInstance().discardAll();
    platform.journal().clear();
    return 0;
}
