// One full merge of a large GetPlayerStatus-shaped result (every key the merge takes: a profile of 80
// members, 600 items, 300 owned animals and plants, 1,400 placed animals and 2,800 placed plants with their
// fruit over the 14 towns, 300 friends, 300 mails, the bingo card) onto a record that holds the same rows:
// alone, from the transport's completion on (the command layer keeping the reply's result first), and with
// the updates a world load runs after it (owned animals, plants, world progress and town lists, items,
// guardian).
#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <utility>

#include "data/AnimalManager.h"
#include "data/ItemManager.h"
#include "data/MasterDataManager.h"
#include "data/PlayerManager.h"
#include "data/StageManager.h"
#include "engine/base/Log.h"
#include "net/ServerApiCalls.h"

namespace {

using engine::Variant;
using engine::VariantList;
using engine::VariantMap;

// Numbers as the JSON reader gives them: doubles.
Variant number(int value) {
    return static_cast<double>(value);
}

// Calls row with 0 to count - 1 in order, so a row's place in the list equals the i it was built
// from. Tables whose ids start at 1 add the one themselves.
VariantList rows(int count, const std::function<VariantMap(int)>& row) {
    VariantList list;
    list.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) list.push_back(row(i));
    return list;
}

// The result is built once, on the first call, and then shared by the benchmarks below. It is
// handed out const because a merge takes its argument as an rvalue: a caller has to copy it and
// give up the copy, or later rounds would start from a changed result.
const VariantMap& largeResult() {
    static const VariantMap result = [] {
        VariantMap user;
        for (int i = 0; i < 60; ++i) user["extra_" + std::to_string(i)] = number(i);
        for (const char* key :
             {"user_id", "level", "experience", "money", "stamina", "max_stamina", "mana", "max_mana",
              "free_stone", "payment_stone", "coin", "friend_max", "dungeon_mana"})
            user[key] = number(120);
        user["name"] = "ゆうしゃ";
        user["giant_name"] = "きょじん";
        user["master_data_version"] = "12";
        user["policy_version"] = "3";

        VariantMap r;
        r["user_info"] = user;
        r["info"] = VariantMap{{"is_new_user", false}, {"session_id", "s"}};
        // Item ids run from 1 to 600, all inside the 1 to 700 that installTables puts in the item
        // table. Counts cycle through 0 to 8, so 67 of the rows (i = 0, 9, up to 594) are items
        // with a count of zero.
        r["user_item_info"] = rows(600, [](int i) {
            return VariantMap{{"item_id", number(i + 1)}, {"count", number(i % 9)}};
        });
        r["shop_info"] = rows(100, [](int i) {
            return VariantMap{{"id", number(i)}, {"price", number(i * 10)}};
        });
        // These three go in as maps keyed by a made-up name ("a1", "p1", "m1"), not as lists like
        // most of the tables around them. Zero counts are among them too: every 15th animal and
        // every 4th plant.
        VariantMap animals, plants, mail;
        for (int i = 1; i <= 300; ++i) {
            animals["a" + std::to_string(i)] = VariantMap{{"id", number(i)}, {"count", number(i % 15)}};
            plants["p" + std::to_string(i)] = VariantMap{{"id", number(i)}, {"count", number(i % 4)}};
            mail["m" + std::to_string(i)] =
                VariantMap{{"id", number(i)}, {"title", "おしらせ"}, {"item_id", number(i)}};
        }
        r["user_animal_info"] = animals;
        r["user_plant_info"] = plants;
        r["mail_info"] = mail;
        // Each of the 14 towns gets 100 rows. Since 7 divides 14, all the rows of a town share one
        // count: stage 3 (i % 14 = 2) has 2 throughout, and stages 1 and 8 have 0.
        r["world_animal_info"] = rows(1400, [](int i) {
            return VariantMap{{"id", number(i)},
                              {"stage", number(i % 14 + 1)},
                              {"animal_id", number(i % 100 + 1)},
                              {"count", number(i % 7)}};
        });
        // Each town gets 200 plants, and i / 14 numbers them from 0 to 199 within the town. For i
        // = 2799 that number is 199, which gives stage 14, block 39, position 4, the last place
        // there is. More than 2,800 rows would wrap the block number and put two plants on one
        // place. The first fruit changes with the growth, 40 to 42, while the other two stay 41
        // and 42.
        r["world_plant_info"] = rows(2800, [](int i) {
            return VariantMap{{"id", number(i)},
                              {"plant_id", number(i % 50 + 1)},
                              {"stage", number(i % 14 + 1)},
                              // Each plant on a place of its own: 14 towns x 40 blocks x 5 positions.
                              {"block_no", number(i / 14 / 5 % 40)},
                              {"position", number(i / 14 % 5)},
                              {"growth", number(i % 3)},
                              {"fruit", VariantList{number(40 + i % 3), number(41), number(42)}}};
        });
        // One row shape serves the four lists of people below, so the same 300 users, 1000 to
        // 1299, appear in each of them.
        const auto people = [](int i) {
            return VariantMap{{"id", number(i)},
                              {"user_id", number(1000 + i)},
                              {"user_name", "なかま"},
                              {"user_level", number(i % 90)},
                              {"friend_animal_id", number(i % 20)}};
        };
        for (const char* key : {"friend_info", "friend_request_info", "friend_requested_info", "user_list"})
            r[key] = rows(300, people);
        r["customize_giant_info"] = rows(3, [](int i) {
            return VariantMap{{"pattern_no", number(i)},
                              {"user_armor_id", number(600 + i)},
                              {"user_animal_id1", number(1)},
                              {"user_animal_id2", number(2)},
                              {"user_animal_id3", number(3)}};
        });
        r["customize_user_info"] = VariantMap{{"user_costume_id", number(501)}, {"user_gender", number(1)}};
        r["user_stage_info"] = VariantMap{
            {"clear_stage", number(6)}, {"clear_floor", number(2)}, {"last_play_stage", number(6)}};
        // Stages 1 to 5 are cleared and 6 to 14 are not. The flag is a boolean here, while the
        // bingo panels below hold a number under the same key.
        r["town_clear_info"] = rows(14, [](int i) {
            return VariantMap{{"stage", number(i + 1)}, {"clear", i < 5}};
        });
        r["word_tutorial_info"] = rows(20, [](int i) { return VariantMap{{"tutorial_id", number(i)}}; });
        r["event_info"] = rows(3, [](int i) { return VariantMap{{"id", number(i)}, {"type", number(i)}}; });
        // Two cards of 25 panels: i = 0 to 24 give lv 1 and 25 to 49 give lv 2. The prizes below
        // split the same way, 12 to a card.
        r["bingo_panel_info"] = rows(50, [](int i) {
            return VariantMap{{"lv", number(i / 25 + 1)}, {"clear", number(i % 3)}};
        });
        r["bingo_prize_info"] = rows(24, [](int i) {
            return VariantMap{{"lv", number(i / 12 + 1)}, {"item_id", number(i)}};
        });
        r["harvest_history_info"] = rows(100, [](int i) {
            return VariantMap{{"price", number(i)}, {"stage", number(i % 14)}};
        });
        // These keys carry only a plain row of two members, 50 rows each, so the merge finds a
        // list under them and handles its rows without the cost of wide ones.
        for (const char* key :
             {"item_info",          "plant_info",        "animal_info",           "takeover_info",
              "purchase_item",      "purchase_info",     "blacklist_info",        "sell_item_info",
              "friend_animal_info", "bonus_info",        "next_bonus_info",       "animal_library_info",
              "plant_library_info", "user_armor_info",   "user_costume_info",     "get_animal_info",
              "get_plant_info",     "get_treasure_info", "warehouse_animal_info", "warehouse_plant_info",
              "bingo_info"})
            r[key] = rows(50, [](int i) { return VariantMap{{"id", number(i)}, {"get", number(i % 3)}}; });
        // These keys hold a single map each instead of a list of rows.
        for (const char* key : {"search_user_info", "quest_clear_info", "ad_lottery_info",
                                "harvest_check_info", "harvest_result_info", "user_config_info"})
            r[key] = VariantMap{{"id", number(1)}, {"price", number(10)}};
        r["filter_word"] = "";
        r["replaced"] = false;
        return r;
    }();
    return result;
}

// The static makes the set-up run once per process, however many benchmarks call it and however
// often the library re-enters them. Each benchmark calls it before it initialises the player
// manager, so the master tables are in place by then. The log stays quiet afterwards, as nothing
// here turns it back on.
void installTables() {
    static const bool installed = [] {
        engine::setLogQuiet(true);
        MasterDataManager* master = MasterDataManager::getInstance();
        master->init();
        VariantList stages, animals, items;
        // Stage and animal rows carry no id, so their position is the only number they have. Both
        // lists therefore start with a row 0: 15 stage rows reach index 14, the highest stage in
        // largeResult, and 301 animal rows reach index 300, the highest owned animal.
        for (int stage = 0; stage < 15; ++stage) stages.push_back(VariantMap{{"floor", number(5)}});
        for (int id = 0; id <= 300; ++id)
            animals.push_back(
                VariantMap{{"level1", number(5)}, {"level2", number(10)}, {"rare", number(id % 3)}});
        // Item rows do carry an id, which starts at 1, so the row at index 0 is item 1.
        for (int id = 1; id <= 700; ++id)
            items.push_back(VariantMap{{"id", number(id)},
                                       {"category_id", number(id % 20)},
                                       {"type", number(id % 16)},
                                       {"unlock_flag", number(1)},
                                       {"name", "どうぐ"}});
        // The order matters: the tables go in after the master manager's own init and before the
        // init of the three managers they belong to.
        master->setMasterData(StageManager::kStageTable, stages);
        master->setMasterData(AnimalManager::kAnimalTable, animals);
        master->setMasterData(ItemManager::kItemTable, items);
        StageManager::getInstance()->init();
        AnimalManager::getInstance()->init();
        ItemManager::getInstance()->init();
        return true;
    }();
    (void)installed;
}

// Receives what updateGurdianDataFromPlayer writes through its pointer. One object lasts through
// all the rounds of a run, so each round updates what the last one left.
struct Guardian {
    std::string name;
    int maxMana = 0;
};

void BM_PlayerMerge(benchmark::State& state) {
    installTables();
    PlayerManager* manager = PlayerManager::getInstance();
    // Runs once, ahead of the loop. The first round merges onto the record as init leaves it, and
    // the later ones onto a record that has already taken the same result, which is the case to be
    // measured.
    manager->init();
    const VariantMap& result = largeResult();
    for (auto _ : state) {
        // serverDataUpdate hands the command layer's result over; the copy that stands for it is untimed.
        state.PauseTiming();
        // The merge may empty what it is given, so each round needs a fresh copy. Whatever the
        // merge leaves in the copy is freed at the end of the loop body, with the clock running.
        VariantMap reply = result;
        state.ResumeTiming();
        manager->mergeResultData(std::move(reply));
        benchmark::DoNotOptimize(manager->player->playerParam.world_plant_info.size());
    }
}
BENCHMARK(BM_PlayerMerge)->Unit(benchmark::kMillisecond);

// The whole road from a decoded reply to the record: the transport's completion hands the reply to the
// command layer, which keeps its result, and the merge takes that over (the body of serverDataUpdate,
// which the bench cannot call: no command was sent, so the layer's pending count is off by one each
// round). The decoded reply is a copy made untimed.
void BM_PlayerMergeFromReply(benchmark::State& state) {
    installTables();
    PlayerManager* manager = PlayerManager::getInstance();
    manager->init();
    ServerApiCalls* api = ServerApiCalls::getInstance();
    const VariantMap& result = largeResult();
    for (auto _ : state) {
        state.PauseTiming();
        // The braces copy the whole result into the envelope, which is why this stands in the
        // paused part.
        VariantMap reply{{"result_code", number(0)}, {"server_time", number(1500000000)}, {"result", result}};
        state.ResumeTiming();
        api->inputResponseDatas(std::move(reply));
        // Has to follow inputResponseDatas in the same round, as it takes over the result that
        // call kept. The result passes straight into the merge without a copy being named here.
        manager->mergeResultData(api->takeResultData());
        benchmark::DoNotOptimize(manager->player->playerParam.world_plant_info.size());
    }
}
BENCHMARK(BM_PlayerMergeFromReply)->Unit(benchmark::kMillisecond);

// Times the merge together with the five updates, so its time less that of BM_PlayerMerge is
// roughly what the updates cost.
void BM_PlayerMergeAndWorldLoadUpdates(benchmark::State& state) {
    installTables();
    PlayerManager* manager = PlayerManager::getInstance();
    manager->init();
    // Needed only here, where the updates run, and called after installTables so that the tables
    // are there. It stays outside the loop and so out of the timing.
    manager->initUseMasterData();
    const VariantMap& result = largeResult();
    Guardian guardian;
    for (auto _ : state) {
        state.PauseTiming();
        VariantMap reply = result;
        state.ResumeTiming();
        manager->mergeResultData(std::move(reply));
        // The updates come after the merge because they work from the record it has just filled;
        // run earlier, they would work on the previous round's rows.
        manager->updateUserAnimalData();
        manager->updateUserPlantData();
        manager->updateWorldMap();
        manager->updateUserItemData();
        manager->updateGurdianDataFromPlayer(&guardian);
        benchmark::DoNotOptimize(manager->player->playerParam.townPlants.size());
    }
}
BENCHMARK(BM_PlayerMergeAndWorldLoadUpdates)->Unit(benchmark::kMillisecond);

}  // namespace
