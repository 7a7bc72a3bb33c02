#pragma once
// Test side of the game API's wire form: builds request envelopes, encrypts them with the shared codec,
// posts them over loopback HTTP and decodes the replies as the game does (whole blocks decrypted with the
// padding kept, then gunzipped). Also a fixture that runs a loopback server on the test master data.
// Header only; one client per test, used from the test's thread.
#include <gtest/gtest.h>
#include <httplib.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <chrono>
#include <string>
#include <thread>

#include "net/BodyCipher.h"
#include "net/GZipCodec.h"
#include "server/LoopbackServer.h"

namespace loopback::testing {

inline std::string testMasterAssets() {
    return std::string(TARVESSA_SOURCE_DIR) + "/tests/server/fixtures";
}
inline constexpr const char* kTestKey = "0123456789abcdef";

// Whether `holds` comes true within `ms` (the accounts file is rewritten off the requests' path, so what
// a rewrite leaves on disk shows a moment after the reply).
template <typename F>
bool eventually(F holds, int ms = 10000) {
    for (int waited = 0; !holds(); waited += 5) {
        if (waited >= ms) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

struct WireReply {
    bool transportOk = false;  // an HTTP response came back
    int status = 0;
    std::string body;  // raw bytes
    std::string text;  // decoded JSON text ("" when it did not decode)
    rapidjson::Document envelope;
    int resultCode = -1;
    int apiCode = -1;

    bool ok() const { return transportOk && status == 200 && resultCode == 0; }
    const rapidjson::Value& result() const {
        static const rapidjson::Value kEmpty(rapidjson::kObjectType);
        const auto found = envelope.IsObject() ? envelope.FindMember("result") : envelope.MemberEnd();
        return envelope.IsObject() && found != envelope.MemberEnd() ? found->value : kEmpty;
    }
    const rapidjson::Value* member(const char* key) const {
        const rapidjson::Value& r = result();
        if (!r.IsObject()) return nullptr;
        const auto found = r.FindMember(key);
        return found == r.MemberEnd() ? nullptr : &found->value;
    }
    // An integer member of an object member of the result ("user_info", "stamina").
    int intAt(const char* object, const char* key) const {
        const rapidjson::Value* o = member(object);
        if (o == nullptr || !o->IsObject() || !o->HasMember(key) || !(*o)[key].IsInt()) return INT32_MIN;
        return (*o)[key].GetInt();
    }
};

inline std::string decodeReply(const std::string& key, const std::string& body) {
    std::string decrypted;
    BodyCipher::decryptKeepPadding(key, body, decrypted);
    std::string text;
    GZipCodec::Uncompress(decrypted, text);
    return text;
}

class WireClient {
public:
    WireClient(int port, std::string key) : http_("127.0.0.1", port), key_(std::move(key)) {
        http_.set_read_timeout(10, 0);
        http_.set_keep_alive(false);
    }

    std::string session;  // sent with every call() once set

    // The request envelope: "data" when given, "session_id" when asked for, "app_version" always.
    static std::string envelope(const std::string& dataJson, const std::string* sessionId) {
        std::string out = "{";
        if (!dataJson.empty()) out += "\"data\":" + dataJson + ",";
        if (sessionId != nullptr) out += "\"session_id\":\"" + *sessionId + "\",";
        return out + "\"app_version\":\"1.2.2\"}";
    }

    WireReply postRaw(const std::string& command, const std::string& body, bool review = false,
                      const std::string& userAgent = "Tarvessa-mobile/1.2.2 (Android)") {
        httplib::Headers headers = {{"User-Agent", userAgent}};
        const std::string path = std::string(review ? "/apple_tarvessa/api/" : "/tarvessa/api/") + command;
        auto response = http_.Post(path.c_str(), headers, body, "application/octet-stream");
        WireReply reply;
        if (!response) return reply;
        reply.transportOk = true;
        reply.status = response->status;
        reply.body = response->body;
        reply.text = decodeReply(key_, reply.body);
        reply.envelope.Parse(reply.text.c_str());
        if (reply.envelope.IsObject()) {
            if (reply.envelope.HasMember("result_code") && reply.envelope["result_code"].IsInt())
                reply.resultCode = reply.envelope["result_code"].GetInt();
            if (reply.envelope.HasMember("api_code") && reply.envelope["api_code"].IsInt())
                reply.apiCode = reply.envelope["api_code"].GetInt();
        }
        return reply;
    }

    WireReply postJson(const std::string& command, const std::string& json, bool review = false) {
        std::string body;
        BodyCipher::encrypt(key_, json, body);
        return postRaw(command, body, review);
    }

    // A command with the client's session.
    WireReply call(const std::string& command, const std::string& dataJson = "") {
        return postJson(command, envelope(dataJson, &session));
    }
    // A command sent without a session (the review check, logins, account creation).
    WireReply callWithoutSession(const std::string& command, const std::string& dataJson = "") {
        return postJson(command, envelope(dataJson, nullptr));
    }

    // Creates an account for the token and keeps its session.
    WireReply createAccount(const std::string& token, const std::string& name = "zu") {
        WireReply reply = callWithoutSession(
            "CreateUser", R"({"user_name":")" + name +
                              R"(","giant_name":"ピク","user_gender":0,"system_info":{"token":")" + token +
                              R"("}})");
        takeSession(reply);
        return reply;
    }
    WireReply login(const std::string& token) {
        WireReply reply = callWithoutSession("Login", R"({"system_info":{"token":")" + token + R"("}})");
        takeSession(reply);
        return reply;
    }

    httplib::Client& http() { return http_; }

private:
    void takeSession(const WireReply& reply) {
        const rapidjson::Value* info = reply.member("info");
        if (info != nullptr && info->IsObject() && info->HasMember("session_id") &&
            (*info)["session_id"].IsString())
            session = (*info)["session_id"].GetString();
    }

    httplib::Client http_;
    std::string key_;
};

// A running loopback server on the test master data with a test key, and a client for it.
class ServerTest : public ::testing::Test {
protected:
    static LoopbackServerOptions testOptions() {
        LoopbackServerOptions options;
        options.key = kTestKey;
        options.assetsDir = testMasterAssets();
        return options;
    }

    void SetUp() override { startServer(testOptions()); }

    void startServer(LoopbackServerOptions options) {
        server_ = std::make_unique<LoopbackServer>(std::move(options));
        std::string error;
        ASSERT_TRUE(server_->start(&error)) << error;
        ASSERT_TRUE(server_->warnings().empty()) << server_->warnings().front();
        client_ = std::make_unique<WireClient>(server_->port(), kTestKey);
    }

    LoopbackServer& server() { return *server_; }
    WireClient& client() { return *client_; }

    std::unique_ptr<LoopbackServer> server_;
    std::unique_ptr<WireClient> client_;
};

}  // namespace loopback::testing
