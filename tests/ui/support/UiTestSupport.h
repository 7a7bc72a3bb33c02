#pragma once
// What the scene-base and popup tests stand on: the fixture package under assets/ with the animation
// catalogue, the layout store and the text tables loaded; popup_text, title, icon and item tables of the
// tests' own in the master data; a fresh player record; fakes for the platform; and a headless driver
// that launches the scene manager over scenes whose main layers the tests choose. Server tests add the
// loopback game server with a logged-in account (UiServerTest).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Util/Kob_SoundManager.h"
#include "Util/SceneManager.h"
#include "Util/StringManager.h"
#include "anime/AnimTestPackage.h"
#include "anime/AnimeManager.h"
#include "anime/AnimeSprite.h"
#include "data/AnimalManager.h"
#include "data/ItemManager.h"
#include "data/MasterDataManager.h"
#include "data/Player.h"
#include "data/PlayerManager.h"
#include "engine/anim/Player.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/director/Director.h"
#include "engine/scene/Scene.h"
#include "engine/system/Application.h"
#include "engine/system/FileUtils.h"
#include "engine/system/UrlOpener.h"
#include "engine/system/UserDefault.h"
#include "engine/system/support/TemporaryFolder.h"
#include "engine/testing/Driver.h"
#include "engine/ui/Widget.h"
#include "net/GameServerSettings.h"
#include "net/ServerApiCalls.h"
#include "net/ServerCommunication.h"
#include "platform/fake/FakePlatform.h"
#include "server/LoopbackServer.h"
#include "startup/platform/SessionHooks.h"
#include "support/DriverFailures.h"
#include "support/GameTeardown.h"
#include "support/LoopbackGame.h"
#include "ui/BaseUI.h"
#include "ui/MultiResolutionLayer.h"
#include "ui/UiManager.h"
#include "ui/WorldSceneLayer.h"

namespace uitest {

using Strings = std::vector<std::string>;
using engine::Vec2;

// --- Main layers the tests put behind scene ids ---------------------------------------------------------

class ProbeScene : public MultiResolutionLayer {
public:
    void refreshScene() override { ++refreshes; }
    int refreshes = 0;
};

// A world scene; the tab and flag come from the test before the scene is made.
class WorldProbe : public WorldSceneLayer {
public:
    static inline int nextTab = 0;
    static inline bool nextFlag = false;
    bool init() override { return WorldSceneLayer::init(nextTab, nextFlag); }
    void refreshScene() override { ++refreshes; }
    int refreshes = 0;
};

class SceneApp : public engine::Application {
public:
    bool applicationDidFinishLaunching() override {
        SceneManager::getInstance()->init();
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

// --- Test tables ------------------------------------------------------------------------------------------

inline engine::VariantList textList(const Strings& texts) {
    engine::VariantList list;
    for (const std::string& text : texts) list.emplace_back(text);
    return list;
}

inline engine::VariantList intList(const std::vector<int>& values) {
    engine::VariantList list;
    for (int value : values) list.emplace_back(value);
    return list;
}

struct PopupTextRow {
    int row;
    Strings titles;
    Strings texts;
    Strings buttons;
    std::vector<int> cells;
};

// The popup_text rows the framework reads, worded so each text tells where it came from.
inline const std::vector<PopupTextRow>& popupTextRows() {
    static const std::vector<PopupTextRow> rows = {
        {17, {"購入", "所持"}, {"を購入", "合計"}, {"とじる", "購入する"}, {2, 1}},
        {18, {"購入確認"}, {"個を購入しますか？"}, {"いいえ", "はい"}, {2, 1}},
        {19, {"購入完了"}, {"購入しました", "またどうぞ"}, {"OK"}, {1}},
        {20,
         {"スタミナ回復"},
         {"ダイヤ", "個で回復", "アイテムでも回復"},
         {"とじる", "アイテム", "ダイヤ"},
         {2, 0, 1}},
        {23, {"売却", "所持"}, {"を売却", "合計"}, {"とじる", "売却する"}, {2, 1}},
        {24, {"売却確認"}, {"個を売却しますか？"}, {"いいえ", "はい"}, {2, 1}},
        {25, {"売却完了"}, {"売却しました", "ありがとう"}, {"OK"}, {1}},
        {26, {"リリース", "所持"}, {"を", "に", "リリースします"}, {"とじる", "リリース"}, {2, 1}},
        {37, {"リリース完了"}, {"をリリースしました", "さようなら"}, {"OK"}, {1}},
        {39, {"リリース確認"}, {"匹をリリースしますか？", "もどせません"}, {"いいえ", "はい"}, {2, 1}},
        {40, {"マナ回復"}, {"ダイヤ", "個で回復"}, {"とじる", "アイテム", "ダイヤ"}, {2, 0, 1}},
        {56, {"ダイヤ不足"}, {"ダイヤがXXX個必要です", "ショップへ"}, {"やめる", "ショップ"}, {2, 1}},
        {57, {"ダイヤ使用"}, {"ダイヤをXXX個使います", "よろしいですか"}, {"やめる", "つかう"}, {2, 1}},
        {58, {"マナダイヤ不足"}, {"ダイヤがXXX個必要です", "ショップへ"}, {"やめる", "ショップ"}, {2, 1}},
        {59, {"マナダイヤ使用"}, {"ダイヤをXXX個使います", "よろしいですか"}, {"やめる", "つかう"}, {2, 1}},
        {60, {"回復"}, {"ZZZを使いました", "スタミナ満タン"}, {"OK"}, {1}},
        {61, {"回復"}, {"ダイヤZZZ個を使いました", "スタミナ満タン"}, {"OK"}, {1}},
        {64, {"マナ回復"}, {"ZZZを使いました", "マナ満タン"}, {"OK"}, {1}},
        {65, {"マナ回復"}, {"ダイヤZZZ個を使いました", "マナ満タン"}, {"OK"}, {1}},
    };
    return rows;
}

inline engine::VariantList popupTextTable(const std::vector<PopupTextRow>& rows) {
    engine::VariantList table(70, engine::Variant(engine::VariantMap{}));
    for (const PopupTextRow& r : rows) {
        table[r.row] = engine::VariantMap{{"title", textList(r.titles)},
                                          {"text", textList(r.texts)},
                                          {"button", textList(r.buttons)},
                                          {"button_cell", intList(r.cells)}};
    }
    return table;
}

// Item ids of the client's item table.
constexpr int kStaminaDrink = 12, kContinueFruit = 13, kManaDrink = 14, kStaminaTea = 15, kShopItem = 2;
constexpr int kUnbuyableItem = 3, kDearItem = 5;
constexpr int kRabbit = 2;

inline engine::VariantMap itemRow(int id, int type, int category, int buyFlag, int price, int sell,
                                  const std::string& name) {
    return engine::VariantMap{{"id", id},
                              {"category_id", category},
                              {"icon_id", id},
                              {"type", type},
                              {"buy_flag", buyFlag},
                              {"price", price},
                              {"sell_flag", 0},
                              {"sell", sell},
                              {"unlock_flag", 1},
                              {"name", name}};
}

// The client reads buy_flag 0 as "may be bought".
inline engine::VariantList clientItemTable() {
    return {
        itemRow(kShopItem, 7, 2, 0, 200, 80, "ゴールドアップ"),
        itemRow(kUnbuyableItem, 7, 3, 1, 150, 75, "マナアップ"),
        itemRow(kDearItem, 7, 5, 0, 1'000'000'000, 0, "おうごん"),
        itemRow(kStaminaDrink, 15, 1, 0, 500, 0, "スタミナドリンク"),
        itemRow(kContinueFruit, 15, 2, 0, 800, 0, "コンティニューの実"),
        itemRow(kManaDrink, 15, 3, 0, 500, 0, "マナドリンク"),
        itemRow(kStaminaTea, 15, 1, 0, 300, 0, "スタミナティー"),
    };
}

// Icon rows: row n shows "icon_n.png".
inline engine::VariantList iconTable() {
    engine::VariantList table;
    for (int n = 0; n < 20; ++n) {
        table.emplace_back(engine::VariantMap{{"activate", "icon_" + std::to_string(n) + ".png"},
                                              {"deactivate", "icon_off_" + std::to_string(n) + ".png"}});
    }
    return table;
}

inline engine::VariantList animalTable() {
    engine::VariantList table;
    for (const char* name : {"", "ねこ", "うさぎ", "くま"})
        table.emplace_back(engine::VariantMap{{"name", name}});
    return table;
}

inline engine::VariantList titleTable() {
    return {
        engine::VariantMap{{"title", "ショップ"}, {"info", "アイテムを買おう"}},
        engine::VariantMap{{"title", "メニュー"}, {"info", "いろいろな設定"}},
        engine::VariantMap{{"title", "フレンド"}, {"info", "なかまをさがそう"}},
    };
}

// --- The fixture ------------------------------------------------------------------------------------------

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogQuiet(true);
        engine::UserDefault::destroyInstance();
        engine::FileUtils::getInstance()->setWritablePath(folder_.path());
        engine::UrlOpener::getInstance()->clear();
        SessionHooks::getInstance().reset();
        engine::Random::seedForTests(7);
        AnimeManager::getInstance()->init();
        UiManager::getInstance()->init();
        StringManager::getInstance()->init();
        StringManager::getInstance()->setMasterTables(popupTextTable(popupTextRows()), {}, {});
        MasterDataManager* master = MasterDataManager::getInstance();
        master->init();
        master->setMasterData(WorldSceneLayer::kTitleTable, titleTable());
        master->setMasterData(ItemManager::kIconTable, iconTable());
        master->setMasterData(ItemManager::kItemTable, clientItemTable());
        master->setMasterData(AnimalManager::kAnimalTable, animalTable());
        ItemManager::getInstance()->init();
        AnimalManager::getInstance()->init();
        PlayerManager::getInstance()->init();
        setInfo({{"tutorial_step", 20},
                 {"level", 7},
                 {"stamina", 30},
                 {"max_stamina", 50},
                 {"mana", 40},
                 {"max_mana", 100},
                 {"free_stone", 3},
                 {"payment_stone", 2},
                 {"coin", 1234567},
                 {"name", "ゆうしゃ"},
                 {"experience", 0}});
        SceneManager::getInstance()->setSceneCreator([this](int id) -> engine::Scene* {
            engine::Scene* scene = engine::Scene::create();
            auto factory = layers_.find(id);
            engine::Layer* layer =
                factory != layers_.end() ? factory->second() : engine::createAutoreleased<ProbeScene>();
            if (layer) scene->addChild(layer);
            ++created_[id];
            return scene;
        });
    }

    void TearDown() override {
        if (driver_) {
            // Let every request in flight end before the transport goes.
            waitUntil([] { return ServerCommunication::getInstance()->getDownLoadQueNum() == 0; });
        }
        testsupport::releaseGame();
        driver_.reset();
        SceneManager::getInstance()->setSceneCreator(nullptr);
        SessionHooks::getInstance().reset();
        engine::UserDefault::destroyInstance();
    }

    // Launches the scene manager (the splash id 1 first) on a view of that frame size; steps one frame.
    engine::testing::Driver& launch(engine::Size frame = {750.0f, 1334.0f}) {
        engine::testing::Driver::Options options;
        options.frameSize = frame;
        options.designSize = {750.0f, 1334.0f};
        driver_ = std::make_unique<engine::testing::Driver>(options);
        EXPECT_NE(driver_->launch<SceneApp>(), nullptr);
        driver_->step();
        return *driver_;
    }
    engine::testing::Driver& driver() { return *driver_; }

    template <typename T>
    void putLayer(int id) {
        layers_[id] = [] { return engine::createAutoreleased<T>(); };
    }

    // Changes scene and steps two frames, so the new scene runs.
    void changeScene(int id, int mode) {
        SceneManager::getInstance()->changeScene(id, mode);
        driver_->step(2);
    }
    static int currentId() { return SceneManager::getInstance()->currentSceneId; }
    static MultiResolutionLayer* current() {
        SceneManager* scenes = SceneManager::getInstance();
        return scenes->getScene(scenes->currentSceneId);
    }
    template <typename T>
    static T* currentAs() {
        return dynamic_cast<T*>(current());
    }
    // A world scene behind scene id `id` (shop, 19, by default), shown with that tab and flag.
    WorldProbe* showWorld(int tab = 3, bool flag = false, int id = 19) {
        WorldProbe::nextTab = tab;
        WorldProbe::nextFlag = flag;
        putLayer<WorldProbe>(id);
        changeScene(id, 0);
        return currentAs<WorldProbe>();
    }

    static void setInfo(const engine::VariantMap& values) {
        for (const auto& [key, value] : values) info()[key] = value;
    }
    static engine::VariantMap& info() { return PlayerManager::getInstance()->player->playerParam.user_info; }
    static void giveItem(int id, int count) { PlayerManager::getInstance()->addGameItem(id, count); }
    static int heldCount(int id) { return ItemManager::getInstance()->getPlayerItemParam(id).count; }

    // --- Touches on widgets -------------------------------------------------------------------------
    static engine::Node* widget(const BaseUI* ui, int kind, int i) {
        return ui ? ui->getWidget(kind, i) : nullptr;
    }
    static engine::Node* button(const BaseUI* ui, int i = 0) { return widget(ui, PartButton, i); }
    static Vec2 centre(const engine::Node* node) {
        const engine::Rect box = node->getBoundingBox();
        return node->getParent()->convertToWorldSpace(Vec2(box.getMidX(), box.getMidY()));
    }
    // As a finger: a node no finger could reach fails the test at the caller's line.
    void tap(const engine::Node* node, engine::testing::CallSite where = {}) {
        ASSERT_NE(node, nullptr);
        driver_->tapNode(node, 0, where);
    }
    void tapButton(const BaseUI* ui, int i = 0, engine::testing::CallSite where = {}) {
        tap(button(ui, i), where);
    }
    // A finger on the spot where a node lies that something else covers (or that is hidden): whatever lies
    // on top there takes the touch. Fails when a finger could reach the node after all.
    void tapCovered(const engine::Node* node, engine::testing::CallSite where = {}) {
        ASSERT_NE(node, nullptr);
        if (driver_->whyUnreachable(node).empty()) {
            ADD_FAILURE_AT(where.file, where.line)
                << "expected " << engine::testing::Driver::pathOf(node) << " to be out of a finger's reach";
        }
        driver_->tap(engine::testing::Driver::centreOf(node));
    }
    void tapCoveredButton(const BaseUI* ui, int i = 0, engine::testing::CallSite where = {}) {
        tapCovered(button(ui, i), where);
    }
    void press(const engine::Node* node, engine::testing::CallSite where = {}) {
        ASSERT_NE(node, nullptr);
        driver_->pressNode(node, 0, where);
    }
    // Presses, slides far off the node and lets go there: a cancel for widgets.
    void slideOff(const engine::Node* node, engine::testing::CallSite where = {}) {
        ASSERT_NE(node, nullptr);
        if (!driver_->pressNode(node, 0, where)) return;
        driver_->move(Vec2(5.0f, 5.0f));
        driver_->release(Vec2(5.0f, 5.0f));
    }

    // The cell a part of an animation row shows.
    static std::string cellOf(const BaseUI* ui, int row, const std::string& part) {
        AnimeSprite* sprite = ui ? ui->getAnimeSprite(row) : nullptr;
        return sprite && sprite->getPlayer() ? sprite->getPlayer()->getPartCell(part).cell : "(none)";
    }
    // The animation an animation row plays.
    static int animeOf(const BaseUI* ui, int row) {
        AnimeSprite* sprite = ui ? ui->getAnimeSprite(row) : nullptr;
        return sprite ? sprite->getAnimeIndex() : -1;
    }
    static std::string textOf(const BaseUI* ui, int kind, int i) {
        return engine::testing::Driver::textOf(widget(ui, kind, i));
    }
    // Shown itself (not asking about its ancestors); false for an empty slot.
    static bool shown(const engine::Node* node) { return node && node->isVisible(); }
    static bool shown(const BaseUI* ui, int kind, int i) { return shown(widget(ui, kind, i)); }

    // --- Sounds and log -------------------------------------------------------------------------------
    static int playCount(int effect) {
        int n = 0;
        const std::string path = Kob_SoundManager::getEffectPath(effect);
        for (const auto& call : engine::AudioEngine::getInstance()->getJournal()) {
            n += call.op == engine::AudioEngine::Op::PLAY_EFFECT && call.path == path ? 1 : 0;
        }
        return n;
    }
    // Effect ids in the order they were played.
    static std::vector<int> effectsPlayed() {
        std::vector<int> ids;
        for (const auto& call : engine::AudioEngine::getInstance()->getJournal()) {
            if (call.op != engine::AudioEngine::Op::PLAY_EFFECT) continue;
            for (int id = 0; id < Kob_SoundManager::kEffectCount; ++id) {
                if (Kob_SoundManager::getEffectPath(id) == call.path) {
                    ids.push_back(id);
                    break;
                }
            }
        }
        return ids;
    }
    static void clearSounds() { engine::AudioEngine::getInstance()->reset(); }
    int logCount(const std::string& line) const {
        int n = 0;
        for (const std::string& l : driver_->getLogLines()) n += l == line ? 1 : 0;
        return n;
    }

    // Steps (with the network's completions) until the condition holds; at most twenty seconds.
    bool waitUntil(const std::function<bool()>& condition) {
        return driver_->runUntil(
            [&condition] {
                if (condition()) return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return false;
            },
            1'000'000, std::chrono::seconds(20));
    }
    // Until every command sent has had its outcome.
    bool waitIdle() {
        return waitUntil([] {
            return !ServerApiCalls::getInstance()->isWorking() &&
                   ServerCommunication::getInstance()->getDownLoadQueNum() == 0;
        });
    }

    animtest::AssetsPackage package_;
    testsupport::TemporaryFolder folder_;
    platform::FakePlatform fakes_;
    std::unique_ptr<engine::testing::Driver> driver_;
    std::map<int, std::function<engine::Layer*()>> layers_;
    std::map<int, int> created_;
};

// With the loopback game server and an account logged in through the client, on a small item table of its
// own (buy_flag 0: on sale).
class UiServerTest : public UiTest {
protected:
    static constexpr const char* kKey = testsupport::kLoopbackKey;

    void SetUp() override {
        UiTest::SetUp();
        serverAssets_.write("master/item.json", R"([
 {"id": 2, "category_id": 2, "icon_id": 2, "type": 7, "buy_flag": 0, "price": 200, "sell_flag": 0, "sell": 80, "unlock_flag": 1, "name": "gold"},
 {"id": 12, "category_id": 1, "icon_id": 12, "type": 15, "buy_flag": 0, "price": 500, "sell_flag": 1, "sell": 0, "unlock_flag": 1, "name": "stamina"},
 {"id": 14, "category_id": 3, "icon_id": 14, "type": 15, "buy_flag": 0, "price": 500, "sell_flag": 1, "sell": 0, "unlock_flag": 1, "name": "mana"}
])");
        loopback::LoopbackServerOptions options;
        options.key = kKey;
        options.assetsDir = serverAssets_.path();
        ASSERT_TRUE(server_.start(options));
    }
    void TearDown() override {
        UiTest::TearDown();
        server_.stop();
    }

    // A new account logged in through the client; its session id comes with the reply.
    void createAccount() {
        ASSERT_TRUE(testsupport::LoopbackGame::createAccount("tok-ui", [this] { return waitIdle(); }));
        ServerApiCalls* api = ServerApiCalls::getInstance();
        api->getResultData();
        api->resetResultData();
        server_->clearRequests();
        driver_->clearLog();
    }
    // Runs f on the one account.
    template <typename F>
    void account(F&& f) {
        server_->withAccounts([&](loopback::AccountStore& store) {
            for (loopback::Account* a : store.accounts()) f(*a);
            return 0;
        });
    }
    std::vector<std::string> commands() const { return server_.commands(); }
    // A fault in the server's text form, or "COMMAND:late" (the command runs and is answered after the
    // client's read time-out) or "COMMAND:timeout" (held unrun past that time-out), once.
    void fault(const std::string& text) {
        const size_t colon = text.find(':');
        const std::string kind = colon == std::string::npos ? "" : text.substr(colon + 1);
        if (kind == "late" || kind == "timeout") {
            server_.faultOnce(text.substr(0, colon),
                              kind == "late" ? loopback::FaultKind::LateReply : loopback::FaultKind::Timeout);
            return;
        }
        std::string error;
        const auto parsed = loopback::parseFault(text, error);
        ASSERT_TRUE(parsed) << error;
        server_->setFault(parsed->command, parsed->fault);
    }

    testsupport::TemporaryFolder serverAssets_;
    testsupport::LoopbackGame server_;
};

}  // namespace uitest
