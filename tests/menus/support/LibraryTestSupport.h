/*
 * Fills the client's master data from two small row lists and lets the tests set holdings
 * separately on the server's account and on the device. loadTables writes the tables first and
 * runs the four managers' init last, so that init meets finished data. SetUp calls it before
 * launch and marks the guides as done in between, so the scene starts with both in place. Library
 * numbers tie the lists together: animals use rows 1 to 6 and plants rows 11 to 13 of one shared
 * table of lines.
 */
#pragma once
// What the encyclopedia and animal detail tests stand on: the scene-base fixture with the loopback server
// and a logged-in account, and tables of their own: six animals (levels, magic, library rows, pictures),
// three plants with their fruits, the magic and magic-level texts, the library lines, icon rows up to
// the unknown-entry picture and headline rows. The first-action guides count as done unless a test clears
// one; the guides and the guardian's magic table are put back afterwards.
#include <sstream>
#include <string>
#include <vector>

#include "Util/JsonConverter.h"
#include "Util/StringManager.h"
#include "data/PlantManager.h"
#include "dungeon/guardian/GuardianManager.h"
#include "engine/ui/ImageView.h"
#include "startup/TutorialManager.h"
#include "ui/support/UiTestSupport.h"

namespace librarytest {

using engine::Variant;
using engine::VariantList;
using engine::VariantMap;
using uitest::Strings;

// Animal kinds: id, attribute, magic type, rarity, cost, "level1", "level2".
struct AnimalRow {
    int id;
    int attribute;
    int magic;
    int rare;
    int cost;
    int level1;
    int level2;
};
// Ids must run from 1 upward without gaps, because animalTable appends the rows in this order and
// relies on position matching id. The magic types are 1 or 2, the filled rows of the magic table
// in loadTables.
inline const std::vector<AnimalRow>& animalRows() {
    static const std::vector<AnimalRow> rows = {
        {1, 0, 1, 0, 0, 5, 10}, {2, 1, 2, 4, 3, 4, 8}, {3, 2, 1, 2, 1, 3, 6},
        {4, 0, 2, 1, 2, 5, 9},  {5, 1, 1, 6, 1, 2, 4}, {6, 2, 2, 3, 5, 7, 14},
    };
    return rows;
}

inline VariantList animalTable() {
    // A blank row takes index 0, so the animal with id n sits at index n.
    VariantList table{VariantMap{{"name", ""}}};
    for (const AnimalRow& r : animalRows()) {
        const std::string n = std::to_string(r.id);
        // Many columns are worked out from the id so that a shown value points back to its animal:
        // id 3 gets population 103, mana cost 30, library row 3 and a scale of about 0.8.
        table.emplace_back(VariantMap{{"name", "どうぶつ" + n},
                                      {"icon_file_name", "animal_" + n + ".png"},
                                      {"detail_file_name", "animal_detail_" + n + ".png"},
                                      {"race", "しゅぞく" + n},
                                      {"attribute", r.attribute},
                                      {"dungeon_magic_type", r.magic},
                                      {"rare", r.rare},
                                      {"cost", r.cost},
                                      {"population", 100 + r.id},
                                      {"mana_cost", 10 * r.id},
                                      {"level1", r.level1},
                                      {"level2", r.level2},
                                      {"library_id", r.id},
                                      {"library_scale", 0.5f + 0.1f * static_cast<float>(r.id)},
                                      // The attribute-frame columns: the rows are read by attribute.
                                      {"detail_animal_cost_file_name", "cost_" + n + ".png"},
                                      {"detail_frame_file_name", "frame_" + n + ".png"}});
    }
    return table;
}

// Plant kinds: id, fruit ids, "fruit_max_num", "fruit_evolution_time" (seconds).
struct PlantRow {
    int id;
    std::vector<int> fruits;
    int maxFruit;
    int seconds;
};
// Growth times are in seconds: 5400 is 90 minutes, 1800 is 30 and 3600 is 60. Plant 2 bears two
// kinds of fruit, the others one.
inline const std::vector<PlantRow>& plantRows() {
    static const std::vector<PlantRow> rows = {{1, {2}, 3, 5400}, {2, {1, 3}, 2, 1800}, {3, {3}, 1, 3600}};
    return rows;
}

inline void loadTables() {
    MasterDataManager* master = MasterDataManager::getInstance();
    master->setMasterData(AnimalManager::kAnimalTable, animalTable());
    // Plants get a blank row 0 like the animals, so index equals id. The lottery has no such row
    // and names its plant in plant_id instead.
    VariantList plants{VariantMap{{"name", ""}}};
    VariantList lottery;
    for (const PlantRow& r : plantRows()) {
        const std::string n = std::to_string(r.id);
        // Plant 2, for example, gets rarity 1, attribute 2 and library row 12.
        plants.emplace_back(VariantMap{{"name", "しょくぶつ" + n},
                                       {"icon_file_name", "plant_" + n + ".png"},
                                       {"rare", r.id - 1},
                                       {"attribute", r.id},
                                       {"library_id", 10 + r.id},
                                       {"library_scale", 1.0f},
                                       {"fruit_max_num", r.maxFruit},
                                       {"fruit_evolution_time", r.seconds}});
        VariantMap row{{"plant_id", r.id}};
        // Column names count from 1 while the vector counts from 0. Plant 2 with fruits {1, 3}
        // gets type1 = 1 and type2 = 3; a plant with one fruit has no type2 column at all.
        for (size_t i = 0; i < r.fruits.size(); ++i) row["type" + std::to_string(i + 1)] = r.fruits[i];
        lottery.emplace_back(row);
    }
    master->setMasterData(PlantManager::kPlantTable, plants);
    master->setMasterData(PlantManager::kFruitLotteryTable, lottery);
    VariantList fruits;
    // No blank row here: fruit 1 is at index 0, so a fruit's index is its number minus one.
    for (int f = 1; f <= 3; ++f)
        fruits.emplace_back(VariantMap{{"icon_file_name", "fruit_" + std::to_string(f) + ".png"}});
    master->setMasterData(PlantManager::kFruitTable, fruits);

    VariantList icons;
    for (int n = 0; n < 110; ++n)
        icons.emplace_back(VariantMap{{"activate", "icon_" + std::to_string(n) + ".png"}});
    master->setMasterData(ItemManager::kIconTable, icons);
    VariantList titles(20, Variant(VariantMap{{"title", "見出し"}, {"info", "説明"}}));
    master->setMasterData(WorldSceneLayer::kTitleTable, titles);

    VariantList library;
    for (int row = 0; row < 15; ++row) {
        VariantMap lines;
        for (int line = 1; line <= 8; ++line)
            lines["text" + std::to_string(line)] = "図鑑" + std::to_string(row) + "-" + std::to_string(line);
        library.emplace_back(lines);
    }
    master->setMasterData(3, library);
    master->setMasterData(GuardianManager::kDungeonMagicTable,
                          VariantList{VariantMap{{"magic_name", "なし"}},
                                      VariantMap{{"magic_name", "ほのお"},
                                                 {"attribute", 0},
                                                 {"effect", "てきをもやす"},
                                                 {"info1", "ほのお1"},
                                                 {"info2", "ほのお2"},
                                                 {"info3", "ほのお3"}},
                                      VariantMap{{"magic_name", "ちから"},
                                                 {"attribute", 1},
                                                 {"effect", "ちからがでる"},
                                                 {"info1", "ちから1"},
                                                 {"info2", "ちから2"},
                                                 {"info3", "ちから3"}}});
    VariantList levels;
    // Texts carry their key and row, such as "fire_info L2", so a test can tell both the column
    // and the level that were read.
    for (int level = 0; level < 3; ++level) {
        VariantMap row;
        for (const char* key : {"fire_info", "power_info", "light_info"})
            row[key] = std::string(key) + " L" + std::to_string(level);
        levels.emplace_back(row);
    }
    master->setMasterData(GuardianManager::kMagicLevelTable, levels);
    // These calls stay at the end: moved above the table writes, they would run before this data
    // was set.
    AnimalManager::getInstance()->init();
    PlantManager::getInstance()->init();
    ItemManager::getInstance()->init();
    GuardianManager::getInstance()->init();
}

class LibraryServerTest : public uitest::UiServerTest {
protected:
    void SetUp() override {
        UiServerTest::SetUp();
        loadTables();
        TutorialManager* guides = TutorialManager::getInstance();
        // Ids run from 0 up to, but not including, kFirstActionCount. Setting them before launch
        // keeps the first scene from starting with a guide still open.
        for (int id = 0; id < TutorialManager::kFirstActionCount; ++id) guides->setIsFirstAction(id, true);
        launch();
        createAccount();
    }
    // The guides and the magic table live in singletons, so changes to them would otherwise last
    // into the next test.
    void TearDown() override {
        UiServerTest::TearDown();
        TutorialManager::getInstance()->init();
        GuardianManager::getInstance()->dungeonMagicTable.clear();
    }
    static Player* player() { return PlayerManager::getInstance()->player; }
    // The animals the server holds for the account.
    void serverAnimals(const std::vector<std::pair<int, int>>& counts) {
        // Replaces the server's animals as a whole, so an empty list leaves the account with none.
        // The device's record is not touched; holdAnimal is for that side.
        account([&counts](loopback::Account& a) {
            a.animals.clear();
            for (const auto& [id, count] : counts) a.animals[id] = count;
        });
    }
    // Animals and plants held on this device, as a reply would have left them.
    static void holdAnimal(int id, int count) { PlayerManager::getInstance()->setAnimal(id, count); }
    // With the magic level the record keeps for it.
    static void holdAnimal(int id, int count, int level) {
        // The count is recorded first because the next line uses the looked-up animal without a
        // null check, so its record has to exist by then.
        holdAnimal(id, count);
        player()->getAnimalfromId(id)->level = level;
    }
    static void holdPlant(int id, int count) {
        // Written straight into the record under the id as decimal text; a second call for the
        // same plant replaces the entry.
        player()->playerParam.user_plant_info[std::to_string(id)] = VariantMap{{"id", id}, {"count", count}};
    }
    static std::string pictureOf(const BaseUI* ui, int i) {
        // The cast yields null both for a null widget and for one that is not an ImageView, and
        // either case reads as "(none)".
        auto* image = dynamic_cast<engine::ui::ImageView*>(widget(ui, PartImage, i));
        return image ? image->getPicture().getName() : "(none)";
    }
    // Waits again after the 30 frames because commands may be sent during them; the last two
    // frames let the scene take in the outcome.
    void settle() {
        ASSERT_TRUE(waitIdle());
        driver().step(30);
        ASSERT_TRUE(waitIdle());
        driver().step(2);
    }
    // Adds 1 for each equal name, so repeated sends are counted separately.
    int count(const std::string& command) const {
        int n = 0;
        for (const std::string& c : commands()) n += c == command;
        return n;
    }
    VariantMap lastData(const std::string& command) {
        VariantMap data;
        for (const auto& request : server_->requests()) {
            if (request.command != command) continue;
            // Parses the body of each matching request and keeps its "data" part. Later matches
            // overwrite earlier ones, and without a match the result is an empty map.
            data =
                engine::valueOf(JsonConverter::getInstance()->convertToValueMap(request.json.c_str()), "data")
                    .asVariantMap();
        }
        return data;
    }
};

}  // namespace librarytest
