/*
 * Sends GET requests to the account service and acts on the replies: it renews and deletes tokens
 * and checks or changes account links. Each operation builds a query and gives it to send with a
 * member function as handler, which vets the reply through readReply and mostly findText before
 * acting. The link check spans several requests: chkLinkSNS2 stores the type and access tokens
 * that chkLinkSNS and updPid send again, so it has to run first. Outcomes are left in flags, or
 * lead on to another request, an alert or the opening scene.
 */
#include "startup/platform/ServerSession.h"

#include "engine/base/Log.h"
#include "engine/system/HttpClient.h"
#include "engine/system/UserDefault.h"
#include "startup/platform/PlatformSettings.h"
#include "startup/platform/SessionHooks.h"
#include "startup/platform/SessionQIRO.h"

namespace {

// Ends in "&" so that the next parameter follows directly; snsQuery therefore starts without one.
constexpr const char* kService = "service=game_tarvessa&";
constexpr int kAlertLinkRefused = 3;
constexpr int kOpeningScene = 3;
constexpr int kReplaceAll = 0;

}  // namespace

ServerSession* ServerSession::getInstance() {
    static ServerSession* session = new ServerSession();
    return session;
}

// Percent-encodes byte by byte, keeping just letters, digits and "-._~", so a value cannot break
// up the query: "a b&c" becomes "a%20b%26c". A multi-byte UTF-8 character gives one triplet for
// each of its bytes.
std::string ServerSession::encodeQueryValue(const std::string& value) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    // Unsigned, because a byte of 0x80 or more held in a signed char would make c >> 4 a negative
    // index into kHex.
    for (unsigned char c : value) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            // High half first: "&" is 0x26, so the digits are kHex[2] and kHex[6], giving "%26".
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0F]);
        }
    }
    return out;
}

std::string ServerSession::snsQuery(int type, const std::string& token, const std::string& accessToken,
                                    const std::string& accessTokenSecret) {
    std::string query = "os=a";
    query += "&token=" + encodeQueryValue(token);
    query += "&snsType=" + std::to_string(type);
    query += "&accessToken=" + encodeQueryValue(accessToken);
    // The secret goes out for type 2 alone; for another type the query ends with accessToken and
    // the argument is ignored.
    if (type == 2) query += "&accessTokenSecret=" + encodeQueryValue(accessTokenSecret);
    return query;
}

void ServerSession::send(Base base, const std::string& pathAndQuery, bool withHeaders, Handler handler) {
    // Read anew for each request, so an address changed in the settings applies from the next one.
    const std::string root = PlatformSettings::getInstance().accountServiceUrl;
    auto* request = new engine::HttpRequest();
    request->setRequestType(engine::HttpRequest::Type::GET);
    request->setUrl(root + (base == Base::Common ? "/gamekxapi/common/" : "/gamekxapi/common2/") +
                    pathAndQuery);
    if (withHeaders) request->setHeaders({kContentType, kUserAgent});
    // The lambda outlives this call, so it copies the handler; the bare this stays valid because
    // the singleton is never deleted.
    request->setResponseCallback([this, handler](engine::HttpClient* client, engine::HttpResponse* response) {
        (this->*handler)(client, response);
    });
    engine::HttpClient::getInstance()->send(request);
    // Gives up the reference that came with new; the request must not be touched after this.
    request->release();
}

// False when there is no response, the transfer failed or the status is 400 or above: 404 is
// refused, 200 passes. True speaks for the transfer alone, so handlers still have to look for the
// members they need.
bool ServerSession::readReply(engine::HttpResponse* response, engine::VariantMap& members) {
    if (response == nullptr || !response->isSucceed() || response->getResponseCode() >= 400) return false;
    const std::vector<char>& body = response->getResponseData();
    members = SessionHooks::getInstance().convertToValueMap(std::string(body.begin(), body.end()));
    return true;
}

// A member of another type counts as absent, and text is then left unchanged.
bool ServerSession::findText(const engine::VariantMap& members, const char* key, std::string& text) {
    const engine::Variant& value = engine::valueOf(members, key);
    if (value.getType() != engine::Variant::Type::STRING) return false;
    text = value.asString();
    return true;
}

// --- Token operations ---------------------------------------------------------------------------------

void ServerSession::updateTokenIf(std::string token) {
    // Both flags are cleared before sending, so whoever watches them cannot take the previous
    // update's outcome for this one.
    tokenUpdated = false;
    tokenUpdateDone = false;
    engine::log("-- token update IF --");
    send(Base::Common,
         std::string("sp/getNewToken.php?") + kService + "os=a&token=" + encodeQueryValue(token), true,
         &ServerSession::updateTokenIfCallback);
}

void ServerSession::updateTokenIfCallback(engine::HttpClient*, engine::HttpResponse* response) {
    // Set for a failed reply too: it says that the request has ended, while tokenUpdated says
    // whether a new token came.
    tokenUpdateDone = true;
    engine::VariantMap members;
    std::string newToken;
    if (!readReply(response, members) || !findText(members, "new_token", newToken)) {
        tokenUpdated = false;
        return;
    }
    engine::UserDefault* stored = engine::UserDefault::getInstance();
    // Stored first, since restartWithLinkedAccount reads the token back from UserDefault; then the
    // session and the push registration are moved to the new token.
    stored->setStringForKey(SessionQIRO::kTokenKey, newToken);
    stored->flush();
    SessionQIRO::getInstance()->updateAuthToken(newToken);
    SessionQIRO::getInstance()->updatePushRegistration(newToken.c_str());
    tokenUpdated = true;
}

// The check is the first half of a deletion: a "Success" reply with a tarvessaId goes straight on
// to killToken. The DebugMenuKey is not read; it merely obliges the caller to have one.
void ServerSession::chkToken(const DebugMenuKey&, std::string token) {
    send(Base::Common2, std::string("chkToken.php?") + kService + "os=a&token=" + encodeQueryValue(token),
         false, &ServerSession::chkTokenCallback);
}

void ServerSession::chkTokenCallback(engine::HttpClient*, engine::HttpResponse* response) {
    engine::VariantMap members;
    if (!readReply(response, members)) return;
    if (engine::valueOf(members, "result").asString() == "Success") {
        std::string id;
        if (findText(members, "tarvessaId", id)) killToken(id);
        return;
    }
    engine::log("*** chkToken ERROR ***");
    engine::log("ERROR STATUS : %s", engine::valueOf(members, "status").asString().c_str());
}

void ServerSession::killToken(std::string id) {
    send(Base::Common2, "deleteRecord.php?tarvessaId=" + encodeQueryValue(id), false,
         &ServerSession::killTokenCallback);
}

void ServerSession::killTokenCallback(engine::HttpClient*, engine::HttpResponse* response) {
    engine::VariantMap members;
    if (!readReply(response, members)) {
        engine::log("http Error...");
        return;
    }
    if (engine::valueOf(members, "result").asString() == "Success") {
        engine::log("Your Token Deleted.");
        return;
    }
    engine::log("*** deleteRecord ERROR ***");
    engine::log("ERROR STATUS : %s", engine::valueOf(members, "status").asString().c_str());
}

// --- Links --------------------------------------------------------------------------------------------

void ServerSession::runLinkCheckCallback() {
    // A copy, so the callback may assign a new one.
    linkCheckCallback();
}

void ServerSession::chkLinkBnum(std::string token) {
    stbLinked = false;
    send(Base::Common2, std::string("chkLinkBnum.php?") + kService + "os=a&token=" + encodeQueryValue(token),
         true, &ServerSession::chkLinkBnumCallback);
}

void ServerSession::chkLinkBnumCallback(engine::HttpClient*, engine::HttpResponse* response) {
    engine::VariantMap members;
    std::string flag;
    if (!readReply(response, members)) {
        stbLinked = false;
    } else if (findText(members, "linkFlag", flag)) {
        stbLinked = flag == "1";
    }
    // Runs after a failed reply as well, so the waiting caller learns the end in each case and can
    // read stbLinked.
    runLinkCheckCallback();
}

void ServerSession::chkLinkSNS2(int type, std::string token, std::string accessToken,
                                std::string accessTokenSecret) {
    snsType = type;
    snsAccessToken = std::move(accessToken);
    snsAccessTokenSecret = std::move(accessTokenSecret);
    // The query uses the members because the two parameters have just been moved from.
    send(Base::Common2,
         std::string("chkLinkSNS2.php?") + kService +
             snsQuery(type, token, snsAccessToken, snsAccessTokenSecret),
         true, &ServerSession::chkLinkSNS2Callback);
}

void ServerSession::chkLinkSNS2Callback(engine::HttpClient*, engine::HttpResponse* response) {
    engine::VariantMap members;
    std::string count;
    if (!readReply(response, members) || !findText(members, "count", count)) return;
    // Just the text "1" goes on to sign-in; another count, such as "0" or "2", shows the refusal
    // alert. An unreadable reply does neither.
    if (count == "1") {
        SessionQIRO::getInstance()->startAuth(1);
    } else {
        SessionHooks::getInstance().showAlert(kAlertLinkRefused);
    }
}

void ServerSession::chkLinkSNS(std::string token) {
    // Kept because updPid, which may follow once the reply is in, sends the same token again.
    linkToken = std::move(token);
    send(Base::Common2,
         std::string("chkLinkSNS.php?") + kService +
             snsQuery(snsType, linkToken, snsAccessToken, snsAccessTokenSecret),
         true, &ServerSession::chkLinkSNSCallback);
}

// Shared end of both successful paths, directly from chkLinkSNSCallback or by way of updPid. It
// registers push with the stored token, not linkToken, before the scene changes.
void ServerSession::restartWithLinkedAccount() {
    const std::string token = engine::UserDefault::getInstance()->getStringForKey(SessionQIRO::kTokenKey);
    SessionQIRO::getInstance()->registerPush(token.c_str());
    SessionHooks::getInstance().changeScene(kOpeningScene, kReplaceAll);
}

void ServerSession::chkLinkSNSCallback(engine::HttpClient*, engine::HttpResponse* response) {
    engine::VariantMap members;
    std::string flag;
    if (!readReply(response, members) || !findText(members, "linkFlag", flag)) return;
    // "1" restarts at once, "2" needs updPid first and restarts after its reply, and another value
    // is refused with the alert.
    if (flag == "1") {
        restartWithLinkedAccount();
    } else if (flag == "2") {
        updPid();
    } else {
        SessionHooks::getInstance().showAlert(kAlertLinkRefused);
    }
}

void ServerSession::updPid() {
    send(Base::Common2,
         std::string("updPid.php?") + kService +
             snsQuery(snsType, linkToken, snsAccessToken, snsAccessTokenSecret),
         true, &ServerSession::updPidCallback);
}

void ServerSession::updPidCallback(engine::HttpClient*, engine::HttpResponse* response) {
    engine::VariantMap members;
    // No member is read here: a reply that passes readReply is enough to restart.
    if (!readReply(response, members)) return;
    restartWithLinkedAccount();
}

// Works from its arguments alone and leaves the stored link values as they are, so it does not
// disturb a check begun by chkLinkSNS2. Its reply changes nothing here.
void ServerSession::mngLinkSNS(int type, std::string token, std::string accessToken,
                               std::string accessTokenSecret) {
    send(Base::Common2,
         std::string("mngLinkSNS.php?") + kService + snsQuery(type, token, accessToken, accessTokenSecret),
         true, &ServerSession::mngLinkSNSCallback);
}

void ServerSession::mngLinkSNSCallback(engine::HttpClient*, engine::HttpResponse*) {}
