// Every command operation of the client, each sent over real loopback HTTP to a scripted server: the path it
// goes to and its decrypted JSON body, compared as parsed JSON with what the row expects.
#include <gtest/gtest.h>

#include <set>

#include "net/ServerCommands.h"
#include "net/client/support/ClientFixture.h"
#include "net/client/support/CommandRows.h"
#include "net/client/support/ScriptedServer.h"
#include "server/CommandTable.h"

namespace nettest {
namespace {

using engine::VariantMap;

constexpr const char* kSession = "sess-42";

class CommandTableTest : public ClientFixture {};

TEST_F(CommandTableTest, EveryOperationSendsItsCommandWithItsFieldsAndTheSessionRule) {
    ScriptedServer server([](const Received& request, size_t) {
        const bool login = request.path.find("/Login") != std::string::npos;
        return Reply{200,
                     encodeReply(login ? R"({"result_code":0,"result":{"info":{"session_id":"sess-42"}}})"
                                       : R"({"result_code":0,"result":{}})")};
    });
    pointAt(server.host());
    engine::UserDefault::getInstance()->setStringForKey("token", "tok-1");
    engine::UserDefault::getInstance()->setStringForKey("UUID", "dev-1");
    // A login first, so the session rule is seen with a session id to send.
    ASSERT_TRUE(api()->serverApi_Login_token());
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(api()->getSessionId(), kSession);

    std::set<std::string> commands;
    for (const CommandRow& row : commandRows()) {
        SCOPED_TRACE(row.operation);
        const size_t before = server.count();
        ASSERT_TRUE(row.call(*api()));
        ASSERT_TRUE(waitIdle());
        ASSERT_EQ(server.count(), before + 1);
        const Received request = server.received().back();
        EXPECT_EQ(request.path, std::string("/tarvessa/api/") + row.command);
        VariantMap expected{{"app_version", kAppVersion}};
        if (row.data) expected["data"] = parse(row.data);
        if (row.session) expected["session_id"] = kSession;
        const std::string body = decodeRequest(request.body);
        const VariantMap actual = parse(body);
        EXPECT_EQ(canonical(actual), canonical(expected));
        commands.insert(row.command);
    }
    // The catalogue: 84 operations over 80 commands; the table holds all but the device-account creation,
    // which the next test takes (its identifier is new on every call).
    std::set<std::string> operations;
    for (const CommandRow& row : commandRows()) {
        const std::string label = row.operation;
        operations.insert(label.substr(0, label.find(' ')));
    }
    EXPECT_EQ(operations.size(), 83u);
    EXPECT_EQ(commands.size(), 80u);
}

// Against replies that never decode: the client sends again only what the server's own table says leaves
// the accounts unchanged, so a lost reply can never make the server apply a command twice.
TEST_F(CommandTableTest, NoOperationTheServerCountsAsChangingIsSentAgainAfterAnUndecodableReply) {
    ScriptedServer server([](const Received&, size_t) { return Reply{200, ""}; });
    pointAt(server.host());
    engine::UserDefault::getInstance()->setStringForKey("token", "tok-1");
    engine::UserDefault::getInstance()->setStringForKey("UUID", "dev-1");
    for (const CommandRow& row : commandRows()) {
        SCOPED_TRACE(row.operation);
        const loopback::CommandEntry* entry = loopback::CommandTable::find(row.command);
        ASSERT_NE(entry, nullptr) << "the server does not know " << row.command;
        const size_t before = server.count();
        ASSERT_TRUE(row.call(*api()));
        ASSERT_TRUE(waitIdle());
        const size_t sent = server.count() - before;
        if (entry->changes) {
            EXPECT_EQ(sent, 1u) << row.command << " changes accounts";
        }
        EXPECT_EQ(sent > 1, ServerCommands::isRead(row.command));
        EXPECT_FALSE(api()->checkHttpStatuCode()) << "every one ends as a failed exchange";
    }
}

TEST_F(CommandTableTest, IdListsKeepTheVectorsOrderDuplicatesAndSigns) {
    ScriptedServer server([](const Received&, size_t) {
        return Reply{200, encodeReply(R"({"result":{}})")};
    });
    pointAt(server.host());
    api()->serverApi_GetQuestResult(0, 0, 0, 0, {9, 3, 9}, {-2, 6}, {2147483647, -2147483647 - 1}, false);
    ASSERT_TRUE(waitIdle());
    const VariantMap data =
        engine::valueOf(parse(decodeRequest(server.received().back().body)), "data").asVariantMap();
    EXPECT_EQ(engine::valueOf(data, "treasure_box").asString(), "9,3,9");
    EXPECT_EQ(engine::valueOf(data, "animal_capsule").asString(), "-2,6");
    EXPECT_EQ(engine::valueOf(data, "plant_capsule").asString(), "2147483647,-2147483648");
}

TEST_F(CommandTableTest, CreatingADeviceAccountSendsTheNewIdentifierWithBirthYearAndMonth) {
    ScriptedServer server([](const Received&, size_t) {
        return Reply{200, encodeReply(R"({"result":{}})")};
    });
    pointAt(server.host());
    ASSERT_TRUE(api()->serverApi_CreateUser_uuid("ゆうしゃ", "巨人", 2006, 12, 1));
    ASSERT_TRUE(waitIdle());
    const Received request = server.received().back();
    EXPECT_EQ(request.path, "/tarvessa/api/CreateUser");
    const std::string device = engine::UserDefault::getInstance()->getStringForKey("UUID");
    const VariantMap expected =
        parse(R"({"data":{"user_name":"ゆうしゃ","giant_name":"巨人","user_gender":1,"year":2006,)"
              R"("month":12,"system_info":{"device_unique_identifier":")" +
              device + R"("}},"app_version":"1.2.2"})");
    EXPECT_EQ(canonical(parse(decodeRequest(request.body))), canonical(expected));
}

}  // namespace
}  // namespace nettest
