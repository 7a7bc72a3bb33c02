#pragma once
// Everything one command handler works with: the request's fields, the account it acts for, the store,
// the master data, the server's switches, the server clock and the reply's "result" object. Made by the
// game API for one request and used under its state lock.
#include <rapidjson/document.h>

#include <cstdint>
#include <string>

#include "server/Account.h"
#include "server/AccountStore.h"
#include "server/GameOptions.h"
#include "server/Json.h"
#include "server/MasterData.h"
#include "server/RequestFields.h"

namespace loopback {

struct CommandContext {
    const RequestFields& data;
    Account* account;  // the session's account; the login commands set it to the account they log in
    const Account* subject = nullptr;  // whose world the reply parts show; the account when null
    AccountStore& store;
    const MasterData& master;
    const GameOptions& options;
    int64_t now;
    rapidjson::Document& result;  // the reply's "result" object
    std::string sessionId;        // the session the reply's "info" names

    json::Allocator& alloc() { return result.GetAllocator(); }
    void put(std::string_view key, json::Value value) { json::set(result, key, std::move(value), alloc()); }
    void put(std::string_view key, int value) { json::set(result, key, value, alloc()); }
    void put(std::string_view key, bool value) { json::set(result, key, value, alloc()); }
    void put(std::string_view key, const std::string& value) { json::set(result, key, value, alloc()); }
};

}  // namespace loopback
