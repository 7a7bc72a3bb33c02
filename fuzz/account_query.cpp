// The loopback account service on hostile query texts: byte 0 picks the path (every endpoint, an unknown
// one, a foreign folder), the rest is the text after '?' as the HTTP library splits and decodes it. Must
// never crash, hang or grow without bound; every answer is 404 without a body or 200 with a JSON object
// of texts.
#include <httplib.h>
#include <rapidjson/document.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "server/AccountService.h"
#include "server/GameState.h"
#include "server/MasterData.h"
#include "server/Secrets.h"

namespace {

constexpr const char* kPaths[] = {
    "/gamekxapi/common/sp/getNewToken.php", "/gamekxapi/common2/chkToken.php",
    "/gamekxapi/common2/deleteRecord.php",  "/gamekxapi/common2/chkLinkBnum.php",
    "/gamekxapi/common2/chkLinkSNS2.php",   "/gamekxapi/common2/chkLinkSNS.php",
    "/gamekxapi/common2/updPid.php",        "/gamekxapi/common2/mngLinkSNS.php",
    "/gamekxapi/common2/nothing.php",       "/gamekxapi/common2/.php",
    "/gamekxapi/other/chkToken.php",
};
constexpr int kRunsPerWorld = 2000;  // the accounts are thrown away this often, so memory stays bounded

// Accounts holding the tokens "token0".."token3" (the seeds use them), one with its set-top box linked.
struct World {
    loopback::MasterData master;
    std::unique_ptr<loopback::GameState> state;
    std::unique_ptr<loopback::AccountService> service;
    int runs = 0;

    void reset() {
        service.reset();
        state = std::make_unique<loopback::GameState>(master);
        state->setFixedTime(1'600'000'000);
        state->locked([](loopback::GameState& s) {
            for (int i = 0; i < 4; ++i) {
                loopback::Account& account = *s.store.create();
                account.tokenHash = loopback::Secrets::digest("token" + std::to_string(i));
                account.stbLinked = i == 1 ? 1 : 0;
            }
            return 0;
        });
        service = std::make_unique<loopback::AccountService>(*state);
        runs = 0;
    }
};

World& world() {
    static World* w = [] {
        auto* created = new World();
        created->reset();
        return created;
    }();
    return *w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& w = world();
    if (++w.runs > kRunsPerWorld) w.reset();
    const char* path = kPaths[(size > 0 ? data[0] : 0) % (sizeof kPaths / sizeof kPaths[0])];
    const std::string text = size > 1 ? std::string(reinterpret_cast<const char*>(data) + 1, size - 1) : "";
    httplib::Params query;
    httplib::detail::parse_query_text(text, query);
    const loopback::ServiceReply reply = w.service->handle(path, query);
    if (reply.status == 404) {
        if (!reply.json.empty()) __builtin_trap();
        return 0;
    }
    if (reply.status != 200) __builtin_trap();
    rapidjson::Document document;
    document.Parse(reply.json.c_str(), reply.json.size());
    if (document.HasParseError() || !document.IsObject()) __builtin_trap();
    for (const auto& member : document.GetObject()) {
        if (!member.value.IsString()) __builtin_trap();
    }
    return 0;
}
