#pragma once
// The game's client of the platform operator's account service: HTTPS GET requests with query values and
// JSON replies, for token renewal, the account's links with a set-top box and with Facebook or Twitter,
// and the debug menu's deletion of the account record. Replies run on the main thread. Singleton,
// created on first use and never destroyed; main thread only.
#include <functional>
#include <string>

#include "engine/base/Variant.h"
#include "startup/platform/CallbackSlot.h"

namespace engine {
class HttpClient;
class HttpResponse;
}  // namespace engine

class DebugModeScene;
class ServerSessionTestPeer;

class ServerSession {
public:
    // Only the debug menu can make one: the record deletion is a developer's tool.
    class DebugMenuKey {
        friend class ::DebugModeScene;
        friend class ::ServerSessionTestPeer;
        DebugMenuKey() = default;
    };

    static constexpr const char* kUserAgent = "User-Agent: Tarvessa-mobile/1.0 (Android)";
    static constexpr const char* kContentType = "Content-Type: application/octet-stream";

    static ServerSession* getInstance();

    // Token renewal; the title scene polls tokenUpdateDone, then reads tokenUpdated.
    void updateTokenIf(std::string token);
    void updateTokenIfCallback(engine::HttpClient* client, engine::HttpResponse* response);

    // Checks the token and, when the service confirms it, deletes the record of its account.
    void chkToken(const DebugMenuKey& key, std::string token);
    void chkTokenCallback(engine::HttpClient* client, engine::HttpResponse* response);
    void killTokenCallback(engine::HttpClient* client, engine::HttpResponse* response);

    // Set-top-box link: sets stbLinked from the reply, then runs linkCheckCallback (also on failure).
    void chkLinkBnum(std::string token);
    void chkLinkBnumCallback(engine::HttpClient* client, engine::HttpResponse* response);

    // Account takeover through an SNS login (snsType 1 Facebook, 2 Twitter; the secret is sent for 2 only).
    void chkLinkSNS2(int snsType, std::string token, std::string accessToken, std::string accessTokenSecret);
    void chkLinkSNS2Callback(engine::HttpClient* client, engine::HttpResponse* response);
    void chkLinkSNS(std::string token);
    void chkLinkSNSCallback(engine::HttpClient* client, engine::HttpResponse* response);
    void updPid();
    void updPidCallback(engine::HttpClient* client, engine::HttpResponse* response);

    // Links the SNS account to the current account; the reply is not examined.
    void mngLinkSNS(int snsType, std::string token, std::string accessToken, std::string accessTokenSecret);
    void mngLinkSNSCallback(engine::HttpClient* client, engine::HttpResponse* response);

    // A query value with everything but RFC 3986's unreserved characters percent-encoded.
    static std::string encodeQueryValue(const std::string& value);

    bool tokenUpdated = false;
    bool tokenUpdateDone = false;
    bool stbLinked = false;
    int snsType = 0;
    std::string snsAccessToken;
    std::string snsAccessTokenSecret;
    std::string linkToken;
    // Run when a set-top-box link check ends; set by the caller right after chkLinkBnum, which keeps the
    // registration for as long as it may be called.
    CallbackSlot<void()> linkCheckCallback;

private:
    using Handler = void (ServerSession::*)(engine::HttpClient*, engine::HttpResponse*);
    enum class Base { Common, Common2 };

    ServerSession() = default;

    void send(Base base, const std::string& pathAndQuery, bool withHeaders, Handler handler);
    void killToken(std::string id);
    // "os=a&token=…&snsType=…&accessToken=…" and, for Twitter, "&accessTokenSecret=…".
    static std::string snsQuery(int type, const std::string& token, const std::string& accessToken,
                                const std::string& accessTokenSecret);
    // The reply's members when the exchange succeeded with a status below 400; false otherwise.
    static bool readReply(engine::HttpResponse* response, engine::VariantMap& members);
    // The text under key; false when the key is missing or holds no text.
    static bool findText(const engine::VariantMap& members, const char* key, std::string& text);
    void restartWithLinkedAccount();
    void runLinkCheckCallback();
};
