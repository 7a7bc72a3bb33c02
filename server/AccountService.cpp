/*
 * Answers account web requests: it turns the path into an endpoint name, checks the service, does
 * the endpoint's work under the game state's lock and replies with flat JSON. A failed check is
 * told in the body with status 200, while 404 is for unknown paths and endpoints. Endpoints that
 * change accounts persist before they report success. Order matters for deletion: chkToken leaves
 * a timed grant under the id it returns, and deleteRecord uses it up.
 */
#include "server/AccountService.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "server/Secrets.h"

namespace loopback {

namespace {

using Query = std::multimap<std::string, std::string>;

std::string param(const Query& query, const char* key) {
    const auto found = query.find(key);
    // A missing key and an overlong value both come back empty, so callers have one case to test;
    // exactly kMaxValueBytes still passes.
    if (found == query.end() || found->second.size() > AccountService::kMaxValueBytes) return {};
    return found->second;
}

// A flat JSON object of texts.
std::string reply(std::initializer_list<std::pair<const char*, std::string>> members) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    for (const auto& [key, value] : members) {
        writer.Key(key);
        // The explicit length keeps a text with a NUL byte whole.
        writer.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
    }
    writer.EndObject();
    return {buffer.GetString(), buffer.GetSize()};
}

std::string failure(const std::string& status) {
    return reply({{"result", "Failure"}, {"status", status}});
}

// The SNS account of a link query, as the digest the accounts keep; empty when the query lacks it.
std::string snsLink(const Query& query) {
    // The type is part of the digest, so one token under types 1 and 2 gives two different links.
    const std::string type = param(query, "snsType");
    const std::string token = param(query, "accessToken");
    if ((type != "1" && type != "2") || token.empty()) return {};
    return Secrets::digest(type + ":" + token);
}

}  // namespace

ServiceReply AccountService::handle(std::string_view path, const Query& query) {
    constexpr std::string_view kCommon = "/gamekxapi/common/";
    constexpr std::string_view kCommon2 = "/gamekxapi/common2/";
    std::string_view endpoint;
    // The prefix test has to come first: substr throws when its start lies past the end, and a
    // match proves the path long enough.
    if (path.substr(0, kCommon.size()) == kCommon && path.substr(kCommon.size()) == "sp/getNewToken.php") {
        endpoint = "getNewToken";
    } else if (path.substr(0, kCommon2.size()) == kCommon2) {
        endpoint = path.substr(kCommon2.size());
        // At least one character must precede the suffix: "updPid.php" becomes "updPid", while
        // ".php" alone, four characters, is refused.
        if (endpoint.size() < 5 || endpoint.substr(endpoint.size() - 4) != ".php") return {404, {}};
        endpoint.remove_suffix(4);
    } else {
        return {404, {}};
    }
    // deleteRecord is let through without a service, as it depends on a grant instead.
    if (endpoint != "deleteRecord" && param(query, "service") != kService)
        return {200, failure("unknown service")};
    const std::string token = param(query, "token");

    // Lookup, change and persist share one locked call, so the account pointer is used only while
    // the lock is held; deleteGrants_ is touched in here too.
    ServiceReply answer = state_.locked([&](GameState& s) -> ServiceReply {
        Account* account = s.store.findByToken(token);
        if (endpoint == "getNewToken") {
            if (account == nullptr) return {200, failure("invalid token")};
            // Only the digest is stored, so this reply is the one place where the new token
            // appears in the clear.
            const std::string renewed = Secrets::randomHex(24);
            account->tokenHash = Secrets::digest(renewed);
            if (!s.persist()) return {200, failure("not kept")};
            return {200, reply({{"result", "Success"}, {"new_token", renewed}})};
        }
        if (endpoint == "chkToken") {
            if (account == nullptr) return {200, failure("invalid token")};
            const std::string id = AccountStore::tarvessaIdOf(*account);
            // A repeated check overwrites the entry and restarts its time. If now is 1000 and the
            // period were 60, deletion would work up to and including 1060, since only an expiry
            // below now is refused.
            deleteGrants_[id] = s.now() + kDeleteGrantSeconds;
            return {200, reply({{"result", "Success"}, {"tarvessaId", id}})};
        }
        if (endpoint == "deleteRecord") {
            const std::string id = param(query, "tarvessaId");
            const auto grant = deleteGrants_.find(id);
            // The request carries no token: only a record whose token was just checked may go.
            if (grant == deleteGrants_.end() || grant->second < s.now())
                return {200, failure("no checked record")};
            // Erased before the record is looked up, so one check allows one attempt, even one
            // that then fails.
            deleteGrants_.erase(grant);
            Account* record = s.store.findByTarvessaId(id);
            if (record == nullptr || !s.store.remove(record->userId)) return {200, failure("no record")};
            if (!s.persist()) return {200, failure("not kept")};
            return {200, reply({{"result", "Success"}})};
        }
        if (endpoint == "chkLinkBnum") {
            // An unknown token gets "0", just like an account that is not linked, and not a
            // failure.
            return {200, reply({{"linkFlag", account != nullptr && account->stbLinked != 0 ? "1" : "0"}})};
        }
        const std::string link = snsLink(query);
        if (endpoint == "chkLinkSNS2") {
            if (link.empty()) return {200, failure("no sns account")};
            // Counts over all accounts; the game token plays no part in this answer.
            const auto accounts = s.store.view();
            const auto linked = std::count_if(accounts.begin(), accounts.end(),
                                              [&](const Account* a) { return a->snsLinks.count(link) != 0; });
            return {200, reply({{"count", std::to_string(linked)}})};
        }
        if (endpoint == "chkLinkSNS") {
            // 1: this account holds the link; 2: a valid account that still has to take it (updPid).
            if (account == nullptr || link.empty()) return {200, reply({{"linkFlag", "0"}})};
            return {200, reply({{"linkFlag", account->snsLinks.count(link) != 0 ? "1" : "2"}})};
        }
        if (endpoint == "updPid" || endpoint == "mngLinkSNS") {
            if (account == nullptr || link.empty()) return {200, failure("invalid token")};
            // An SNS account is linked with one game account at a time.
            for (const Account* other : s.store.view()) {
                // Only the holders are taken for change: the next record carries them alone.
                if (other->snsLinks.count(link) != 0) s.store.find(other->userId)->snsLinks.erase(link);
            }
            // Must follow the loop, which also takes the link from this account if it already had
            // it; inserted earlier, it would be erased again.
            account->snsLinks.insert(link);
            if (!s.persist()) return {200, failure("not kept")};
            return {200, reply({{"result", "Success"}})};
        }
        return {404, {}};
    });
    // Looked at once locked() has returned; a failed flush replaces whatever answer was built,
    // including a success.
    if (GameState::lastFlushFailed()) return {200, failure("not kept")};
    return answer;
}

}  // namespace loopback
