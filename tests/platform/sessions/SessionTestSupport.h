/*
 * The sessions are singletons that outlive a test, so SetUp puts their flags, settings and hooks
 * into a known state and TearDown undoes the global ones. Hooks and log capture write into vectors
 * of the running test, which is why they must be detached before it is destroyed. Tests read
 * hookCalls, log, the stored settings and the fakes' journal to see what a session did. A derived
 * fixture has to call this SetUp before its own changes, or they are overwritten.
 */
#pragma once
// Shared fixture of the session tests: fakes for every platform piece, stored settings in a fresh
// folder, the sessions' hooks recorded as lines, the log captured, and frame stepping that drains the
// main-thread queue (bounded in frames and real time while network replies are due).
#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/system/FileUtils.h"
#include "engine/system/UserDefault.h"
#include "platform/Platform.h"
#include "platform/fake/FakePlatform.h"
#include "startup/platform/PlatformSettings.h"
#include "startup/platform/ServerSession.h"
#include "startup/platform/SessionHooks.h"
#include "startup/platform/SessionQIRO.h"

class ServerSessionTestPeer {
public:
    static ServerSession::DebugMenuKey key() { return ServerSession::DebugMenuKey(); }
    // Also drops the link-check callback, which could otherwise refer to locals of a test that has
    // ended.
    static void reset(ServerSession& s) {
        s.tokenUpdated = s.tokenUpdateDone = s.stbLinked = false;
        s.snsType = 0;
        s.snsAccessToken.clear();
        s.snsAccessTokenSecret.clear();
        s.linkToken.clear();
        s.linkCheckCallback.clear();
    }
};

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test runs in parallel apart. The suite name is not part of the
        // path, so equally named tests in one process share a folder, and it is emptied before
        // use.
        folder_ = std::filesystem::temp_directory_path() /
                  ("tarvessa-platform-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        engine::FileUtils::getInstance()->resetForTesting();
        engine::FileUtils::getInstance()->setWritablePath(folder_.string() + "/writable");
        engine::FileUtils::getInstance()->setPackageRoot(folder_.string() + "/package");
        // Dropped after the writable path changes, so the next getInstance() builds a new store
        // instead of returning one with the previous test's values.
        engine::UserDefault::destroyInstance();

        // Captures this, so TearDown has to remove it while the fixture still exists.
        engine::setLogCapture([this](const std::string& line) { log.push_back(line); });
        engine::setLogQuiet(true);

        SessionHooks& hooks = SessionHooks::getInstance();
        hooks.reset();
        hooks.refreshCurrentScene = [this] { hookCalls.push_back("refreshScene"); };
        // Arguments are appended after spaces, so alert 5 is recorded as "showAlert 5"; hooked()
        // needs that exact text.
        hooks.showAlert = [this](int id) { hookCalls.push_back("showAlert " + std::to_string(id)); };
        hooks.changeScene = [this](int id, int mode) {
            hookCalls.push_back("changeScene " + std::to_string(id) + " " + std::to_string(mode));
        };
        hooks.pauseMusic = [this] { hookCalls.push_back("pauseMusic"); };
        hooks.resumeMusic = [this] { hookCalls.push_back("resumeMusic"); };

        PlatformSettings& settings = PlatformSettings::getInstance();
        // A loopback address, so requests from tests that start no stub stay on this machine.
        settings.accountServiceUrl = "http://127.0.0.1:9";
        settings.pushServiceUrl = "https://push.example.jp";
        settings.officialSiteUrl = "https://www.example.jp";
        settings.broadcastApplicationId = "AbCdEfGh12345678";
        settings.broadcastApplicationSecret = "SeNhIx1213576607GmPrHy4756287303";
        settings.broadcastPublisherName = "Tarvessa Games";

        SessionQIRO* qiro = SessionQIRO::getInstance();
        // Written directly because init() would add a host call to the journal before the test
        // begins.
        qiro->loggedIn = qiro->authCallbackDone = qiro->loginIdLinked = false;
        qiro->loginType = 0;
        ServerSessionTestPeer::reset(*ServerSession::getInstance());
    }

    void TearDown() override {
        // Let replies still on the wire land before the next test's state is set up.
        pumpUntil([] { return false; }, 3);
        // Tasks still queued may refer to objects of this test, so they are dropped and not run;
        // this has to follow the last pump, which can queue more.
        engine::MainThreadQueue::getInstance().discardAll();
        SessionHooks::getInstance().reset();
        engine::setLogCapture({});
        engine::setLogQuiet(false);
        engine::UserDefault::destroyInstance();
        engine::FileUtils::getInstance()->resetForTesting();
        std::filesystem::remove_all(folder_);
    }

    // One drain stands for one frame, with no real time passing. It suits the fakes' answers,
    // which count frames, but not network replies.
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine::MainThreadQueue::getInstance().drain();
    }

    // Steps frames until condition holds; a short real-time pause between frames lets network replies
    // arrive. False when it still does not hold after maxFrames frames.
    bool pumpUntil(const std::function<bool()>& condition, int maxFrames = 1000) {
        // The condition is tested before the drain, so one that already holds uses up no frame.
        // With the default of 1000 rounds and 5 ms each, a failing wait lasts at least 5 seconds.
        for (int i = 0; i < maxFrames; ++i) {
            if (condition()) return true;
            engine::MainThreadQueue::getInstance().drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Looks once more, since the last drain may have made the condition true.
        return condition();
    }

    // Compares the whole line, unlike logMentions(), which accepts a match anywhere in a line.
    bool hooked(const std::string& call) const {
        for (const auto& c : hookCalls) {
            if (c == call) return true;
        }
        return false;
    }

    bool logMentions(const std::string& text) const {
        for (const auto& line : log) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }

    std::string stored(const std::string& key) {
        return engine::UserDefault::getInstance()->getStringForKey(key);
    }
    void store(const std::string& key, const std::string& value) {
        engine::UserDefault::getInstance()->setStringForKey(key, value);
    }

    std::filesystem::path folder_;
    // Constructed with the fixture, so it is in place before SetUp runs and lasts until after
    // TearDown.
    platform::FakePlatform fakes;
    std::vector<std::string> hookCalls;
    std::vector<std::string> log;
};
