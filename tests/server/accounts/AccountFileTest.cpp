// The accounts file: accounts survive a restart, secrets are never stored in the clear, and a file that
// cannot be read is refused and left as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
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
    EXPECT_TRUE(fs::exists(file_));
    EXPECT_FALSE(fs::exists(file_ + ".tmp"));
}

TEST_F(AccountFileTest, BrokenRowsAreSkipped) {
    {
        std::ofstream out(file_, std::ios::trunc);
        out << R"({"version":1,"accounts":[5,{"user_id":-3},{"user_id":2000,"name":"kept","items":[[2,"x"],[4,3]],)"
               R"("world_plants":[{"id":9,"stage":1,"fruit":[1,"y"]}],"guardian_units":[[1],[0,1,2,3]]}]})";
    }
    startServer(withFile());
    const bool kept = server().withAccounts([](AccountStore& store) {
        const Account* account = store.find(2000);
        return store.size() == 1 && account != nullptr && account->name == "kept" &&
               account->itemCount(4) == 3 && account->items.count(2) == 0 &&
               account->worldPlants.size() == 1 && account->worldPlants[0].fruit.size() == 1 &&
               account->guardianUnits[1].animals[2] == 3;
    });
    EXPECT_TRUE(kept);
}

}  // namespace
}  // namespace loopback::testing
