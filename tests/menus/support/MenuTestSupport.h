/*
 * Prepares a client and a loopback server that agree on one item list, then gives tests ways to
 * change the holdings on either side. menuItems feeds both itemJson, read by the restarted server,
 * and itemMaster, stored in the client's master data. SetUp fills the tables, runs the managers'
 * init, sets the texts and guides, and launches before it creates the account and edits it. A test
 * then typically sets holdings, acts, calls settle, and looks at the recorded commands with count
 * or lastData.
 */
#pragma once
// What the menu screen tests stand on: the scene-base fixture with the loopback server and a logged-in
// account, an item table of the menus' own on both sides (every category and both sell flags), the sort
// labels, headline rows, web page addresses, animal, plant and magic tables, and the menus' scenes behind
// their ids. The first-action guides count as done unless a test clears one; the guides, the guardian's
// magic table and the language code are put back afterwards.
#include <string>
#include <vector>

#include "Util/JsonConverter.h"
#include "Util/StringManager.h"
#include "data/Animal.h"
#include "data/AnimalManager.h"
#include "data/PlantManager.h"
#include "dungeon/guardian/GuardianManager.h"
#include "engine/system/Device.h"
#include "startup/TutorialManager.h"
#include "support/PopupTiming.h"
#include "ui/support/UiTestSupport.h"

namespace menutest {

using engine::Variant;
using engine::VariantList;
using engine::VariantMap;
using uitest::Strings;

// Item ids of the menus' table: id, type, sell price, sell flag, rare.
struct MenuItemRow {
    int id;
    int type;
    int sell;
    int sellFlag;
    int rare;
    // Points at a string literal, so copies of a row stay valid for the whole run.
    const char* name;
};
// Prices run against id order so that a sort is visible: the type 10 items 20, 21 and 22 sell for
// 300, 100 and 200, which by rising price gives 21, 22, 20. Items 9 and 12 are the two with the
// sell flag set.
inline const std::vector<MenuItemRow>& menuItems() {
    static const std::vector<MenuItemRow> rows = {
        {2, 7, 80, 0, 0, "ゴールドアップ"}, {5, 7, 30, 0, 1, "マナアップ"}, {9, 7, 50, 1, 0, "ふしぎな石"},
        {20, 10, 300, 0, 0, "ぼうし"},      {21, 10, 100, 0, 0, "マント"},  {22, 10, 200, 0, 0, "くつ"},
        {30, 11, 500, 0, 0, "よろい"},      {40, 3, 10, 0, 0, "たね"},      {41, 3, 20, 0, 0, "なえ"},
        {42, 3, 40, 0, 0, "はち"},          {43, 3, 60, 0, 0, "じょうろ"},  {12, 15, 0, 1, 0, "スタミナ"},
    };
    return rows;
}

// Category equals the id here, and the icon is the id modulo 20, so ids 20 and 40 share icon 0
// while 43 uses icon 3. The rarity and the descriptions are given to the client only.
inline VariantMap itemMaster(const MenuItemRow& r) {
    return VariantMap{{"id", r.id},
                      {"category_id", r.id},
                      {"icon_id", r.id % 20},
                      {"type", r.type},
                      {"buy_flag", 0},
                      {"price", 100},
                      {"sell_flag", r.sellFlag},
                      {"sell", r.sell},
                      {"rare", r.rare},
                      {"unlock_flag", 1},
                      {"name", r.name},
                      {"description1", std::string(r.name) + "の説明1"},
                      {"description2", std::string(r.name) + "の説明2"}};
}

// Must agree with itemMaster on the columns both have, the modulo 20 for the icon included. Names
// are inserted unescaped, so a row's name must not contain quotes or backslashes.
inline std::string itemJson() {
    std::string json = "[";
    for (const MenuItemRow& r : menuItems()) {
        // False for the first row alone, when the text is still just the bracket.
        if (json.size() > 1) json += ",";
        json += "{\"id\":" + std::to_string(r.id) + ",\"category_id\":" + std::to_string(r.id) +
                ",\"icon_id\":" + std::to_string(r.id % 20) + ",\"type\":" + std::to_string(r.type) +
                ",\"buy_flag\":0,\"price\":100,\"sell_flag\":" + std::to_string(r.sellFlag) +
                ",\"sell\":" + std::to_string(r.sell) + ",\"unlock_flag\":1,\"name\":\"" + r.name + "\"}";
    }
    return json + "]";
}

// Sort labels: row n is "並びn".
inline VariantList sortTable() {
    VariantList table;
    for (int n = 0; n < 30; ++n) table.emplace_back(VariantMap{{"name", "並び" + std::to_string(n)}});
    return table;
}

// The address ends in its row number, so a test can tell which row was opened. The host is under a
// domain name reserved for examples.
inline VariantList accessUrlTable() {
    VariantList table;
    for (int n = 0; n < 10; ++n)
        table.emplace_back(VariantMap{{"commercial_url", "https://pages.example/" + std::to_string(n)}});
    return table;
}

class MenuServerTest : public uitest::UiServerTest {
protected:
    void SetUp() override {
        UiServerTest::SetUp();
        serverAssets_.write("master/item.json", itemJson());
        // The server is started anew with the same key after the item file is written, so it comes
        // up with this table present.
        server_.stop();
        loopback::LoopbackServerOptions options;
        options.key = kKey;
        options.assetsDir = serverAssets_.path();
        ASSERT_TRUE(server_.start(options));

        MasterDataManager* master = MasterDataManager::getInstance();
        VariantList items;
        for (const MenuItemRow& r : menuItems()) items.emplace_back(itemMaster(r));
        master->setMasterData(ItemManager::kItemTable, items);
        master->setMasterData(ItemManager::kSortTable, sortTable());
        VariantList titles = uitest::titleTable();
        // Keeps the shared headline rows at the front and fills up to 40 with one plain row, so
        // higher indexes still find a title. A shared table longer than 40 would be cut.
        titles.resize(40, Variant(VariantMap{{"title", "見出し"}, {"info", "説明"}}));
        master->setMasterData(WorldSceneLayer::kTitleTable, titles);
        // The blank first row makes index equal id: 1 is the cat, 2 the rabbit. Their magic types
        // 1 and 2 fall on the filled rows of the magic table below.
        master->setMasterData(AnimalManager::kAnimalTable,
                              VariantList{VariantMap{{"name", ""}},
                                          VariantMap{{"name", "ねこ"},
                                                     {"icon_file_name", "animal_1.png"},
                                                     {"dungeon_magic_type", 1},
                                                     {"rare", 0},
                                                     {"mana_cost", 25}},
                                          VariantMap{{"name", "うさぎ"},
                                                     {"icon_file_name", "animal_2.png"},
                                                     {"dungeon_magic_type", 2},
                                                     {"rare", 2},
                                                     {"mana_cost", 40}}});
        master->setMasterData(
            PlantManager::kPlantTable,
            VariantList{VariantMap{{"name", ""}},
                        VariantMap{{"name", "ひまわり"}, {"icon_file_name", "plant_1.png"}, {"rare", 1}}});
        master->setMasterData(
            GuardianManager::kDungeonMagicTable,
            VariantList{VariantMap{{"magic_name", "なし"}}, VariantMap{{"magic_name", "ほのお"}},
                        VariantMap{{"magic_name", "ちから"}}});
        VariantList levels;
        for (int level = 0; level < 3; ++level) {
            VariantMap row;
            for (const char* key : {"fire_info", "power_info", "light_info"})
                row[key] = std::string(key) + " L" + std::to_string(level);
            levels.emplace_back(row);
        }
        master->setMasterData(GuardianManager::kMagicLevelTable, levels);
        // The four init calls follow the last table they could need, the magic levels.
        ItemManager::getInstance()->init();
        AnimalManager::getInstance()->init();
        PlantManager::getInstance()->init();
        GuardianManager::getInstance()->init();
        std::vector<uitest::PopupTextRow> texts = uitest::popupTextRows();
        // Added to a local copy before the popup table is built from it, so the shared rows stay
        // as they are for other fixtures.
        texts.push_back({6, {"お知らせ"}, {"今日は表示しない"}, {}, {}});
        StringManager::getInstance()->setMasterTables(uitest::popupTextTable(texts), accessUrlTable(), {});
        TutorialManager* guides = TutorialManager::getInstance();
        for (int id = 0; id < TutorialManager::kFirstActionCount; ++id) guides->setIsFirstAction(id, true);
        launch();
        createAccount();
        // Comes after createAccount because it edits the account made there. It changes the
        // server's side; clearLocalItems empties the device's.
        account([](loopback::Account& a) {
            a.tutorialStep = 20;
            a.items.clear();
        });
    }
    // Restores process-wide state that the next fixture would otherwise inherit, after the base
    // class has shut down its own part.
    void TearDown() override {
        UiServerTest::TearDown();
        TutorialManager::getInstance()->init();
        GuardianManager::getInstance()->dungeonMagicTable.clear();
        engine::Device::setLanguageCode("");
    }

    // The items the server holds for the account (the client learns them from the reply).
    void serverItems(const std::vector<std::pair<int, int>>& counts) {
        // Clears before filling, so the list is the complete holding and not an addition. An id
        // given twice keeps its last count.
        account([&counts](loopback::Account& a) {
            a.items.clear();
            for (const auto& [id, count] : counts) a.items[id] = count;
        });
    }
    // No item held on this device (the reply only adds to what the record holds).
    static void clearLocalItems() {
        // Sets the count to 0 for the ids in menuItems; an item outside that table keeps its
        // count.
        for (const MenuItemRow& r : menuItems()) PlayerManager::getInstance()->setGameItemListAll(r.id, 0);
    }
    // Steps until every command has had its outcome and the scene applied it.
    void settle() {
        ASSERT_TRUE(waitIdle());
        // Gives a popup the frames it takes to open; since commands may go out meanwhile, the wait
        // is repeated afterwards.
        driver().step(testsupport::kPopupOpenFrames);
        ASSERT_TRUE(waitIdle());
        driver().step(2);
    }
    // Counts sends of exactly this command name, so a test can show that an action sent once,
    // twice or not at all.
    int count(const std::string& command) const {
        int n = 0;
        for (const std::string& c : commands()) n += c == command;
        return n;
    }
    engine::VariantMap lastData(const std::string& command) {
        engine::VariantMap data;
        for (const auto& request : server_->requests()) {
            if (request.command != command) continue;
            // Keeps the "data" of the latest matching request; an empty map means that there was
            // no match or that its data was empty.
            data =
                engine::valueOf(JsonConverter::getInstance()->convertToValueMap(request.json.c_str()), "data")
                    .asVariantMap();
        }
        return data;
    }
};

}  // namespace menutest
