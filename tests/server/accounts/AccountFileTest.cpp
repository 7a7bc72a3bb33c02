// The accounts file: accounts survive a restart, secrets are never stored in the clear, and a file that
// cannot be read is refused and left as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>

#include "server/ResultCode.h"
#include "server/support/WireClient.h"

namespace loopback::testing {
namespace {

namespace fs = std::filesystem;

class AccountFileTest : public ServerTest {
protected:
    void SetUp() override {
        folder_ =
            fs::temp_directory_path() / ("tarvessa-accounts-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        file_ = (folder_ / "accounts.json").string();
    }
    void TearDown() override {
        server_.reset();
        fs::remove_all(folder_);
    }
    LoopbackServerOptions withFile() {
        LoopbackServerOptions options = testOptions();
        options.accountsFile = file_;
        return options;
    }
    std::string fileText() const {
        std::ifstream in(file_, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path folder_;
    std::string file_;
};

TEST_F(AccountFileTest, AccountsSurviveARestart) {
    startServer(withFile());
    ASSERT_TRUE(client().createAccount("persist-token", "keeper").ok());
    ASSERT_TRUE(
        client().call("StartQuest", R"({"stage":1,"floor":2,"assistant_user_id":0,"pattern_no":0})").ok());
    ASSERT_TRUE(
        client()
            .call(
                "GetQuestResult",
                R"({"stage":1,"floor":2,"exp":120,"gold":900,"treasure_box":"","animal_capsule":"1","plant_capsule":"1","stb":0})")
            .ok());
    ASSERT_TRUE(client().call("BuyItem", R"({"shop_id":2,"buy_count":2})").ok());
    WireClient friendClient(server().port(), kTestKey);
    ASSERT_TRUE(friendClient.createAccount("friend-token", "pal").ok());
    const WireReply before = client().call("GetPlayerStatus");
    const int friendId = friendClient.call("GetPlayerStatus").intAt("user_info", "user_id");
    ASSERT_TRUE(client().call("SendFriendRequest", R"({"user_id":)" + std::to_string(friendId) + "}").ok());
    server().stop();

    startServer(withFile());
    WireReply login = client().login("persist-token");
    ASSERT_TRUE(login.ok()) << login.text;
    EXPECT_FALSE((*login.member("info"))["is_new_user"].GetBool());
    for (const char* key : {"user_id", "level", "experience", "coin", "stamina"})
        EXPECT_EQ(login.intAt("user_info", key), before.intAt("user_info", key)) << key;
    EXPECT_EQ(login.intAt("user_stage_info", "clear_floor"), 2);
    WireReply items = client().call("GetItemList");
    EXPECT_EQ((*items.member("user_item_info"))[0]["count"].GetInt(), 2);
    WireReply world = client().call("GetUserWorld", R"({"town_id":0})");
    EXPECT_EQ(world.member("world_animal_info")->Size(), 1u);
    EXPECT_EQ((*world.member("world_plant_info"))[0]["fruit"].Size(), 1u);
    EXPECT_EQ(client().call("GetFriendList").member("friend_request_info")->Size(), 1u);
    // New accounts keep counting up from the stored ones.
    WireClient late(server().port(), kTestKey);
    ASSERT_TRUE(late.createAccount("late-token").ok());
    EXPECT_GT(late.call("GetPlayerStatus").intAt("user_info", "user_id"), friendId);
}

TEST_F(AccountFileTest, FileKeepsNoSecretInTheClear) {
    startServer(withFile());
    ASSERT_TRUE(client().createAccount("very-secret-token").ok());
    ASSERT_TRUE(
        client()
            .call("BuyStone",
                  R"({"shop_id":1001,"purchase_info":"receipt-text-77","signature":"s","debug_flag":0})")
            .ok());
    ASSERT_TRUE(client().call("LoginWebId", R"({"web_id":"web-id-secret"})").ok());
    // Neither the file nor its journal of changes since the file was written.
    for (const std::string& path : {file_, file_ + ".journal"}) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream read;
        read << in.rdbuf();
        const std::string text = read.str();
        for (const char* secret :
             {"very-secret-token", "receipt-text-77", "web-id-secret", client().session.c_str()})
            EXPECT_EQ(text.find(secret), std::string::npos) << path << ": " << secret;
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0) << path;
        EXPECT_EQ(info.st_mode & 0777, 0600u) << path;
    }
    EXPECT_FALSE(fileText().empty());
    server().stop();
    EXPECT_EQ(fileText().find("receipt-text-77"), std::string::npos) << "the file folded in the journal";
}

TEST_F(AccountFileTest, UnreadableFileIsRefusedAndLeftAlone) {
    const char* contents[] = {"{ not json", "[]", R"({"version":99,"accounts":[]})"};
    for (const char* content : contents) {
        SCOPED_TRACE(content);
        {
            std::ofstream out(file_, std::ios::trunc);
            out << content;
        }
        LoopbackServer server(withFile());
        std::string error;
        EXPECT_FALSE(server.start(&error));
        EXPECT_NE(error.find(file_), std::string::npos) << error;
        EXPECT_EQ(fileText(), content);
    }
}

// A file whose ids would make the next new account take the id of a stored one is refused (an id the
// counter cannot go past, an id twice) or its counters are set past every stored id (a new user id has
// eight digits, whatever the file holds); no stored account is ever replaced.
TEST_F(AccountFileTest, IdsThatWouldLetANewAccountReplaceAStoredOneAreRefusedOrRepaired) {
    struct Case {
        const char* name;
        std::string file;
        int newId;                        // 0: refused
        std::map<int, std::string> kept;  // the stored accounts by id, with their names
    };
    const Case cases[] = {
        {"an id the counter cannot go past",
         R"({"version":1,"next_user_id":1001,"accounts":[{"user_id":1500,"name":"a"},)"
         R"({"user_id":2147483647,"name":"b"}]})",
         0,
         {}},
        {"an id above the account service's bound",
         R"({"version":1,"accounts":[{"user_id":1000000001,"name":"b"}]})",
         0,
         {}},
        {"one id twice",
         R"({"version":1,"accounts":[{"user_id":1500,"name":"a"},{"user_id":1500,"name":"b"}]})",
         0,
         {}},
        {"counters at the top",
         R"({"version":1,"next_user_id":2147483647,"next_row_id":2147483647,)"
         R"("accounts":[{"user_id":10001500,"name":"a"}]})",
         10001501,
         {{10001500, "a"}}},
        {"counters below the stored ids",
         R"({"version":1,"next_user_id":1001,"next_row_id":1,"accounts":[{"user_id":10001001,"name":"a"},)"
         R"({"user_id":10001002,"name":"b","mails":[{"id":70,"title":"kept"}]}]})",
         10001003,
         {{10001001, "a"}, {10001002, "b"}}},
        // Without a counter the next id goes on above the stored ones, and is never one of fewer than
        // eight digits, which the game's user search cannot find.
        {"no counter, eight-digit ids stored",
         R"({"version":1,"accounts":[{"user_id":10000005,"name":"a"},{"user_id":10000002,"name":"b"}]})",
         10000006,
         {{10000005, "a"}, {10000002, "b"}}},
        {"no counter, only short ids stored",
         R"({"version":1,"accounts":[{"user_id":1500,"name":"a"}]})",
         10000001,
         {{1500, "a"}}},
        {"no counter, no accounts", R"({"version":1,"accounts":[]})", 10000001, {}},
        {"a counter below eight digits", R"({"version":1,"next_user_id":2000,"accounts":[]})", 10000001, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(file_);
        fs::remove(file_ + ".journal");
        std::ofstream(file_, std::ios::trunc) << c.file;
        server_ = std::make_unique<LoopbackServer>(withFile());
        std::string error;
        if (c.newId == 0) {
            EXPECT_FALSE(server_->start(&error));
            EXPECT_NE(error.find(file_), std::string::npos) << error;
            EXPECT_EQ(fileText(), c.file);
            continue;
        }
        ASSERT_TRUE(server_->start(&error)) << error;
        WireClient newcomer(server_->port(), kTestKey);
        ASSERT_TRUE(newcomer.createAccount("new-token", "new").ok());
        EXPECT_EQ(newcomer.call("GetPlayerStatus").intAt("user_info", "user_id"), c.newId);
        server_->withAccounts([&](AccountStore& store) {
            EXPECT_EQ(store.size(), c.kept.size() + 1);
            for (const auto& [id, name] : c.kept) {
                const Account* stored = store.find(id);
                ASSERT_NE(stored, nullptr) << id;
                EXPECT_EQ(stored->name, name) << id;
            }
            const Account* created = store.find(c.newId);
            ASSERT_NE(created, nullptr);
            EXPECT_EQ(created->name, "new");
            if (const Account* stored = store.find(10001002)) {
                ASSERT_EQ(stored->mails.size(), 1u);
                EXPECT_EQ(stored->mails[0].title, "kept");
                // The new account's rows (its welcome present) take ids past every stored row.
                ASSERT_FALSE(created->mails.empty());
                for (const Mail& mail : created->mails) EXPECT_GT(mail.id, 70);
            }
        });
        server_.reset();
    }
}

TEST_F(AccountFileTest, MissingFileStartsEmptyAndIsWrittenOnChange) {
    startServer(withFile());
    EXPECT_FALSE(fs::exists(file_));
    ASSERT_TRUE(client().callWithoutSession("CheckReview").ok());
    EXPECT_FALSE(fs::exists(file_)) << "nothing changed, nothing written";
    ASSERT_TRUE(client().createAccount("first").ok());
    EXPECT_TRUE(eventually([&] { return fs::exists(file_); }));
    EXPECT_FALSE(fs::exists(file_ + ".tmp"));
}

// The file a rewrite writes off the state lock, from the accounts' recorded texts, is byte for byte the
// one save() writes from the store: the form on disk does not depend on which wrote it. Changes not yet
// recorded are not in it (the file names the last record it holds).
TEST_F(AccountFileTest, ASnapshotWritesTheFileSaveWrites) {
    AccountStore store;
    for (int n = 0; n < 3; ++n) store.create()->name = "before-" + std::to_string(n);
    store.setTracking(true);
    Account* changed = store.find(AccountStore::kFirstUserId);
    changed->coin = 77;
    changed->items[5] = 2;
    changed->mails.push_back(Mail{store.newRowId(), "t", "m \"quoted\" \u00e9"});
    store.create()->name = "after";
    store.remove(AccountStore::kFirstUserId + 1);
    store.friendRequests.push_back(
        {store.newRowId(), AccountStore::kFirstUserId, AccountStore::kFirstUserId + 2});
    ASSERT_TRUE(store.takeReceipt("receipt-1"));
    ASSERT_FALSE(store.takeChanges(1).empty());
    store.setJournalSequence(1);
    const std::string snapshotText = store.snapshot().text();
    std::string error;
    ASSERT_TRUE(store.save(file_, error)) << error;
    EXPECT_EQ(snapshotText, fileText());
    EXPECT_EQ(store.snapshot().bytes(), snapshotText.size());

    // Unrecorded: a receipt and a coin; the snapshot stays as of record 1.
    ASSERT_TRUE(store.takeReceipt("receipt-2"));
    store.find(AccountStore::kFirstUserId)->coin = 5;
    EXPECT_EQ(store.snapshot().text(), snapshotText);
}

// The bound a change is checked against before its record follows the accounts as they grow, shrink and
// go: never below what the file would take, and never far above it (the frame and the relation rows'
// widest form), so a store near its bound is not refused for accounts it no longer holds.
TEST_F(AccountFileTest, TheFileBoundFollowsTheAccountsAsTheyChange) {
    AccountStore store;
    store.setTracking(true);
    uint64_t record = 0;
    auto recordAndCheck = [&](const char* after) {
        SCOPED_TRACE(after);
        store.takeChanges(++record);
        store.setJournalSequence(record);
        const size_t bytes = store.snapshot().bytes();
        EXPECT_GE(store.savedBytesBound(), bytes);
        EXPECT_LE(store.savedBytesBound(), bytes + 512 + 128 * store.friendRequests.size());
    };
    for (int n = 0; n < 4; ++n) {
        Account* account = store.create();
        for (int item = 0; item < 300; ++item) account->items[item] = item;
    }
    recordAndCheck("four large accounts");
    store.find(AccountStore::kFirstUserId)->items.clear();
    recordAndCheck("one emptied");
    store.remove(AccountStore::kFirstUserId + 1);
    store.friendRequests.push_back(
        {store.newRowId(), AccountStore::kFirstUserId, AccountStore::kFirstUserId + 2});
    recordAndCheck("one removed, a request made");
    store.setTracking(true);
    recordAndCheck("tracking started again");
}

// A row or value of a shape the server never writes is damage: reading it as a default would drop the
// row, or zero the value, at the next save. The start is refused, the message names the row and field,
// and the file and its journal stay as they are.
TEST_F(AccountFileTest, ARowOfAnUnexpectedShapeStopsTheStartAndNamesIt) {
    const std::string good = R"({"user_id":10000001,"name":"a","coin":5})";
    struct Case {
        const char* name;
        std::string accounts;  // the "accounts" member
        std::vector<std::string> named;
    };
    const Case cases[] = {
        {"id 0", "[" + good + R"(,{"user_id":0,"name":"b"}])", {"row 2", "user_id", "0"}},
        {"id negative", R"([{"user_id":-3,"name":"b"}])", {"row 1", "user_id", "-3"}},
        {"id as text", R"([{"user_id":"10000002","name":"b"}])", {"row 1", "user_id", "\"10000002\""}},
        {"id a fraction", R"([{"user_id":10000002.5,"name":"b"}])", {"row 1", "user_id", "10000002.5"}},
        {"id 10^20", R"([{"user_id":100000000000000000000,"name":"b"}])", {"row 1", "user_id"}},
        {"id missing", "[" + good + R"(,{"name":"b"}])", {"row 2", "user_id"}},
        {"a row that is no object", "[" + good + ",5]", {"row 2", "not an object"}},
        {"accounts not a list", good, {"\"accounts\"", "not a list"}},
        {"accounts missing", "", {"\"accounts\""}},
        {"a coin of 10^20", R"([{"user_id":10000001,"coin":100000000000000000000}])", {"row 1", "\"coin\""}},
        {"a coin as text", R"([{"user_id":10000001,"coin":"999"}])", {"row 1", "\"coin\"", "\"999\""}},
        {"a name that is a number", R"([{"user_id":10000001,"name":7}])", {"row 1", "\"name\""}},
        {"a list that is not one", R"([{"user_id":10000001,"items":{"2":3}}])", {"row 1", "\"items\""}},
        // Entries inside a row's lists: skipping one would drop an item, a fruit or a mail at the next save.
        {"an item count that is text",
         R"([{"user_id":10000001,"items":[[4,3],[2,"x"]]}])",
         {"row 1", "\"items\" entry 2", "\"x\""}},
        {"an item pair of three",
         R"([{"user_id":10000001,"items":[[2,3,4]]}])",
         {"row 1", "\"items\" entry 1"}},
        {"a library entry that is text",
         R"([{"user_id":10000001,"plant_library":[3,"4"]}])",
         {"row 1", "\"plant_library\" entry 2"}},
        {"a link that is a number",
         R"([{"user_id":10000001,"sns_links":[7]}])",
         {"row 1", "\"sns_links\" entry 1"}},
        {"a fruit that is text",
         R"([{"user_id":10000001,"world_plants":[{"id":9,"stage":1,"fruit":[1,"y"]}]}])",
         {"row 1", "\"world_plants\" entry 1", "\"fruit\""}},
        {"a mail that is no object", R"([{"user_id":10000001,"mails":[5]}])", {"row 1", "\"mails\" entry 1"}},
        {"a mail title that is a number",
         R"([{"user_id":10000001,"mails":[{"id":3,"title":4}]}])",
         {"row 1", "\"mails\" entry 1", "\"title\""}},
        {"a guardian unit of the wrong length",
         R"([{"user_id":10000001,"guardian_units":[[1],[0,1,2,3]]}])",
         {"row 1", "\"guardian_units\" entry 1"}},
        {"a warehouse plant with a text count",
         R"([{"user_id":10000001,"warehouse_plants":[[1,2,"3"]]}])",
         {"row 1", "\"warehouse_plants\" entry 1"}},
        {"a bingo card without its level",
         R"([{"user_id":10000001,"bingo":[{"panels":[1]}]}])",
         {"row 1", "\"bingo\" entry 1", "\"lv\""}},
        {"bingo panels that are text",
         R"([{"user_id":10000001,"bingo":[{"lv":1,"panels":["a"]}]}])",
         {"row 1", "\"bingo\" entry 1", "\"panels\""}},
    };
    const std::string journal = R"({"seq":1,"next_user_id":10000002,"next_row_id":1,"accounts":[]})"
                                "\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = std::string(R"({"version":1,"next_user_id":10000003)") +
                                 (c.accounts.empty() ? "" : ",\"accounts\":" + c.accounts) + "}";
        std::ofstream(file_, std::ios::trunc) << file;
        std::ofstream(file_ + ".journal", std::ios::trunc) << journal;
        LoopbackServer server(withFile());
        std::string error;
        EXPECT_FALSE(server.start(&error));
        EXPECT_NE(error.find(file_), std::string::npos) << error;
        for (const std::string& part : c.named) EXPECT_NE(error.find(part), std::string::npos) << error;
        EXPECT_EQ(fileText(), file) << "left untouched";
        std::ifstream in(file_ + ".journal", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), journal) << "left untouched";
    }
}

// The file has one bound for writing and reading: a change that would take the file past it is refused
// and undone (its reply is an error), the store at the bound saves at the stop and starts again.
TEST_F(AccountFileTest, AStoreAtItsBoundSavesAndStartsAgain) {
    constexpr size_t kBound = 64 * 1024;
    LoopbackServerOptions options = withFile();
    options.accountsFileBytes = kBound;
    startServer(options);
    std::vector<std::unique_ptr<WireClient>> players;
    int refused = 0;
    for (int n = 0; n < 400 && refused == 0; ++n) {
        players.push_back(std::make_unique<WireClient>(server().port(), kTestKey));
        WireReply created = players.back()->createAccount("bound-" + std::to_string(n), "p");
        if (!created.ok()) {
            ASSERT_EQ(created.resultCode, kNotKept);
            ++refused;
            players.pop_back();
        }
    }
    ASSERT_EQ(refused, 1) << "the bound was never reached";
    const size_t kept = players.size();
    // The refused account was undone, not only left unsaved; every player before it still plays.
    EXPECT_EQ(server().withAccounts([](AccountStore& store) { return store.size(); }), kept);
    EXPECT_TRUE(players.front()->call("GetPlayerStatus").ok());
    ASSERT_TRUE(server().stop());
    EXPECT_LE(fs::file_size(file_), kBound);
    EXPECT_GT(fs::file_size(file_), kBound * 3 / 4) << "the store did not come near its bound";
    LoopbackServer again(options);
    std::string error;
    ASSERT_TRUE(again.start(&error)) << error;
    EXPECT_EQ(again.withAccounts([](AccountStore& store) { return store.size(); }), kept);
    WireClient first(again.port(), kTestKey);
    EXPECT_TRUE(first.login("bound-0").ok());
}

}  // namespace
}  // namespace loopback::testing
