#pragma once
// What the start-up tests stand on: the fixture package as the package root, a fresh writable folder,
// fakes for every platform piece, and the loopback game server with its account service serving the
// fixture's master data (or a copy the test may change), the game pointed at it. Launch runs the real
// application from its start callback; relaunch starts it again on the same device (stored settings and
// cache kept), as a player opening the app a second time.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Util/GameApplication.h"
#include "Util/JsonConverter.h"
#include "Util/Kob_SoundManager.h"
#include "Util/SceneManager.h"
#include "anime/AnimeManager.h"
#include "data/MasterDataManager.h"
#include "data/PlayerManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/scene/Scene.h"
#include "engine/system/FileUtils.h"
#include "engine/system/UrlOpener.h"
#include "engine/system/UserDefault.h"
#include "engine/system/support/TemporaryFolder.h"
#include "engine/testing/Driver.h"
#include "net/GameServerSettings.h"
#include "net/ServerApiCalls.h"
#include "net/ServerCommunication.h"
#include "platform/fake/FakePlatform.h"
#include "server/LoopbackServer.h"
#include "startup/TitleScene.h"
#include "startup/platform/PlatformSettings.h"
#include "startup/platform/ServerSession.h"
#include "startup/platform/SessionHooks.h"
#include "support/GameTeardown.h"
#include "ui/BaseUI.h"
#include "ui/DialogLayer.h"
#include "ui/UI_Part.h"

namespace startuptest {

constexpr const char* kKey = "k3y0f16charsABCD";

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogQuiet(true);
        engine::UserDefault::destroyInstance();
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->resetForTesting();
        files->setPackageRoot(TARVESSA_ASSETS_DIR);
        files->setWritablePath(device_.path());
        engine::AudioEngine::getInstance()->reset();
        Kob_SoundManager::ResetSoundEffectsNum();
        Kob_SoundManager::BlockSoundFlag = false;
        engine::UrlOpener::getInstance()->clear();
        SessionHooks::getInstance().reset();
        AnimeManager::getInstance()->resetForTesting();
        engine::Random::seedForTests(7);
        resetAccountService();
    }

    // The account-service client is a singleton of the whole run: no test sees another's answers.
    static void resetAccountService() {
        ServerSession* service = ServerSession::getInstance();
        service->tokenUpdated = service->tokenUpdateDone = service->stbLinked = false;
        service->linkCheckCallback.clear();
    }

    void TearDown() override {
        shutDown();
        server_.reset();
        resetAccountService();
        SessionHooks::getInstance().reset();
        AnimeManager::getInstance()->resetForTesting();
        engine::UserDefault::destroyInstance();
        engine::FileUtils::getInstance()->resetForTesting();
    }

    // The loopback servers over a master-data folder (the fixture's by default), keeping their accounts
    // in the test's accounts file, so a restarted server knows the same players.
    void startServer(const std::string& assetsDir = TARVESSA_ASSETS_DIR) {
        server_.reset();
        loopback::LoopbackServerOptions options;
        options.key = kKey;
        options.assetsDir = assetsDir;
        options.accountsFile = (std::filesystem::path(serverState_.path()) / "accounts.json").string();
        server_ = std::make_unique<loopback::LoopbackServer>(options);
        std::string error;
        ASSERT_TRUE(server_->start(&error)) << error;
        ASSERT_TRUE(server_->warnings().empty()) << server_->warnings().front();
        GameServerSettings::getInstance().setGameServerKey(kKey);
        GameServerSettings::getInstance().setGameServerHost(server_->host());
        PlatformSettings::getInstance().accountServiceUrl = server_->accountServiceUrl();
    }

    // A copy of the fixture's master data the test may change before (re)starting the server on it.
    std::string copyMasterData() {
        const std::filesystem::path target = std::filesystem::path(serverState_.path()) / "assets";
        std::filesystem::create_directories(target);
        std::filesystem::copy(
            std::filesystem::path(TARVESSA_ASSETS_DIR) / "master", target / "master",
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        return target.string();
    }

    // Starts the application from its launch callback; one frame runs the splash scene.
    void launch() {
        engine::testing::Driver::Options options;
        options.frameSize = {750.0f, 1334.0f};
        driver_ = std::make_unique<engine::testing::Driver>(options);
        ASSERT_NE(driver_->launch<GameApplication>(), nullptr);
        driver_->step();
    }

    // The application ends (its scenes and its server client go) and starts again on the same device.
    void relaunch() {
        shutDown();
        engine::UserDefault::destroyInstance();
        server_->clearRequests();
        launch();
    }

    void shutDown() {
        if (!driver_) return;
        waitUntil([] { return ServerCommunication::getInstance()->getDownLoadQueNum() == 0; });
        // A cache thread still at work finishes before the next start reads the tables.
        MasterDataManager::getInstance()->init();
        testsupport::releaseGame();
        driver_.reset();
    }

    engine::testing::Driver& driver() { return *driver_; }

    // Steps (with the network's and the cache threads' completions) until the condition holds; at most
    // thirty seconds.
    bool waitUntil(const std::function<bool()>& condition) {
        return driver_->runUntil(
            [&condition] {
                if (condition()) return true;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                return false;
            },
            1'000'000, std::chrono::seconds(30));
    }
    // Until that scene is the current one and has run a frame.
    bool waitForScene(int id) {
        if (!waitUntil([id] { return currentId() == id; })) return false;
        driver_->step(2);
        return currentId() == id;
    }

    static int currentId() { return SceneManager::getInstance()->currentSceneId; }
    static MultiResolutionLayer* current() {
        SceneManager* scenes = SceneManager::getInstance();
        return scenes->getScene(scenes->currentSceneId);
    }
    static TitleScene* title() { return currentId() == 2 ? dynamic_cast<TitleScene*>(current()) : nullptr; }
    static int step() { return title() ? title()->getStartUpStep() : -1; }

    // A finger on an empty part of the screen.
    void tapScreen() { driver_->tap(engine::Vec2(375.0f, 300.0f)); }
    void tapButton(const BaseUI* ui, int i = 0) {
        ASSERT_NE(ui, nullptr);
        engine::Node* button = ui->getWidget(PartButton, i);
        ASSERT_NE(button, nullptr);
        driver_->tapNode(button);
    }
    // Button i of a dialog, once its window has opened.
    void tapDialogButton(const DialogLayer* dialog, size_t i) {
        ASSERT_NE(dialog, nullptr);
        driver_->step(30);
        ASSERT_LT(i, dialog->getButtons().size());
        tapButton(dialog->getButtons()[i]);
    }
    // The alert the error watch shows on the current scene, if any.
    static DialogLayer* alertOnScreen() {
        MultiResolutionLayer* layer = current();
        if (!layer) return nullptr;
        for (engine::Node* child : layer->getChildren()) {
            if (auto* dialog = dynamic_cast<DialogLayer*>(child)) return dialog;
        }
        return nullptr;
    }

    // From the splash to the title: one second of logo, then the opening plays to its end.
    void reachTitle() {
        ASSERT_TRUE(waitForScene(3));
        ASSERT_TRUE(waitForScene(2));
    }

    // The first start on a device: the account SDK login, the terms accepted, the account created, the
    // whole master data downloaded; ends where the tutorial step sends the new player.
    void firstStart() {
        launch();
        reachTitle();
        tapScreen();
        ASSERT_TRUE(waitUntil([] { return step() == TitleScene::kTerms || step() == TitleScene::kFailed; }));
        ASSERT_EQ(step(), TitleScene::kTerms);
        tapDialogButton(title()->getTermsDialog(), 2);
        ASSERT_TRUE(waitForScene(4)) << "at scene " << currentId() << ", step " << step();
    }

    std::vector<std::string> commands() const {
        std::vector<std::string> names;
        for (const auto& request : server_->requests()) names.push_back(request.command);
        return names;
    }
    int count(const std::string& command) const {
        int n = 0;
        for (const std::string& name : commands()) n += name == command ? 1 : 0;
        return n;
    }
    // The "data" member of the first request of that command.
    engine::VariantMap dataOf(const std::string& command) const {
        for (const auto& request : server_->requests()) {
            if (request.command != command) continue;
            const engine::VariantMap body =
                JsonConverter::getInstance()->convertToValueMap(request.json.c_str());
            return engine::valueOf(body, "data").getType() == engine::Variant::Type::MAP
                       ? engine::valueOf(body, "data").asVariantMap()
                       : engine::VariantMap{};
        }
        return {};
    }
    template <typename F>
    void account(F&& f) {
        server_->withAccounts([&](loopback::AccountStore& store) {
            for (loopback::Account* a : store.accounts()) f(*a);
            return 0;
        });
    }
    void fault(const std::string& text) {
        std::string error;
        const auto parsed = loopback::parseFault(text, error);
        ASSERT_TRUE(parsed) << error;
        server_->setFault(parsed->command, parsed->fault);
    }
    static std::string stored(const std::string& key) {
        return engine::UserDefault::getInstance()->getStringForKey(key);
    }
    bool logged(const std::string& line) const { return driver_->hasLogLine(line); }

    testsupport::TemporaryFolder device_;
    testsupport::TemporaryFolder serverState_;
    platform::FakePlatform fakes_;
    std::unique_ptr<loopback::LoopbackServer> server_;
    std::unique_ptr<engine::testing::Driver> driver_;
};

}  // namespace startuptest
