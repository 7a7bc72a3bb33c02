// The record's merges on lists long enough for their indexes to matter: the reply merge of world rows by
// id against a row-by-row model (rows changed, unchanged, added, duplicated, malformed; ids at the ends of
// the int range; more new ids than the index was sized for), the keys a reply replaces whole, and the
// world lists placed into the towns against the placing of one row at a time.
#include <climits>
#include <cmath>
#include <random>

#include "data/player/PlayerFixture.h"

namespace playertest {
namespace {

using Param = Player::PlayerParam;

class LargeMergeTest : public PlayerFixture {};

// The row merge as one scan per reply row: a reply row whose id is stored replaces the first stored row
// of that id, a new id is appended, a row that is not a map is skipped.
VariantList mergedByModel(VariantList stored, const VariantList& rows) {
    for (const Variant& row : rows) {
        if (row.getType() != Variant::Type::MAP) continue;
        const int id = valueOf(row.asVariantMap(), "id").asInt();
        bool replaced = false;
        for (Variant& existing : stored) {
            if (valueOf(existing.asVariantMap(), "id").asInt() == id) {
                existing = row;
                replaced = true;
                break;
            }
        }
        if (!replaced) stored.push_back(row);
    }
    return stored;
}

std::string describe(const VariantList& rows) {
    return Variant(rows).describe();
}

// Rows of ids drawn from a small range (so many repeat), some with their id as text or a fraction, some
// without one, some that are no map, each with a value telling the rows apart.
VariantList randomRows(std::mt19937& random, size_t count, int tag) {
    VariantList rows;
    for (size_t i = 0; i < count; ++i) {
        const int id = static_cast<int>(random() % 300) - 20;
        VariantMap row{{"n", static_cast<double>(tag * 100000 + static_cast<int>(i))}};
        switch (random() % 12) {
            case 0:
                row["id"] = std::to_string(id);
                break;
            case 1:
                row["id"] = id + 0.75;
                break;
            case 2:
                break;  // no id: id 0
            case 3:
                rows.push_back(static_cast<double>(id));  // not a map
                continue;
            default:
                row["id"] = static_cast<double>(id);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

TEST_F(LargeMergeTest, WorldRowsMergeAsTheRowByRowModelDoes) {
    std::mt19937 random(47);
    for (const char* key : {"world_animal_info", "world_plant_info"}) {
        VariantList& stored =
            key == std::string("world_animal_info") ? param().world_animal_info : param().world_plant_info;
        stored.clear();
        VariantList expected;
        // From an empty list, then onto the rows the earlier replies left, with replies shorter and longer
        // than what is stored.
        for (int round = 0; round < 8; ++round) {
            const VariantList rows = randomRows(random, round % 2 == 0 ? 40 + round * 60 : 25, round);
            expected = mergedByModel(expected, rows);
            manager()->mergeResultData(VariantMap{{key, rows}});
            ASSERT_EQ(describe(stored), describe(expected)) << key << " round " << round;
        }
    }
}

TEST_F(LargeMergeTest, RepliesThatRepeatTheStoredRowsInOrderUpToARowThatBreaksItMergeAsTheModelDoes) {
    VariantList start;
    for (int i = 0; i < 100; ++i) start.push_back(VariantMap{{"id", 3 * i}, {"n", "stored"}});
    // What comes after the first 40 rows in order.
    const std::vector<std::pair<const char*, VariantList>> breakers = {
        {"nothing (the reply ends)", {}},
        {"the id just merged again", {VariantMap{{"id", 117}, {"n", "again"}}}},
        {"an earlier id", {VariantMap{{"id", 3}, {"n", "earlier"}}}},
        {"an id not stored", {VariantMap{{"id", 121}, {"n", "new"}}}},
        {"a row that is no map", {Variant(120.0)}},
        {"a stored id further on", {VariantMap{{"id", 150}, {"n", "later"}}}},
        // The record holds id 117 twice (at 39 and 40): the reply's second 117 replaces the first again.
        {"the id just merged again, stored twice", {VariantMap{{"id", 117}, {"n", "again"}}}},
    };
    std::mt19937 random(7);
    for (const auto& [what, breaker] : breakers) {
        VariantList reply;
        for (int i = 0; i < 40; ++i) reply.push_back(VariantMap{{"id", 3 * i}, {"n", "changed"}});
        reply.insert(reply.end(), breaker.begin(), breaker.end());
        if (!breaker.empty()) {
            const VariantList rest = randomRows(random, 60, 1);
            reply.insert(reply.end(), rest.begin(), rest.end());
        }
        VariantList stored = start;
        if (std::string(what).find("stored twice") != std::string::npos) stored[40] = VariantMap{{"id", 117}};
        param().world_plant_info = stored;
        manager()->mergeResultData(VariantMap{{"world_plant_info", reply}});
        EXPECT_EQ(describe(param().world_plant_info), describe(mergedByModel(stored, reply))) << what;
    }
}

TEST_F(LargeMergeTest, AStatusReplyMergedAgainLeavesTheSameRecordAndNewIdsBeyondTheIndexAreAppended) {
    VariantList rows;
    for (int id : {INT_MIN, -1, 0, 1, INT_MAX}) rows.push_back(VariantMap{{"id", id}, {"n", "first"}});
    for (int id = 2; id < 500; ++id) rows.push_back(VariantMap{{"id", id * 7919}, {"n", "first"}});
    manager()->mergeResultData(VariantMap{{"world_animal_info", rows}});
    const std::string once = describe(param().world_animal_info);
    EXPECT_EQ(once, describe(rows));

    // The same reply again: every row found, none added, the record the same.
    manager()->mergeResultData(VariantMap{{"world_animal_info", rows}});
    EXPECT_EQ(describe(param().world_animal_info), once);

    // A reply that changes three rows (at both ends of the int range and in the middle), keeps the rest
    // out, and brings four times as many new ids as are stored (the index grows past its first size).
    VariantList change = {VariantMap{{"id", INT_MAX}, {"n", "changed"}},
                          VariantMap{{"id", INT_MIN}, {"n", "changed"}},
                          VariantMap{{"id", 250 * 7919}, {"n", "changed"}}};
    for (int id = 0; id < 2000; ++id) change.push_back(VariantMap{{"id", -2 - id}, {"n", "new"}});
    manager()->mergeResultData(VariantMap{{"world_animal_info", change}});
    const VariantList& merged = param().world_animal_info;
    ASSERT_EQ(merged.size(), rows.size() + 2000);
    EXPECT_EQ(describe(merged), describe(mergedByModel(rows, change)));
    EXPECT_EQ(valueOf(merged[4].asVariantMap(), "n").asString(), "changed");
    EXPECT_EQ(valueOf(merged[0].asVariantMap(), "n").asString(), "changed");
    EXPECT_EQ(valueOf(merged[3].asVariantMap(), "n").asString(), "first") << "rows a reply lacks stay";
}

TEST_F(LargeMergeTest, ListKeysAreReplacedWholeAndProfileMembersOneByOne) {
    VariantList friends;
    for (int id = 0; id < 300; ++id) friends.push_back(VariantMap{{"user_id", id}});
    manager()->mergeResultData(
        VariantMap{{"friend_info", friends},
                   {"user_info", VariantMap{{"stamina", 31}, {"giant_name", "きょじん"}}},
                   {"mail_info", VariantMap{{"m1", VariantMap{{"id", 1}}}}}});
    ASSERT_EQ(param().friend_info.size(), 300u);

    // Rows a list key's reply lacks are gone, rows it changes change, and a map key is replaced whole;
    // profile members it lacks keep their values.
    const VariantList fewer = {VariantMap{{"user_id", 5}, {"user_name", "なかま"}},
                               VariantMap{{"user_id", 400}}};
    manager()->mergeResultData(VariantMap{{"friend_info", fewer},
                                          {"user_info", VariantMap{{"stamina", 12}}},
                                          {"mail_info", VariantMap{{"m2", VariantMap{{"id", 2}}}}}});
    EXPECT_EQ(describe(param().friend_info), describe(fewer));
    EXPECT_EQ(valueOf(param().user_info, "stamina").asInt(), 12);
    EXPECT_EQ(valueOf(param().user_info, "giant_name").asString(), "きょじん");
    EXPECT_EQ(valueOf(param().user_info, "name").asString(), "zu");
    EXPECT_EQ(Variant(param().mail_info).describe(),
              Variant(VariantMap{{"m2", VariantMap{{"id", 2}}}}).describe());
    EXPECT_TRUE(record().isFriendAlready(400));
    EXPECT_FALSE(record().isFriendAlready(6));
}

// What the towns hold, as one text.
std::string towns(const Param& p) {
    std::string out;
    for (const VariantList& town : p.townAnimals) out += describe(town) + "\n";
    for (const VariantList& town : p.townPlants) out += describe(town) + "\n";
    for (const fruitParamGroup& group : p.townFruits) {
        out += std::to_string(group.townNo) + ":";
        for (const auto& [fruit, count] : group.fruitCounts)
            out += " " + std::to_string(fruit) + "x" + std::to_string(count);
        out += "\n";
    }
    return out;
}

TEST_F(LargeMergeTest, WholeWorldListsGoIntoTheTownsAsOneRowAtATimeDoes) {
    std::mt19937 random(4747);
    VariantList animals, plants;
    for (int i = 0; i < 1500; ++i) {
        // Towns -1 to 15 (two outside), animal kinds that repeat within a town, a few rows that are no map.
        if (i % 97 == 0) {
            animals.push_back("not a row");
            plants.push_back(static_cast<double>(i));
            continue;
        }
        animals.push_back(VariantMap{{"id", i},
                                     {"stage", static_cast<int>(random() % 17) - 1},
                                     {"animal_id", static_cast<int>(random() % 40)},
                                     {"count", static_cast<int>(random() % 9)}});
        VariantMap plant{{"id", i},
                         {"plant_id", static_cast<int>(random() % 30)},
                         {"stage", static_cast<int>(random() % 17) - 1},
                         {"block_no", static_cast<int>(random() % 12) - 1},
                         {"position", static_cast<int>(random() % 6)}};
        if (i % 3 != 0) plant["fruit"] = VariantList{static_cast<int>(40 + random() % 3), 41};
        plants.push_back(std::move(plant));
    }

    // The town lists already hold rows, among them one whose "stage" is not its town's (it never matches)
    // and one that is no map.
    const auto seed = [] {
        record().resetClearDatailList();
        record().initFruitParam(Player::kTownCount);
        param().townPlants[3].push_back(
            VariantMap{{"id", 1}, {"stage", 4}, {"block_no", 2}, {"position", 1}, {"plant_id", 9}});
        param().townPlants[3].push_back("not a row");
        param().townAnimals[5].push_back("not a row");
        param().townAnimals[5].push_back(VariantMap{{"id", 1}, {"animal_id", 7}, {"stage", 5}, {"count", 1}});
    };

    seed();
    log_.clear();
    for (const Variant& row : animals) {
        const int town = valueOf(row.asVariantMap(), "stage").asInt();
        record().setTownAnimal(valueOf(row.asVariantMap(), "id").asInt(), town - 1,
                               valueOf(row.asVariantMap(), "animal_id").asInt(),
                               valueOf(row.asVariantMap(), "count").asInt());
    }
    for (const Variant& row : plants) record().setTownPlant(row.asVariantMap());
    const std::string oneByOne = towns(param());
    const std::vector<std::string> oneByOneLog = log_.lines();

    seed();
    log_.clear();
    record().setTownAnimals(animals);
    record().setTownPlants(plants);
    EXPECT_EQ(towns(param()), oneByOne);
    EXPECT_EQ(log_.lines(), oneByOneLog);
    EXPECT_FALSE(oneByOneLog.empty()) << "the rows outside the towns are logged";

    // Placed again, every row finds its place: nothing is added.
    const auto rowCount = [] {
        size_t rows = 0;
        for (const auto* lists : {&param().townAnimals, &param().townPlants})
            for (const VariantList& town : *lists) rows += town.size();
        return rows;
    };
    const size_t rowsBefore = rowCount();
    record().setTownAnimals(animals);
    record().setTownPlants(plants);
    const size_t rowsAfter = rowCount();
    EXPECT_EQ(rowsAfter, rowsBefore);
}

// Member names, kinds and values in iteration order: two rows that print the same here read the same.
std::string exactly(const Variant& row) {
    std::string out;
    for (const auto& [name, value] : row.asVariantMap()) {
        out += name + ":" + engine::toString(value.getType()) + "=" + value.describe();
        if (value.getType() == Variant::Type::VECTOR)
            for (const Variant& element : value.asVariantList())
                out += std::string(" ") + engine::toString(element.getType()) +
                       (std::signbit(element.asDouble()) ? "-" : "+");
        out += ";";
    }
    return out;
}

TEST_F(LargeMergeTest, APlantRowThatDiffersInAnyWayAReadCouldSeeIsWrittenAgain) {
    const VariantMap world =
        parse(R"({"id":5,"plant_id":6,"stage":3,"block_no":1,"position":2,"fruit":[0.0,41]})");
    record().setTownPlant(world);
    const std::string written = exactly(param().townPlants[2].front());

    // Rows already in the town at that block and position, each one way off what would be written.
    const std::vector<std::pair<const char*, VariantMap>> rows = {
        {"a fruit of -0.0",
         {{"id", 5},
          {"plant_id", 6},
          {"stage", 2},
          {"block_no", 1},
          {"position", 2},
          {"fruit", VariantList{-0.0, 41.0}}}},
        {"a fruit as an integer",
         {{"id", 5},
          {"plant_id", 6},
          {"stage", 2},
          {"block_no", 1},
          {"position", 2},
          {"fruit", VariantList{0, 41.0}}}},
        {"the id as a double",
         {{"id", 5.0},
          {"plant_id", 6},
          {"stage", 2},
          {"block_no", 1},
          {"position", 2},
          {"fruit", VariantList{0.0, 41.0}}}},
        {"another member",
         {{"id", 5},
          {"plant_id", 6},
          {"stage", 2},
          {"block_no", 1},
          {"position", 2},
          {"fruit", VariantList{0.0, 41.0}},
          {"growth", 1}}},
        {"members in another order",
         {{"plant_id", 6},
          {"id", 5},
          {"stage", 2},
          {"block_no", 1},
          {"position", 2},
          {"fruit", VariantList{0.0, 41.0}}}},
        {"one fruit more",
         {{"id", 5},
          {"plant_id", 6},
          {"stage", 2},
          {"block_no", 1},
          {"position", 2},
          {"fruit", VariantList{0.0, 41.0, 41.0}}}},
        {"another plant",
         {{"id", 5},
          {"plant_id", 7},
          {"stage", 2},
          {"block_no", 1},
          {"position", 2},
          {"fruit", VariantList{0.0, 41.0}}}},
    };
    for (const auto& [what, existing] : rows) {
        for (const bool whole : {false, true}) {
            param().townPlants[2] = VariantList{existing};
            if (whole)
                record().setTownPlants(VariantList{world});
            else
                record().setTownPlant(world);
            ASSERT_EQ(param().townPlants[2].size(), 1u) << what;
            EXPECT_EQ(exactly(param().townPlants[2].front()), written)
                << what << (whole ? " (whole list)" : "");
        }
    }
}

}  // namespace
}  // namespace playertest
