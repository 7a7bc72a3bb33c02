// The reply merge end to end: replies come from a loopback server through the game-API client, and
// serverDataUpdate takes the accumulated result into the record key by key in its fixed order, each key
// only with its type, and empties the result; nothing while a command is pending.
#include <functional>
#include <mutex>

#include "data/PlayerManager.h"
#include "engine/system/support/VariantPrinter.h"
#include "net/client/support/ClientFixture.h"
#include "net/client/support/ScriptedServer.h"

namespace playertest {
namespace {

using engine::valueOf;
using engine::Variant;
using engine::VariantList;
using engine::VariantMap;
using Param = Player::PlayerParam;

// Every key the merge takes, a value of its type, and the field it lands in.
struct KeyRow {
    // Name of the key inside the reply's "result" object. It is a C string, so the tests wrap it
    // in std::string before comparing; a bare == would compare addresses instead of text.
    const char* key;
    // JSON text pasted unchanged into the reply, so it has to be valid JSON by itself. Its first
    // character also tells wrongTypeFor what type the key takes.
    const char* value;
    // Reads the value back out of the record as a Variant, so that maps, lists, strings and
    // booleans can be compared and printed alike.
    std::function<Variant(const Param&)> field;
};

// The member pointer is a template argument, so each field gets a plain function of its own that
// fits KeyRow::field without a capture. It works only for fields whose type a Variant can be built
// from.
template <auto Field>
Variant fieldOf(const Param& p) {
    return Variant(p.*Field);
}

// Built on the first call and shared by the tests afterwards. The rows for user_info and
// user_stage_info read a single member instead of the whole map: user_info keeps members that a
// reply lacks, so the whole map would not equal what was sent.
const std::vector<KeyRow>& keyRows() {
    static const std::vector<KeyRow> rows = {
        {"user_info", R"({"stamina":31})", [](const Param& p) { return valueOf(p.user_info, "stamina"); }},
        {"info", R"({"is_new_user":true})", fieldOf<&Param::info>},
        {"item_info", R"([{"i":1}])", fieldOf<&Param::item_info>},
        {"shop_info", R"([{"i":2}])", fieldOf<&Param::shop_info>},
        {"plant_info", R"([{"i":3}])", fieldOf<&Param::plant_info>},
        {"animal_info", R"([{"i":4}])", fieldOf<&Param::animal_info>},
        {"mail_info", R"({"m1":{"id":1}})", fieldOf<&Param::mail_info>},
        {"takeover_info", R"([{"i":5}])", fieldOf<&Param::takeover_info>},
        {"user_list", R"([{"name":"u"}])", fieldOf<&Param::user_list>},
        {"purchase_item", R"([{"i":6}])", fieldOf<&Param::purchase_item>},
        {"purchase_info", R"([{"add_num":7}])", fieldOf<&Param::purchase_info>},
        {"friend_info", R"([{"user_id":8}])", fieldOf<&Param::friend_info>},
        {"friend_request_info", R"([{"i":9}])", fieldOf<&Param::friend_request_info>},
        {"friend_requested_info", R"([{"i":10}])", fieldOf<&Param::friend_requested_info>},
        {"blacklist_info", R"([{"i":11}])", fieldOf<&Param::blacklist_info>},
        {"customize_giant_info", R"([{"pattern_no":1}])", fieldOf<&Param::customize_giant_info>},
        {"customize_user_info", R"({"user_gender":1})", fieldOf<&Param::customize_user_info>},
        {"search_user_info", R"({"user_id":12})", fieldOf<&Param::search_user_info>},
        {"user_item_info", R"([{"item_id":5,"count":3}])", fieldOf<&Param::user_item_info>},
        {"sell_item_info", R"([{"i":13}])", fieldOf<&Param::sell_item_info>},
        {"friend_animal_info", R"([{"i":14}])", fieldOf<&Param::friend_animal_info>},
        {"bonus_info", R"([{"item_id":15}])", fieldOf<&Param::bonus_info>},
        {"next_bonus_info", R"([{"item_id":16}])", fieldOf<&Param::next_bonus_info>},
        {"animal_library_info", R"([{"i":17}])", fieldOf<&Param::animal_library_info>},
        {"plant_library_info", R"([{"i":18}])", fieldOf<&Param::plant_library_info>},
        {"user_armor_info", R"([{"i":19}])", fieldOf<&Param::user_armor_info>},
        {"user_costume_info", R"([{"i":20}])", fieldOf<&Param::user_costume_info>},
        {"quest_clear_info", R"({"now_exp":21})", fieldOf<&Param::quest_clear_info>},
        {"get_animal_info", R"([{"get":2}])", fieldOf<&Param::get_animal_info>},
        {"get_plant_info", R"([{"get":1}])", fieldOf<&Param::get_plant_info>},
        {"get_treasure_info", R"([{"i":22}])", fieldOf<&Param::get_treasure_info>},
        {"user_animal_info", R"({"a":{"id":1,"count":2}})", fieldOf<&Param::user_animal_info>},
        {"user_plant_info", R"({"p":{"id":2,"count":3}})", fieldOf<&Param::user_plant_info>},
        {"word_tutorial_info", R"([{"tutorial_id":3}])", fieldOf<&Param::word_tutorial_info>},
        {"filter_word", R"("ば**")", fieldOf<&Param::filter_word>},
        {"replaced", R"(true)", fieldOf<&Param::replaced>},
        {"town_clear_info", R"([{"stage":1,"clear":true}])", fieldOf<&Param::town_clear_info>},
        {"user_stage_info", R"({"clear_stage":4})",
         [](const Param& p) { return valueOf(p.user_stage_info, "clear_stage"); }},
        {"world_animal_info", R"([{"id":1,"stage":1}])", fieldOf<&Param::world_animal_info>},
        {"world_plant_info", R"([{"id":2,"stage":1}])", fieldOf<&Param::world_plant_info>},
        {"ad_lottery_info", R"({"item_id":23})", fieldOf<&Param::ad_lottery_info>},
        {"warehouse_animal_info", R"([{"i":24}])", fieldOf<&Param::warehouse_animal_info>},
        {"warehouse_plant_info", R"([{"i":25}])", fieldOf<&Param::warehouse_plant_info>},
        {"harvest_check_info", R"({"is_harvest":true})", fieldOf<&Param::harvest_check_info>},
        {"harvest_history_info", R"([{"price":26}])", fieldOf<&Param::harvest_history_info>},
        {"harvest_result_info", R"({"price":27})", fieldOf<&Param::harvest_result_info>},
        {"user_config_info", R"({"param_bgm":1})", fieldOf<&Param::user_config_info>},
        {"event_info", R"([{"id":9,"type":1}])", fieldOf<&Param::event_info>},
        {"bingo_info", R"([{"i":28}])", fieldOf<&Param::bingo_info>},
        {"bingo_panel_info", R"([{"lv":1,"clear":2}])", fieldOf<&Param::bingo_panel_info>},
        {"bingo_prize_info", R"([{"lv":1}])", fieldOf<&Param::bingo_prize_info>},
    };
    return rows;
}

// A value of a type the key does not take.
std::string wrongTypeFor(const std::string& value) {
    // The first character decides: a list is swapped for a map, a map for a list, and a string or
    // boolean for the integer 1. For [{"i":1}] the result is {"x":1}. The text must not be empty,
    // because front() needs a first character.
    switch (value.front()) {
        case '[':
            return R"({"x":1})";
        case '{':
            return R"([{"x":1}])";
        case '"':
            return "1";
        default:
            return "1";  // "replaced" sent as an integer
    }
}

// Every field the merge writes, as one text (map members in key order).
std::string dump(const Param& p) {
    std::string out;
    // The canonical form makes two dumps equal whenever the values are equal, so a test can
    // compare the record before and after a merge as plain strings.
    for (const KeyRow& row : keyRows())
        out += std::string(row.key) + "=" + nettest::canonical(row.field(p)) + "\n";
    // The table's user_info row shows only stamina. The whole map is added here so that a change
    // to another of its members also shows up as a difference.
    return out + "user_info=" + nettest::canonical(Variant(p.user_info)) + "\n";
}

// Drives the merge through real requests: the scripted server gives the same prepared envelope to
// whatever command arrives, until answerWith replaces it. The reply's keys therefore depend on the
// test alone and not on the command sent.
class ReplyMergeTest : public nettest::ClientFixture {
protected:
    ReplyMergeTest()
        : server_([this](const nettest::Received&, size_t) {
              // Held while the reply is put together, so that it cannot combine the envelope of
              // one answerWith call with the delay of another.
              std::lock_guard<std::mutex> lock(mutex_);
              return nettest::Reply{200, nettest::encodeReply(envelope_), delayMs_};
          }) {}

    void SetUp() override {
        // The base fixture is set up first; then the client is pointed at the scripted server, and
        // the manager is initialised last, before a test sends its first command.
        nettest::ClientFixture::SetUp();
        pointAt(server_.host());
        manager()->init();
    }

    static PlayerManager* manager() { return PlayerManager::getInstance(); }
    static Param& param() { return PlayerManager::getInstance()->player->playerParam; }

    // The argument must be a complete JSON object, since it is placed directly after "result":.
    // The delay falls back to 0 whenever it is not given, so a slow answer does not carry over to
    // the next one.
    void answerWith(const std::string& resultJson, int delayMs = 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        envelope_ = R"({"result_code":0,"server_time":1500000000,"result":)" + resultJson + "}";
        delayMs_ = delayMs;
    }

    // One command answered with that result, then the merge.
    void deliverAndMerge(const std::string& resultJson) {
        answerWith(resultJson);
        api()->serverApi_GetPlayerStatus();
        // The merge does nothing while a command is pending, so the reply has to be in first. A
        // failed ASSERT returns from this helper only; the calling test carries on with its own
        // checks.
        ASSERT_TRUE(waitIdle());
        manager()->serverDataUpdate();
    }

    // Guards envelope_ and delayMs_, which the test writes and the server's handler reads.
    std::mutex mutex_;
    // A well-formed reply with no keys, for a command sent before answerWith has been called.
    std::string envelope_ = R"({"result_code":0,"result":{}})";
    int delayMs_ = 0;
    // Declared last because its handler uses the three members above: they are constructed before
    // the server and destroyed after it.
    nettest::ScriptedServer server_;
};

TEST_F(ReplyMergeTest, EveryKeyIsTakenIntoItsFieldAndTheResultIsEmptiedAfterwards) {
    std::string result = "{";
    // Every row leaves a trailing comma, and the closing brace then overwrites the last one. This
    // relies on the table having at least one row; otherwise the opening brace would be
    // overwritten.
    for (const KeyRow& row : keyRows()) result += "\"" + std::string(row.key) + "\":" + row.value + ",";
    result.back() = '}';
    deliverAndMerge(result);

    const VariantMap sent = nettest::parse(result);
    for (const KeyRow& row : keyRows()) {
        const Variant& value = valueOf(sent, row.key);
        // The expected value is narrowed in the same way as the row's reader: for user_info the
        // sent {"stamina":31} is reduced to 31, and for user_stage_info {"clear_stage":4} to 4.
        const Variant expected =
            row.key == std::string("user_info")         ? valueOf(value.asVariantMap(), "stamina")
            : row.key == std::string("user_stage_info") ? valueOf(value.asVariantMap(), "clear_stage")
                                                        : value;
        EXPECT_EQ(row.field(param()), expected) << row.key;
    }
    EXPECT_EQ(valueOf(param().user_info, "name").asString(), "zu")
        << "user_info keeps the members a reply lacks";
    EXPECT_EQ(valueOf(param().user_stage_info, "last_play_stage").asInt(), 0);
    // Once the result is empty, a further merge without a new reply has no keys to take a second
    // time.
    EXPECT_TRUE(api()->getResultData().empty());
}

TEST_F(ReplyMergeTest, AKeyOfAnotherTypeIsSkippedAndTheOtherKeysOfTheReplyAreStillTaken) {
    for (const KeyRow& row : keyRows()) {
        // Each key is tried with a value of another type and with null, because both have to leave
        // the field as it was.
        for (const std::string& wrong : {wrongTypeFor(row.value), std::string("null")}) {
            const std::string before = dump(param());
            const bool userInfo = row.key == std::string("user_info");
            // Every key except user_info travels with a valid user_info. Its stamina of 7 must
            // arrive, which proves that the bad key alone was skipped and not the whole reply.
            deliverAndMerge(R"({")" + std::string(row.key) + "\":" + wrong +
                            (userInfo ? "" : R"(,"user_info":{"stamina":7})") + "}");
            if (userInfo) {
                EXPECT_EQ(dump(param()), before) << row.key << " sent as " << wrong;
                continue;
            }
            EXPECT_EQ(valueOf(param().user_info, "stamina").asInt(), 7)
                << "beside " << row.key << " " << wrong;
            // The valid companion key changed stamina from 50 to 7. Putting 50 back leaves only
            // the effect of the bad key in the comparison, so this number must match the stamina
            // of a freshly initialised record.
            param().user_info["stamina"] = 50;
            EXPECT_EQ(dump(param()), before) << row.key << " sent as " << wrong;
        }
    }
}

TEST_F(ReplyMergeTest, KeysOutsideTheTableChangeNothing) {
    const std::string before = dump(param());
    deliverAndMerge(R"({"user_block_info":{"a":1},"system_config":[1,2],"town_clear":[{"stage":1}]})");
    EXPECT_EQ(dump(param()), before);
    // A town_clear at the top level of the result is not a key of the merge. The list gets into
    // user_info only as a member of user_info itself or through town_clear_info.
    EXPECT_EQ(valueOf(param().user_info, "town_clear").getType(), Variant::Type::NONE);
    EXPECT_TRUE(api()->getResultData().empty());
}

TEST_F(ReplyMergeTest, TownClearInfoOverridesTheTownClearThatUserInfoBrought) {
    // Both keys end up in the town_clear member of user_info, so the merge order decides.
    // town_clear_info is taken later and replaces the list as a whole: the row for stage 9 is
    // gone, not merged with the one for stage 2.
    deliverAndMerge(
        R"({"user_info":{"town_clear":[{"stage":9,"clear":false}]},"town_clear_info":[{"stage":2,"clear":true}]})");
    EXPECT_EQ(nettest::canonical(valueOf(param().user_info, "town_clear")), R"([{"clear":true,"stage":2}])");
    EXPECT_TRUE(manager()->getIsTownClear(2));
    EXPECT_FALSE(manager()->getIsTownClear(9));
}

TEST_F(ReplyMergeTest, ReplacedOnlyAsABooleanAndAnEmptyListEmptiesItsField) {
    // The integer 1 is not converted to true; the key is skipped while the friend_info beside it
    // is still taken.
    deliverAndMerge(R"({"replaced":1,"friend_info":[{"user_id":3}]})");
    EXPECT_FALSE(param().replaced);
    EXPECT_EQ(param().friend_info.size(), 1u);
    deliverAndMerge(R"({"replaced":true})");
    EXPECT_TRUE(param().replaced);
    EXPECT_EQ(param().friend_info.size(), 1u) << "a reply without the key leaves the list";
    // An empty list is a value of the right type and is taken like any other, unlike a missing
    // key, which leaves the field alone.
    deliverAndMerge(R"({"friend_info":[]})");
    EXPECT_TRUE(param().friend_info.empty());
}

TEST_F(ReplyMergeTest, WhileACommandIsPendingNothingChangesAndNoReplyIsLost) {
    // This reply is received but deliberately not merged, so the client already holds a result
    // when the next command starts.
    answerWith(R"({"user_info":{"stamina":11},"friend_info":[{"user_id":1}]})");
    api()->serverApi_GetPlayerStatus();
    ASSERT_TRUE(waitIdle());
    // The 300 ms delay keeps the second command pending while the checks and the refused merge
    // below run.
    answerWith(R"({"shop_info":[{"id":12}]})", 300);
    api()->serverApi_GetItemList();
    ASSERT_TRUE(api()->isWorking());

    const std::string before = dump(param());
    manager()->serverDataUpdate();
    EXPECT_EQ(dump(param()), before);
    EXPECT_EQ(valueOf(api()->getResultData(), "friend_info").asVariantList().size(), 1u)
        << "the accumulated result waits for the next merge";

    ASSERT_TRUE(waitIdle());
    // The accumulated result now holds the keys of both replies, so a single merge brings stamina
    // and the friend from the first and the shop row from the second.
    manager()->serverDataUpdate();
    EXPECT_EQ(valueOf(param().user_info, "stamina").asInt(), 11);
    EXPECT_EQ(param().friend_info.size(), 1u);
    EXPECT_EQ(param().shop_info.size(), 1u);
    EXPECT_TRUE(api()->getResultData().empty());
}

}  // namespace
}  // namespace playertest
