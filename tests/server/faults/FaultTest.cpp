// Faults injected per command: their text form, and what the game receives over loopback HTTP for each.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "server/CommandTable.h"
#include "server/Fault.h"
#include "server/ResultCode.h"
#include "server/support/WireClient.h"

namespace loopback::testing {
namespace {

// Every row is compared field by field with a whole Fault, so an option that also changed a field
// it does not name would fail here.
TEST(FaultTextTest, ParsesEveryOption) {
    struct Case {
        const char* text;
        const char* command;
        Fault expected;
    };
    // Starts from a default Fault and applies the row's setter, so a row states just what its text
    // changes. The other fields must come out of parseFault at their defaults: for "A:drop" that
    // covers the codes, the body, the delay and both counts.
    auto fault = [](auto&& set) {
        Fault f;
        set(f);
        return f;
    };
    const Case cases[] = {
        {"StartQuest:result=29,api=5", "StartQuest",
         fault([](Fault& f) { f.resultCode = 29, f.apiCode = 5; })},
        {"Login:http=500", "Login", fault([](Fault& f) { f.httpStatus = 500; })},
        {"*:body=empty", "*", fault([](Fault& f) { f.body = Fault::Body::Empty; })},
        {"A:body=notgzip", "A", fault([](Fault& f) { f.body = Fault::Body::NotGzip; })},
        {"A:body=truncated,times=3", "A",
         fault([](Fault& f) { f.body = Fault::Body::TruncatedGzip, f.times = 3; })},
        {"A:body=garbage", "A", fault([](Fault& f) { f.body = Fault::Body::Garbage; })},
        {"A:delay=250", "A", fault([](Fault& f) { f.delayMs = 250; })},
        {"A:drop", "A", fault([](Fault& f) { f.dropConnection = true; })},
        {"A:skip=2,times=1", "A", fault([](Fault& f) { f.skip = 2, f.times = 1; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        const auto parsed = parseFault(c.text, error);
        // Stops the test before parsed is dereferenced below. The error text goes into the failure
        // message.
        ASSERT_TRUE(parsed) << error;
        EXPECT_EQ(parsed->command, c.command);
        EXPECT_EQ(parsed->fault.resultCode, c.expected.resultCode);
        EXPECT_EQ(parsed->fault.apiCode, c.expected.apiCode);
        EXPECT_EQ(parsed->fault.httpStatus, c.expected.httpStatus);
        EXPECT_EQ(parsed->fault.body, c.expected.body);
        EXPECT_EQ(parsed->fault.delayMs, c.expected.delayMs);
        EXPECT_EQ(parsed->fault.dropConnection, c.expected.dropConnection);
        EXPECT_EQ(parsed->fault.skip, c.expected.skip);
        EXPECT_EQ(parsed->fault.times, c.expected.times);
    }
}

// Each text breaks one rule of the form: no command, no options, an option without its value, a
// value that is not a number, an unknown option or body, or an empty option between two commas. 99
// and 600 lie just outside the accepted HTTP statuses, a count of 0 hits is refused, and "drop"
// takes no value.
TEST(FaultTextTest, RefusesMalformedText) {
    for (const char* text : {"", "StartQuest", "StartQuest:", ":result=1", "A:result", "A:result=x",
                             "A:http=99", "A:http=600", "A:body=zip", "A:delay=-1", "A:times=0", "A:drop=1",
                             "A:skip", "A:skip=-1", "A:colour=red", "A:result=1,,http=500"}) {
        SCOPED_TRACE(text);
        std::string error;
        EXPECT_FALSE(parseFault(text, error));
        // A refusal must also say why, since the control endpoint sends this kind of text back to
        // its caller.
        EXPECT_FALSE(error.empty());
    }
}

class FaultTest : public ServerTest {
protected:
    // The base set-up is called by hand because the override hides it, and it comes first because
    // the account is made through client(). A failed ASSERT here keeps the test body from running.
    void SetUp() override {
        ServerTest::SetUp();
        ASSERT_TRUE(client().createAccount("token-F").ok());
    }
    // Asks the server anew with GetPlayerStatus on each call, so a fault set on that command or on
    // "*" would hit this reading too. The tests that use it fault StartQuest alone.
    int stamina() { return client().call("GetPlayerStatus").intAt("user_info", "stamina"); }
    WireReply startQuest() {
        return client().call("StartQuest", R"({"stage":1,"floor":0,"assistant_user_id":0,"pattern_no":0})");
    }
};

TEST_F(FaultTest, ErrorCodeReplacesTheCommand) {
    Fault fault;
    fault.resultCode = 29;
    fault.apiCode = 5;
    server().setFault("StartQuest", fault);
    // Read before the faulted start so that the later reading can show that no stamina was spent.
    const int before = stamina();
    WireReply reply = startQuest();
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.resultCode, 29);
    EXPECT_EQ(reply.apiCode, 5);
    // The refusal is still a well-formed envelope with its server time, but it carries no "result"
    // member.
    EXPECT_FALSE(reply.envelope.HasMember("result"));
    EXPECT_TRUE(reply.envelope.HasMember("server_time"));
    EXPECT_EQ(stamina(), before) << "a faulted command must not run";

    // An apiCode of -1 leaves the command's own code from the table in the reply. Setting the
    // fault again replaces the one already set for the command, so the 5 from above must be gone.
    fault.apiCode = -1;
    server().setFault("StartQuest", fault);
    EXPECT_EQ(startQuest().apiCode, CommandTable::find("StartQuest")->apiCode);
}

TEST_F(FaultTest, SpoiledReplies) {
    struct Case {
        const char* name;
        Fault::Body body;
        // Whether the body's length is a multiple of 16, the cipher's block size. An empty body
        // counts as whole, since 0 % 16 is 0.
        bool wholeBlocks;
        bool gunzips;  // what the game's decoding makes of it
    };
    const Case cases[] = {
        {"empty", Fault::Body::Empty, true, false},
        {"not gzip", Fault::Body::NotGzip, true, false},
        {"truncated gzip", Fault::Body::TruncatedGzip, true, true},
        {"garbage", Fault::Body::Garbage, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fault fault;
        fault.body = c.body;
        server().setFault("GetPlayerStatus", fault);
        WireReply reply = client().call("GetPlayerStatus");
        // The spoiling happens inside the body: the HTTP exchange still succeeds with status 200,
        // and the damage shows in the decoding.
        ASSERT_TRUE(reply.transportOk);
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body.size() % 16 == 0, c.wholeBlocks);
        // The truncated body is the one case with text: it inflates part of the way, yet its JSON
        // is cut off, so the envelope check below fails for it as for the others.
        EXPECT_EQ(!reply.text.empty(), c.gunzips);
        EXPECT_FALSE(reply.envelope.IsObject()) << "a spoiled reply never parses: " << reply.text;
    }
    // The truncated member inflates to the first part of a real envelope.
    Fault truncated;
    truncated.body = Fault::Body::TruncatedGzip;
    server().setFault("GetPlayerStatus", truncated);
    WireReply reply = client().call("GetPlayerStatus");
    // rfind with start position 0 can match at the very beginning alone, so this is a "starts
    // with" check: 0 for a match, npos otherwise.
    EXPECT_EQ(reply.text.rfind("{\"result_code\":0,", 0), 0u) << reply.text;
    // Not gzip: the body decrypts straight to the JSON text.
    Fault plain;
    plain.body = Fault::Body::NotGzip;
    server().setFault("GetPlayerStatus", plain);
    reply = client().call("GetPlayerStatus");
    std::string decrypted;
    // The client leaves text empty when the body does not gunzip, so the raw body is decrypted
    // here with the shared test key to reach the JSON.
    ASSERT_TRUE(BodyCipher::decryptAndUnpad(kTestKey, reply.body, decrypted));
    EXPECT_EQ(decrypted.rfind("{\"result_code\":0,", 0), 0u);
}

// A faulted status is a finished exchange with an empty body, while a dropped connection gives no
// usable reply at all. The two are told apart by transportOk.
TEST_F(FaultTest, HttpStatusAndDroppedConnection) {
    Fault status;
    status.httpStatus = 500;
    server().setFault("GetPlayerStatus", status);
    WireReply reply = client().call("GetPlayerStatus");
    ASSERT_TRUE(reply.transportOk);
    EXPECT_EQ(reply.status, 500);
    EXPECT_TRUE(reply.body.empty());

    Fault drop;
    drop.dropConnection = true;
    server().setFault("GetPlayerStatus", drop);
    reply = client().call("GetPlayerStatus");
    EXPECT_FALSE(reply.transportOk) << "the exchange must fail: status " << reply.status;
    // A fault without a times limit stays set, so it has to be removed before the next request can
    // succeed.
    server().clearFault("GetPlayerStatus");
    EXPECT_TRUE(client().call("GetPlayerStatus").ok());
}

TEST_F(FaultTest, DelayHoldsTheReplyBack) {
    Fault fault;
    fault.delayMs = 200;
    server().setFault("GetPlayerStatus", fault);
    // The steady clock cannot be set back or forward, so a change of the system time does not
    // distort the measured wait. Just the lower bound is checked, because a busy machine may add
    // to the delay.
    const auto start = std::chrono::steady_clock::now();
    WireReply reply = client().call("GetPlayerStatus");
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(reply.ok()) << "a delay alone still runs the command";
    EXPECT_GE(waited, std::chrono::milliseconds(200));
}

// A fault with times=2 is used up by two requests and the third runs normally. The second half
// sets a wildcard beside a command's own fault to show which one wins.
TEST_F(FaultTest, TimesAndWildcard) {
    Fault twice;
    twice.body = Fault::Body::Empty;
    twice.times = 2;
    server().setFault("GetPlayerStatus", twice);
    EXPECT_TRUE(client().call("GetPlayerStatus").body.empty());
    EXPECT_TRUE(client().call("GetPlayerStatus").body.empty());
    EXPECT_TRUE(client().call("GetPlayerStatus").ok()) << "the fault expires after two hits";

    Fault all;
    all.resultCode = 11;
    server().setFault("*", all);
    Fault own;
    own.resultCode = 35;
    server().setFault("GetItemList", own);
    EXPECT_EQ(client().call("GetPlayerStatus").resultCode, 11);
    // The wildcard reaches commands sent without a session as well.
    EXPECT_EQ(client().callWithoutSession("CheckReview").resultCode, 11);
    EXPECT_EQ(client().call("GetItemList").resultCode, 35) << "a command's own fault comes before *";
    // Removes the wildcard together with the command's own fault. With the own fault gone and "*"
    // still set, GetItemList would answer 11.
    server().clearFaults();
    EXPECT_TRUE(client().call("GetItemList").ok());
}

// With skip=2 and times=1, requests 1 and 2 pass with code 0, request 3 gets 31 and uses the fault
// up, and request 4 falls through to the wildcard's 11.
TEST_F(FaultTest, SkipLetsRequestsPassBeforeTheFaultHits) {
    Fault third;
    third.resultCode = 31;
    third.skip = 2;
    third.times = 1;
    server().setFault("GetPlayerStatus", third);
    Fault every;
    every.resultCode = 11;
    server().setFault("*", every);
    std::vector<int> codes;
    for (int i = 0; i < 4; ++i) codes.push_back(client().call("GetPlayerStatus").resultCode);
    // While the command's own fault waits, it stands for the command: "*" does not hit the passing ones.
    EXPECT_EQ(codes, (std::vector<int>{0, 0, 31, 11}));
}

// One fault on the second request of a command that spends stamina: what the caller receives, and whether
// the command ran (the first and third requests run untouched).
TEST_F(FaultTest, FaultOnceHitsOnlyTheNthRequestOfItsCommand) {
    struct Case {
        const char* name;
        FaultKind kind;
        bool transportOk;
        int status;
        // Whether the reply decodes to a JSON envelope. Where it does not, the result code reads
        // -1.
        bool decodes;
        int resultCode;
        // Whether the faulted command still did its work, seen by the stamina it spent. A late
        // reply runs the command and a time-out does not, though both are held back.
        bool runs;
        // Whether the reply took at least kHeldReplyMs to arrive.
        bool held;
    };
    const Case cases[] = {
        {"refuse", FaultKind::Refuse, true, 200, true, kNotPossible, false, false},
        {"http 500", FaultKind::Http500, true, 500, false, -1, false, false},
        {"garbage", FaultKind::Garbage, true, 200, false, -1, false, false},
        {"time-out", FaultKind::Timeout, true, 500, false, -1, false, true},
        {"late reply", FaultKind::LateReply, true, 200, true, kOk, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Refills stamina directly in the store. The five cases make eleven starts that run, at 5
        // stamina each on the test data, which is 55 and more than the 50 a new account holds.
        server().withAccounts([](AccountStore& store) {
            for (Account* a : store.accounts()) a->stamina = a->maxStamina;
        });
        // The count runs over StartQuest requests, so the stamina() calls in between, which send
        // GetPlayerStatus, do not bring the fault closer.
        server().setFault("StartQuest", faultOnce(c.kind, 2));
        const int full = stamina();
        ASSERT_TRUE(startQuest().ok());
        const int afterFirst = stamina();
        // With a cost of 0 the stamina checks below would pass whether the command ran or not.
        ASSERT_LT(afterFirst, full) << "the fixture's stage must cost stamina";
        const int cost = full - afterFirst;

        const auto start = std::chrono::steady_clock::now();
        WireReply hit = startQuest();
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(hit.transportOk, c.transportOk);
        EXPECT_EQ(hit.status, c.status);
        EXPECT_EQ(hit.envelope.IsObject(), c.decodes);
        EXPECT_EQ(hit.resultCode, c.resultCode);
        // The server's record (and its log line) says what the caller received.
        EXPECT_EQ(server().requests().back().resultCode, c.resultCode);
        EXPECT_EQ(stamina(), afterFirst - (c.runs ? cost : 0));
        // Checked both ways: a held reply must take at least the hold time, and the others must
        // arrive sooner.
        EXPECT_EQ(waited >= std::chrono::milliseconds(kHeldReplyMs), c.held);

        // Read again because the second request may or may not have spent stamina, depending on
        // the case.
        const int beforeThird = stamina();
        EXPECT_TRUE(startQuest().ok()) << "the fault hits one request only";
        EXPECT_EQ(stamina(), beforeThird - cost);
    }
}

// The same text form that parseFault reads can be posted to a running server. A refused text
// answers 400 with the parser's message, and clearing takes an empty body.
TEST_F(FaultTest, ControlEndpoint) {
    auto post = [&](const char* path, const std::string& body) {
        return client().http().Post(path, body, "text/plain");
    };
    auto set = post("/control/fault", "GetPlayerStatus:result=31");
    // A false result means that the exchange itself failed, so it is checked before its status is
    // read.
    ASSERT_TRUE(set);
    EXPECT_EQ(set->status, 200);
    EXPECT_EQ(client().call("GetPlayerStatus").resultCode, 31);

    auto bad = post("/control/fault", "GetPlayerStatus:result=");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 400);
    EXPECT_NE(bad->body.find("bad fault option"), std::string::npos);

    auto clear = post("/control/clear", "");
    ASSERT_TRUE(clear);
    EXPECT_EQ(clear->status, 200);
    EXPECT_TRUE(client().call("GetPlayerStatus").ok());
}

// Starts its own server instead of using the fixture, because the fault has to be in the options
// before start() is called.
TEST(FaultOptionsTest, FaultsGivenBeforeStartApply) {
    LoopbackServerOptions options;
    options.key = kTestKey;
    std::string error;
    options.faults.push_back(*parseFault("CheckReview:result=92", error));
    LoopbackServer server(options);
    ASSERT_TRUE(server.start(&error)) << error;
    // Client and server need the same key to read each other's bodies. No account is made, so the
    // command goes without a session.
    WireClient client(server.port(), kTestKey);
    EXPECT_EQ(client.callWithoutSession("CheckReview").resultCode, 92);
}

}  // namespace
}  // namespace loopback::testing
