#pragma once
// The game API's side of one exchange, apart from HTTP: takes the command name from the URL and the raw
// request body, applies a fault set for the command, decrypts and checks the envelope and the session,
// runs the command and returns the encrypted gzip reply. Never throws on hostile input. Owned by the
// loopback server; any HTTP worker thread may call handle() (the state has its own lock).
#include <rapidjson/document.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "server/Fault.h"
#include "server/FaultTable.h"
#include "server/GameState.h"
#include "server/RequestJournal.h"

namespace loopback {

struct ApiReply {
    int status = 200;
    std::string body;
    int delayMs = 0;      // wait before answering
    bool drop = false;    // close the connection instead of sending a body
    int resultCode = -1;  // the envelope's result code (-1 when none was sent)
};

struct ApiRequest {
    std::string path;
    std::string command;
    bool review = false;
    std::string contentType;
    std::string userAgent;
    std::string_view body;
};

class GameApi {
public:
    static constexpr size_t kMaxBodyBytes = 1u << 20;

    GameApi(GameState& state, std::string key) : state_(state), key_(std::move(key)) {}

    ApiReply handle(const ApiRequest& request) { return handle(request, admit(request)); }

    // The two halves of handle(): admit() reads the request and notes it in the journal (the HTTP layer
    // calls it in the order requests arrive, so the journal keeps that order); handle() answers it.
    struct Admitted {
        size_t sequence = 0;
        bool wellFormed = false;
        std::shared_ptr<rapidjson::Document> doc;
    };
    Admitted admit(const ApiRequest& request);
    ApiReply handle(const ApiRequest& request, const Admitted& admitted);

    FaultTable& faults() { return faults_; }
    RequestJournal& journal() { return journal_; }

    // The wire form of a reply text: gzip, then PKCS#7 and AES-128-ECB, or spoiled as a fault says.
    static std::string encodeReply(const std::string& key, const std::string& text, Fault::Body body);

private:
    ApiReply envelope(int resultCode, int apiCode, const rapidjson::Value* result, Fault::Body body);

    GameState& state_;
    std::string key_;
    FaultTable faults_;
    RequestJournal journal_;
};

}  // namespace loopback
