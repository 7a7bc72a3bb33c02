#pragma once
// The loopback game server in the test's own process on 127.0.0.1, with the game client's settings
// (host, body key, application version) pointed at it: the one server fixture of every test that talks
// to it. Start it in SetUp after the client's own set-up; it stops when it goes (TearDown, after the
// client's requests have ended).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/system/HttpClient.h"
#include "engine/system/UserDefault.h"
#include "net/GameServerSettings.h"
#include "net/ServerApiCalls.h"
#include "server/LoopbackServer.h"

namespace testsupport {

inline constexpr const char* kLoopbackKey = "k3y0f16charsABCD";
inline constexpr const char* kLoopbackAppVersion = "1.2.2";

class LoopbackGame {
public:
    // options.key defaults to kLoopbackKey and options.assetsDir to the fixture package.
    ::testing::AssertionResult start(loopback::LoopbackServerOptions options = {}) {
        if (options.key.empty()) options.key = kLoopbackKey;
        if (options.assetsDir.empty()) options.assetsDir = TARVESSA_ASSETS_DIR;
        server_ = std::make_unique<loopback::LoopbackServer>(options);
        std::string error;
        if (!server_->start(&error)) return ::testing::AssertionFailure() << "loopback server: " << error;
        GameServerSettings::getInstance().setGameServerKey(options.key);
        GameServerSettings::getInstance().setGameServerHost(server_->host());
        ServerApiCalls::getInstance()->appVersion = kLoopbackAppVersion;
        return ::testing::AssertionSuccess();
    }
    void stop() { server_.reset(); }
    ~LoopbackGame() {
        if (savedReadTimeout_ > 0) engine::HttpClient::getInstance()->setTimeoutForRead(savedReadTimeout_);
    }

    // One fault of the kind on the nth request of command (see loopback::FaultKind). A time-out or a late
    // reply also shortens the client's read time-out to one second until this fixture goes, so the client
    // gives up before the held answer comes.
    void faultOnce(const std::string& command, loopback::FaultKind kind, int nth = 1,
                   int resultCode = loopback::kNotPossible) {
        if (kind == loopback::FaultKind::Timeout || kind == loopback::FaultKind::LateReply) {
            engine::HttpClient* http = engine::HttpClient::getInstance();
            if (savedReadTimeout_ == 0) savedReadTimeout_ = http->getTimeoutForRead();
            http->setTimeoutForRead(1);
        }
        server_->setFault(command, loopback::faultOnce(kind, nth, resultCode));
    }

    loopback::LoopbackServer& server() { return *server_; }
    const loopback::LoopbackServer& server() const { return *server_; }
    loopback::LoopbackServer* operator->() { return server_.get(); }
    const loopback::LoopbackServer* operator->() const { return server_.get(); }

    // The command names the server received, in arrival order.
    std::vector<std::string> commands() const {
        std::vector<std::string> names;
        for (const auto& request : server_->requests()) names.push_back(request.command);
        return names;
    }

    // A new account made through the client with this token and logged in (its session id comes with
    // the reply); waitIdle steps frames until the client has its outcome. The reply is left unmerged.
    static ::testing::AssertionResult createAccount(const std::string& token,
                                                    const std::function<bool()>& waitIdle) {
        engine::UserDefault::getInstance()->setStringForKey("token", token);
        ServerApiCalls* api = ServerApiCalls::getInstance();
        if (!api->serverApi_CreateUser_token("ゆうしゃ", "巨人", 2006, 12, 0)) {
            return ::testing::AssertionFailure() << "CreateUser was not sent";
        }
        if (!waitIdle()) return ::testing::AssertionFailure() << "CreateUser had no outcome";
        if (!api->connectResultData.empty()) {
            return ::testing::AssertionFailure() << "CreateUser answered " << api->apiResultCode;
        }
        if (api->getSessionId().empty()) return ::testing::AssertionFailure() << "CreateUser gave no session";
        return ::testing::AssertionSuccess();
    }

private:
    std::unique_ptr<loopback::LoopbackServer> server_;
    int savedReadTimeout_ = 0;
};

}  // namespace testsupport
