#pragma once
// What the dungeon entry tests stand on: the scene-base fixture with the loopback game server serving the
// fixture master data, the client's stage, title, icon, animal, magic, first-action and level tables from
// the same files, an item table of the tests' own (boosts of every group with readable effects, recovery
// items, guardian armours), a logged-in account, and a world scene to host the entry screens.
#include <fstream>
#include <iterator>
#include <optional>

#include "Util/JsonConverter.h"
#include "data/StageManager.h"
#include "dungeon/guardian/GuardianManager.h"
#include "dungeon/screens/DungeonSettingLayer.h"
#include "dungeon/screens/SupportSelectLayer.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/WidgetPicture.h"
#include "startup/TutorialManager.h"
#include "ui/support/UiTestSupport.h"

namespace entrytest {

using namespace uitest;

inline engine::VariantList fixtureTable(const std::string& name) {
    std::ifstream in(std::string(TARVESSA_ASSETS_DIR) + "/master/" + name + ".json", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return JsonConverter::getInstance()->convertToValueVector(text.c_str());
}

// Item ids of the tests' item table.
constexpr int kLifeBoost = 1, kGoldBoost = 2, kBigLifeBoost = 3, kExpBoost = 4, kMagicBoost = 5;
constexpr int kShieldBoost = 6, kLuckBoost = 7;
constexpr int kStaminaDrink = 12, kContinueFruit = 13, kManaDrink = 14, kStaminaTea = 15;
constexpr int kArmorOne = 41, kArmorTwo = 42;

inline engine::VariantMap entryItem(int id, int type, int category, int param1, int param2,
                                    const std::string& name) {
    return engine::VariantMap{{"id", id},
                              {"category_id", category},
                              {"icon_id", id},
                              {"type", type},
                              {"param1", param1},
                              {"param2", param2},
                              {"buy_flag", 0},
                              {"price", 100},
                              {"unlock_flag", 1},
                              {"name", name},
                              {"description1", name + "の説明1"},
                              {"description2", name + "の説明2"}};
}

inline engine::VariantList entryItemTable() {
    return {
        entryItem(kLifeBoost, 7, 1, 10, 0, "ライフアップ"),
        entryItem(kGoldBoost, 7, 2, 30, 1, "ゴールドアップ"),
        entryItem(kBigLifeBoost, 7, 3, 20, 0, "ライフアップ大"),
        entryItem(kExpBoost, 7, 4, 0, 1, "けいけんちアップ"),
        entryItem(kMagicBoost, 7, 5, 50, 3, "マナアップ"),
        entryItem(kShieldBoost, 7, 6, 10, 2, "ぼうぎょアップ"),
        entryItem(kLuckBoost, 7, 7, 5, 4, "ラッキー"),
        entryItem(kStaminaDrink, 15, 1, 0, 0, "スタミナドリンク"),
        entryItem(kContinueFruit, 15, 2, 0, 0, "コンティニューの実"),
        entryItem(kManaDrink, 15, 3, 0, 0, "マナドリンク"),
        entryItem(kStaminaTea, 15, 1, 0, 0, "スタミナティー"),
        entryItem(kArmorOne, 11, 1, 0, 0, "よろい1"),
        entryItem(kArmorTwo, 11, 2, 0, 0, "よろい2"),
    };
}

class EntryTest : public UiServerTest {
protected:
    // Fixture stage 1: "みどりの洞窟 地下", four floors costing 4, 5, 6 and 7 stamina.
    static constexpr int kStage = 1;
    static constexpr const char* kStageName = "みどりの洞窟 地下";

    void SetUp() override {
        UiServerTest::SetUp();
        // The server of the base serves a small item table; these tests need the whole fixture package.
        server_.stop();
        ASSERT_TRUE(server_.start());

        MasterDataManager* master = MasterDataManager::getInstance();
        const std::pair<int, const char*> tables[] = {{WorldSceneLayer::kTitleTable, "title"},
                                                      {TutorialManager::kFirstActionTable, "first_action"},
                                                      {ItemManager::kIconTable, "ui_icon"},
                                                      {StageManager::kStageTable, "stage_detail"},
                                                      {AnimalManager::kAnimalTable, "animal_data"},
                                                      {GuardianManager::kDungeonMagicTable, "dungeon_magic"}};
        for (const auto& [number, name] : tables) {
            master->setMasterData(number, fixtureTable(name));
            ASSERT_FALSE(master->getMasterTable(number).empty()) << name;
        }
        master->setMasterData(ItemManager::kItemTable, entryItemTable());
        ItemManager::getInstance()->init();
        AnimalManager::getInstance()->init();
        StageManager::getInstance()->init();
        GuardianManager::getInstance()->init();
        TutorialManager::getInstance()->init();
        PlayerManager::getInstance()->levelTable = fixtureTable("vuzo_level");

        launch();
        createAccount();
        server_->withAccounts([this](loopback::AccountStore& store) {
            myId_ = store.accounts().front()->userId;
            return 0;
        });
        // Every guide done unless a test wants one.
        for (int id = 0; id < TutorialManager::kFirstActionCount; ++id)
            TutorialManager::getInstance()->setIsFirstAction(id, true);
        StageManager::getInstance()->selectStage = kStage;
        StageManager::getInstance()->selectFloor = 0;
    }

    void TearDown() override {
        UiServerTest::TearDown();
        TutorialManager::getInstance()->init();
        StageManager::getInstance()->init();
    }

    // Runs f on the test's own account only.
    template <typename F>
    void mine(F&& f) {
        server_->withAccounts([&](loopback::AccountStore& store) {
            if (loopback::Account* a = store.find(myId_)) f(*a);
            return 0;
        });
    }

    // Other players the random-user command can offer: player n is "なかまn", level 10 + n, with animal
    // (n % 5) + 1 as its partner, held n times.
    void addOtherPlayers(int count) {
        server_->withAccounts([count](loopback::AccountStore& store) {
            for (int n = 1; n <= count; ++n) {
                loopback::Account* a = store.create();
                a->name = "なかま" + std::to_string(n);
                a->level = 10 + n;
                a->friendAnimalId = n % 5 + 1;
                a->animals[a->friendAnimalId] = n;
            }
            return 0;
        });
    }

    static Player* record() { return PlayerManager::getInstance()->player; }
    static Player::PlayerParam& param() { return record()->playerParam; }

    // Names of the commands the server received, with their data, in arrival order.
    std::vector<std::pair<std::string, engine::VariantMap>> requestsOf(const std::string& command) const {
        std::vector<std::pair<std::string, engine::VariantMap>> out;
        for (const auto& request : server_->requests()) {
            if (!command.empty() && request.command != command) continue;
            const engine::VariantMap body =
                JsonConverter::getInstance()->convertToValueMap(request.json.c_str());
            out.emplace_back(request.command, engine::valueOf(body, "data").asVariantMap());
        }
        return out;
    }
    int countOf(const std::string& command) const { return static_cast<int>(requestsOf(command).size()); }
    // Commands in the order the client sent them (the transport logs each send).
    Strings sent() const {
        Strings names;
        const std::string marker = "Start send requestData__url : ";
        for (const std::string& line : driver_->getLogLines()) {
            if (line.rfind(marker, 0) == 0) names.push_back(line.substr(line.rfind('/') + 1));
        }
        return names;
    }
    static std::string imageOf(const BaseUI* ui, int i) {
        auto* image = dynamic_cast<engine::ui::ImageView*>(widget(ui, PartImage, i));
        return image ? image->getPicture().getName() : "(none)";
    }

    int myId_ = 0;
};

inline constexpr int kSettleFrames = 20;

// The setting screen over a world scene, with an account that has two guardian units and twelve other
// players on the server.
class SettingTest : public EntryTest {
protected:
    void SetUp() override {
        EntryTest::SetUp();
        world_ = showWorld(0, false, 5);
        ASSERT_NE(world_, nullptr);
        mine([](loopback::Account& a) {
            a.level = 3;
            a.stamina = 30;
            a.maxStamina = 50;
            a.guardianUnits[0] = {kArmorOne, {1, 0, 3}};
            a.guardianUnits[1] = {kArmorTwo, {2, 2, 2}};
            a.items[kArmorOne] = 1;
            a.items[kArmorTwo] = 1;
        });
        addOtherPlayers(12);
        server_->clearRequests();
    }

    // The setting screen over the world scene, as the world map opens it, once its content stands.
    DungeonSettingLayer* open() {
        DungeonSettingLayer* setting = engine::createAutoreleased<DungeonSettingLayer>();
        EXPECT_NE(setting, nullptr);
        if (!setting) return nullptr;
        setting->headLineBackCallback = [this] { ++returns_; };
        world_->addChild(setting);
        EXPECT_TRUE(waitUntil([setting] { return setting->getContentBuilds() > 0; }));
        driver().step(kSettleFrames);
        return setting;
    }
    void close(DungeonSettingLayer* setting) {
        setting->removeFromParentAndCleanup(true);
        driver().step();
    }

    WorldProbe* world_ = nullptr;
    int returns_ = 0;
};

}  // namespace entrytest
