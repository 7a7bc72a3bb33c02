#pragma once
// What the application-frame tests stand on: the fixture package as the package root, a fresh writable
// folder, silent audio with an empty journal, fakes for every platform piece, the sessions' hooks at
// their defaults, and a headless driver made on demand (one per test).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Util/Kob_SoundManager.h"
#include "Util/SceneManager.h"
#include "anime/AnimeManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/Scene.h"
#include "engine/system/Application.h"
#include "engine/system/FileUtils.h"
#include "engine/system/HttpClient.h"
#include "engine/system/UrlOpener.h"
#include "engine/system/UserDefault.h"
#include "engine/system/support/TemporaryFolder.h"
#include "engine/testing/Driver.h"
#include "net/GameServerSettings.h"
#include "net/ServerApiCalls.h"
#include "net/ServerCommunication.h"
#include "platform/fake/FakePlatform.h"
#include "startup/platform/SessionHooks.h"
#include "support/DriverFailures.h"
#include "support/GameTeardown.h"

namespace frametest {

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::UserDefault::destroyInstance();
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->resetForTesting();
        files->setPackageRoot(TARVESSA_ASSETS_DIR);
        files->setWritablePath(folder_.path());
        engine::AudioEngine::getInstance()->reset();
        // No scene base resets the play counts each frame here.
        Kob_SoundManager::ResetSoundEffectsNum();
        Kob_SoundManager::BlockSoundFlag = false;
        engine::UrlOpener::getInstance()->clear();
        SessionHooks::getInstance().reset();
        AnimeManager::getInstance()->resetForTesting();
    }

    void TearDown() override {
        driver_.reset();
        SessionHooks::getInstance().reset();
        AnimeManager::getInstance()->resetForTesting();
        engine::UserDefault::destroyInstance();
        engine::FileUtils::getInstance()->resetForTesting();
    }

    // For a test that launches the game: its scenes' requests go to a loopback port where nothing listens,
    // so each ends at once as a failed exchange (with no host the address would name one to look up).
    static void useClosedGameServer() { GameServerSettings::getInstance().setGameServerHost("127.0.0.1:9"); }

    // Ends what a launched game leaves running, before the driver goes: the requests its scenes sent end
    // and the game's client and transport go, and the scenes the scene manager holds are freed while the
    // engine they were made in still runs. Left alone, the transport's threads were still at work when the
    // engine was reset and the process ended, and the held scenes were freed inside the next test's engine.
    void endGame() {
        if (driver_) {
            driver_->runUntil(
                [] {
                    return ServerCommunication::getInstance()->getDownLoadQueNum() == 0 &&
                           engine::HttpClient::exchangesOut() == 0;
                },
                100000, std::chrono::seconds(20));
        }
        testsupport::releaseGame();
        driver_.reset();
    }

    engine::testing::Driver& driver(const engine::testing::Driver::Options& options = {}) {
        if (!driver_) driver_ = std::make_unique<engine::testing::Driver>(options);
        return *driver_;
    }

    const std::vector<engine::AudioEngine::Call>& audioCalls() const {
        return engine::AudioEngine::getInstance()->getJournal();
    }

    // Log lines since the driver started that contain `part`.
    int logCount(const std::string& part) const {
        if (!driver_) return 0;
        int n = 0;
        for (const auto& line : driver_->getLogLines()) n += line.find(part) != std::string::npos ? 1 : 0;
        return n;
    }
    // Position of the first log line equal to `line`, or -1.
    int logIndex(const std::string& line) const {
        if (!driver_) return -1;
        const auto lines = driver_->getLogLines();
        auto it = std::find(lines.begin(), lines.end(), line);
        return it == lines.end() ? -1 : static_cast<int>(it - lines.begin());
    }

    platform::FakePlatform fakes_;
    testsupport::TemporaryFolder folder_;
    std::unique_ptr<engine::testing::Driver> driver_;
};

}  // namespace frametest
