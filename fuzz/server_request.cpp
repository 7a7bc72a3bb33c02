// Fuzz target: one hostile request through the loopback server's game API (decrypt, parse, envelope,
// session, command handler, reply encoding), without HTTP. Input: byte 0 picks the command, byte 1 the
// framing of the rest: 0 the raw body, 1 the rest encrypted as the JSON text, 2 the rest as the "data"
// of an envelope with a live session, encrypted. Must never crash, hang or grow without bound.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "net/BodyCipher.h"
#include "server/CommandTable.h"
#include "server/GameApi.h"
#include "server/GameRules.h"
#include "server/GameState.h"
#include "server/MasterData.h"

namespace {

constexpr const char* kKey = "0123456789abcdef";
constexpr int kRunsPerWorld = 2000;  // the accounts are thrown away this often, so memory stays bounded

struct World {
    loopback::MasterData master;
    std::unique_ptr<loopback::GameState> state;
    std::unique_ptr<loopback::GameApi> api;
    std::string session;
    int runs = 0;

    void reset() {
        api.reset();
        state = std::make_unique<loopback::GameState>(master);
        state->setFixedTime(1'600'000'000);
        session = state->locked([](loopback::GameState& s) {
            loopback::Account& account = *s.store.create();
            loopback::GameRules::initAccount(account, s.master);
            account.items[2] = 3;
            account.animals[1] = 1;
            return s.store.openSession(account.userId);
        });
        api = std::make_unique<loopback::GameApi>(*state, kKey);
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
    const auto& table = loopback::CommandTable::all();
    const size_t pick = size > 0 ? data[0] % (table.size() + 1) : table.size();
    const std::string command = pick < table.size() ? table[pick].name : "NoSuchCommand";
    const int framing = size > 1 ? data[1] % 3 : 0;
    const std::string rest(reinterpret_cast<const char*>(data) + std::min<size_t>(size, 2),
                           size - std::min<size_t>(size, 2));

    std::string body;
    switch (framing) {
        case 0:
            body = rest;
            break;
        case 1:
            BodyCipher::encrypt(kKey, rest, body);
            break;
        default:
            BodyCipher::encrypt(
                kKey,
                "{\"data\":" + rest + ",\"session_id\":\"" + w.session + "\",\"app_version\":\"1.2.2\"}",
                body);
            break;
    }
    loopback::ApiRequest request;
    request.path = "/tarvessa/api/" + command;
    request.command = command;
    request.body = body;
    const loopback::ApiReply reply = w.api->handle(request);
    // Every answer is a whole number of cipher blocks.
    if (reply.status == 200 && !reply.drop && reply.body.size() % BodyCipher::kBlockBytes != 0)
        __builtin_trap();
    w.api->journal().clear();
    return 0;
}
