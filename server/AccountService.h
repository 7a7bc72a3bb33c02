#pragma once
// The platform operator's account service as the loopback server plays it: HTTP GET endpoints under
// /gamekxapi/common/ and /gamekxapi/common2/ with query parameters and JSON replies, for token renewal,
// token check and record deletion, and the links with a set-top box and with SNS accounts. It shares the
// game API's accounts: a token is valid when an account was created with it or got it by renewal. Owned
// by the loopback server; any HTTP worker thread may call handle().
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "server/GameState.h"

namespace loopback {

struct ServiceReply {
    int status = 200;
    std::string json;
};

class AccountService {
public:
    static constexpr const char* kService = "game_tarvessa";
    static constexpr size_t kMaxValueBytes = 1024;
    // A record can be deleted only this soon after its token was checked.
    static constexpr int64_t kDeleteGrantSeconds = 300;

    explicit AccountService(GameState& state) : state_(state) {}

    // path is the request path ("/gamekxapi/common2/chkToken.php"); query its parameters. Unknown paths get
    // 404.
    ServiceReply handle(std::string_view path, const std::multimap<std::string, std::string>& query);

private:
    GameState& state_;
    std::map<std::string, int64_t> deleteGrants_;  // account id -> time the grant ends (under the state lock)
};

}  // namespace loopback
