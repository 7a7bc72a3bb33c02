/*
 * Feeds one list of item rows to two readers: as JSON in the loopback server's asset directory and
 * as a Variant table in the client's master data. SetUp writes the JSON, restarts the server,
 * fills the client tables, runs the managers' init, and only then launches and creates the
 * account. A test then gives items with hold, lets the traffic finish with settle, and checks the
 * outcome through the cells, the grid or the recorded requests.
 */
#pragma once
// What the avatar and guardian dressing tests stand on: the scene-base fixture with the loopback server
// (restarted on an item table of costumes and guardian appearances known to both sides) and a logged-in
// account, the avatar table the preview reads, and the held items set on the server. The avatar and the
// guardian units are put back afterwards.
#include <string>
#include <vector>

#include "Util/CustomScrollNode.h"
#include "Util/JsonConverter.h"
#include "dungeon/avatar/CharacterManager.h"
#include "dungeon/guardian/GuardianManager.h"
#include "engine/scene/MenuItem.h"
#include "ui/support/UiTestSupport.h"

namespace dresstest {

using engine::Variant;
using engine::VariantList;
using engine::VariantMap;
using uitest::Strings;

// Items: id, type, category, unlock flag.
struct DressItem {
    int id;
    int type;
    int category;
    int unlock;
};
// Built once on the first call and shared by reference afterwards. itemJson and itemTable both
// walk it, so a new row reaches server and client together. The category is the id minus 20
// throughout, for instance 27 gives 7 and 42 gives 22; ids 28 and 41 are the rows with the unlock
// flag at 0.
inline const std::vector<DressItem>& dressItems() {
    static const std::vector<DressItem> rows = {
        // costumes (type 10), their ids not in held order
        {27, 10, 7, 1},
        {21, 10, 1, 1},
        {25, 10, 5, 1},
        {20, 10, 0, 1},
        {23, 10, 3, 1},
        {22, 10, 2, 1},
        {26, 10, 6, 1},
        {24, 10, 4, 1},
        {28, 10, 8, 0},
        // guardian appearances (type 11)
        {36, 11, 16, 1},
        {31, 11, 11, 1},
        {33, 11, 13, 1},
        {30, 11, 10, 1},
        {32, 11, 12, 1},
        {34, 11, 14, 1},
        {35, 11, 15, 1},
        {37, 11, 17, 1},
        {38, 11, 18, 1},
        {39, 11, 19, 1},
        {40, 11, 20, 1},
        {41, 11, 21, 0},
        {42, 11, 22, 1},
    };
    return rows;
}

// Both tables take their names from here, so the texts agree on the two sides and a displayed name
// tells which id it belongs to.
inline std::string name(int id) {
    return "いしょう" + std::to_string(id);
}

// The text is put together by hand and the name goes in unescaped, so name() must not yield quotes
// or backslashes.
inline std::string itemJson() {
    std::string json = "[";
    for (const DressItem& r : dressItems()) {
        // A length above 1 means a row already follows the bracket, so the comma lands between
        // rows and an empty list would give "[]".
        if (json.size() > 1) json += ",";
        json += "{\"id\":" + std::to_string(r.id) + ",\"category_id\":" + std::to_string(r.category) +
                ",\"icon_id\":" + std::to_string(r.id) + ",\"type\":" + std::to_string(r.type) +
                ",\"buy_flag\":0,\"price\":100,\"sell_flag\":0,\"sell\":10,\"unlock_flag\":" +
                std::to_string(r.unlock) + ",\"name\":\"" + name(r.id) + "\"}";
    }
    return json + "]";
}

// Rows keep the order of dressItems, not id order: index 0 holds id 27. The three descriptions
// exist on this side alone; the JSON does not carry them.
inline VariantList itemTable() {
    VariantList table;
    for (const DressItem& r : dressItems()) {
        table.emplace_back(VariantMap{{"id", r.id},
                                      {"category_id", r.category},
                                      {"icon_id", r.id},
                                      {"type", r.type},
                                      {"buy_flag", 0},
                                      {"price", 100},
                                      {"sell_flag", 0},
                                      {"sell", 10},
                                      {"unlock_flag", r.unlock},
                                      {"name", name(r.id)},
                                      {"description1", name(r.id) + "の説明1"},
                                      {"description2", name(r.id) + "の説明2"},
                                      {"description3", name(r.id) + "の説明3"}});
    }
    return table;
}

class DressServerTest : public uitest::UiServerTest {
protected:
    // An ASSERT that fails here ends SetUp at that point; GoogleTest then skips the test body but
    // still runs TearDown.
    void SetUp() override {
        UiServerTest::SetUp();
        serverAssets_.write("master/item.json", itemJson());
        server_.stop();
        loopback::LoopbackServerOptions options;
        options.key = kKey;
        options.assetsDir = serverAssets_.path();
        ASSERT_TRUE(server_.start(options));

        MasterDataManager* master = MasterDataManager::getInstance();
        master->setMasterData(ItemManager::kItemTable, itemTable());
        VariantList icons;
        // Rows 0 to 49 cover the icon ids in use, which equal the item ids and go up to 42.
        for (int n = 0; n < 50; ++n)
            icons.emplace_back(VariantMap{{"activate", "icon_" + std::to_string(n) + ".png"}});
        master->setMasterData(ItemManager::kIconTable, icons);
        VariantList titles(20, Variant(VariantMap{{"title", "見出し"}, {"info", "説明"}}));
        master->setMasterData(WorldSceneLayer::kTitleTable, titles);
        // Avatar row c: the cell of gender g is 10 c + g.
        VariantList avatars;
        for (int c = 0; c < 12; ++c)
            avatars.emplace_back(VariantMap{{"cell_no", VariantList{10 * c, 10 * c + 1}}, {"sex_flag", 0}});
        master->setMasterData(CharacterManager::kAvatarTable, avatars);
        // Init comes after the tables are set, so whatever the managers read from them is this
        // fixture's data.
        ItemManager::getInstance()->init();
        CharacterManager::getInstance()->init();
        launch();
        createAccount();
        // Drops the items the new account may have started with, leaving hold as the source of a
        // test's holdings.
        account([](loopback::Account& a) { a.items.clear(); });
    }
    // The managers are singletons that outlive the fixture, so state left in them would carry over
    // into the next test.
    void TearDown() override {
        UiServerTest::TearDown();
        CharacterManager::getInstance()->resetForTesting();
        GuardianManager::getInstance()->guardian = nullptr;
    }
    static Player* player() { return PlayerManager::getInstance()->player; }
    // Held on both sides: the server's account and this device's record (in that order of first holding).
    void hold(const std::vector<std::pair<int, int>>& counts) {
        // Counts are assigned, not added: holding an id again replaces its number on the server,
        // and ids given in earlier calls stay.
        account([&counts](loopback::Account& a) {
            for (const auto& [id, count] : counts) a.items[id] = count;
        });
        for (const auto& [id, count] : counts) PlayerManager::getInstance()->setGameItemListAll(id, count);
    }
    // Keeps order and duplicates, so a test can compare the listing order itself.
    static std::vector<int> ids(const std::vector<itemParamPlayer>& items) {
        std::vector<int> out;
        for (const itemParamPlayer& item : items) out.push_back(item.itemId);
        return out;
    }
    // Positions whose cell shows the selection mark.
    static std::vector<int> marked(const std::vector<BaseUI*>& cells) {
        std::vector<int> out;
        for (size_t i = 0; i < cells.size(); ++i)
            if (shown(cells[i], PartImage, 2)) out.push_back(static_cast<int>(i));
        return out;
    }
    // Places of a grid: (all, without a cell).
    static std::pair<int, int> places(engine::Node* grid) {
        int all = 0;
        int empty = 0;
        // The lambda receives itself as self because it cannot call itself by name. A menu item
        // exactly 116 wide counts as a place and is not searched further; other nodes, menu items
        // of other widths included, are walked through. Three such items, one of them childless,
        // give {3, 1}.
        const auto walk = [&](auto&& self, engine::Node* node) -> void {
            if (auto* item = dynamic_cast<engine::MenuItem*>(node);
                item && item->getContentSize().width == 116.0f) {
                ++all;
                empty += item->getChildren().empty() ? 1 : 0;
                return;
            }
            for (engine::Node* child : node->getChildren()) self(self, child);
        };
        // A null grid gives {0, 0}.
        if (grid) walk(walk, grid);
        return {all, empty};
    }
    // The 30 frames between the waits can set off new commands, hence the second wait. A failed
    // ASSERT leaves settle but not the calling test.
    void settle() {
        ASSERT_TRUE(waitIdle());
        driver().step(30);
        ASSERT_TRUE(waitIdle());
        driver().step(2);
    }
    VariantMap lastData(const std::string& command) {
        VariantMap data;
        for (const auto& request : server_->requests()) {
            if (request.command != command) continue;
            // Overwritten at each match, so the latest request wins; a command that was not sent
            // leaves the map empty.
            data =
                engine::valueOf(JsonConverter::getInstance()->convertToValueMap(request.json.c_str()), "data")
                    .asVariantMap();
        }
        return data;
    }
    int count(const std::string& command) const {
        int n = 0;
        for (const std::string& c : commands()) n += c == command;
        return n;
    }
};

}  // namespace dresstest
