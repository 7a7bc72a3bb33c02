#pragma once
// What every client test stands on: a headless driver whose frames deliver the HTTP completions, a fresh
// writable folder for the stored settings, the game-server settings pointed at a loopback server, and a
// client and transport made anew for each test. Also the server side of the wire codec for scripts.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>

#include "Util/JsonConverter.h"
#include "engine/system/FileUtils.h"
#include "engine/system/UserDefault.h"
#include "engine/system/support/TemporaryFolder.h"
#include "engine/testing/Driver.h"
#include "net/BodyCipher.h"
#include "net/GZipCodec.h"
#include "net/GameServerSettings.h"
#include "net/ServerApiCalls.h"
#include "net/ServerCommunication.h"
#include "support/LoopbackGame.h"

namespace nettest {

inline constexpr const char* kKey = testsupport::kLoopbackKey;
inline constexpr const char* kAppVersion = testsupport::kLoopbackAppVersion;

// A reply body as the game server makes it: the text gzipped, padded with PKCS#7 and encrypted.
inline std::string encodeReply(const std::string& text, const std::string& key = kKey) {
    std::string gz;
    GZipCodec::Compress(text, gz, 9);
    std::string body;
    BodyCipher::encrypt(key, gz, body);
    return body;
}

// Padded gzip bytes encrypted as they are (for bodies that are not gzip, or a member cut short).
inline std::string encryptRaw(const std::string& bytes, const std::string& key = kKey) {
    std::string body;
    BodyCipher::encrypt(key, bytes, body);
    return body;
}

// A request body as the server reads it; empty when it does not decrypt with valid padding.
inline std::string decodeRequest(const std::string& body, const std::string& key = kKey) {
    std::string text;
    BodyCipher::decryptAndUnpad(key, body, text);
    return text;
}

inline engine::VariantMap parse(const std::string& json) {
    return JsonConverter::getInstance()->convertToValueMap(json.c_str());
}

// A value as text with map members in key order, so two maps compare (and print) alike whatever their
// iteration order.
inline std::string canonical(const engine::Variant& value) {
    using Type = engine::Variant::Type;
    std::string out;
    switch (value.getType()) {
        case Type::STRING:
            return "\"" + value.asString() + "\"";
        case Type::VECTOR:
            for (const engine::Variant& element : value.asVariantList()) out += canonical(element) + ",";
            if (!out.empty()) out.pop_back();
            return "[" + out + "]";
        case Type::MAP: {
            std::map<std::string, const engine::Variant*> sorted;
            for (const auto& [key, member] : value.asVariantMap()) sorted[key] = &member;
            for (const auto& [key, member] : sorted) out += "\"" + key + "\":" + canonical(*member) + ",";
            if (!out.empty()) out.pop_back();
            return "{" + out + "}";
        }
        default:
            return value.describe();
    }
}

class ClientFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::UserDefault::destroyInstance();
        engine::FileUtils::getInstance()->setWritablePath(folder_.path());
        GameServerSettings::getInstance().setGameServerKey(kKey);
        api()->appVersion = kAppVersion;
    }

    void TearDown() override {
        // Let every request in flight end before the transport goes, so no completion is left behind.
        waitUntil([] { return ServerCommunication::getInstance()->getDownLoadQueNum() == 0; });
        ServerApiCalls::destroyInstance();
        ServerCommunication::destroyInstance();
        engine::UserDefault::destroyInstance();
        engine::FileUtils::getInstance()->resetForTesting();
    }

    void pointAt(const std::string& host) { GameServerSettings::getInstance().setGameServerHost(host); }

    static ServerApiCalls* api() { return ServerApiCalls::getInstance(); }
    static ServerCommunication* transport() { return ServerCommunication::getInstance(); }

    // Steps frames (each delivers the completions that have arrived) until the condition holds, for at most
    // twenty seconds of real time.
    bool waitUntil(const std::function<bool()>& condition) {
        return driver_.runUntil(
            [&condition] {
                if (condition()) return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return false;
            },
            1'000'000, std::chrono::seconds(20));
    }
    // Until every command sent has had its outcome and the transport holds nothing.
    bool waitIdle() {
        return waitUntil([] { return !api()->isWorking() && transport()->getDownLoadQueNum() == 0; });
    }

    bool hasLogLine(const std::string& line) const { return driver_.hasLogLine(line); }
    size_t countLogLines(const std::string& line) const {
        size_t n = 0;
        for (const std::string& l : driver_.getLogLines()) n += l == line ? 1 : 0;
        return n;
    }

    engine::testing::Driver driver_;
    testsupport::TemporaryFolder folder_;
};

}  // namespace nettest
