// The transport on the wire, over real loopback HTTP: body padding and encryption, headers, reply decoding
// with the padding kept, resends of replies that decode to nothing (bounded), failed exchanges, reads
// that go out without waiting for replies, and what never reaches the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "net/client/support/ClientFixture.h"
#include "net/client/support/ScriptedServer.h"

namespace nettest {
namespace {

// Tests look for "a" equal to 1 in the merged result to tell that this reply was decoded and
// accepted.
constexpr const char* kOkEnvelope =
    R"({"result_code":0,"api_code":0,"server_time":1700000000,"result":{"a":1}})";

// Status 200 with the text in the form the client expects, without delay. An empty text still
// gives a nonempty body here, because the gzip member and the encryption have their own bytes.
Reply ok(const std::string& text = kOkEnvelope) {
    return Reply{200, encodeReply(text)};
}

// Adds no server of its own: each test builds a ScriptedServer and must call pointAt() before its
// first command.
class ServerCommunicationTest : public ClientFixture {};

// --- Request bodies -------------------------------------------------------------------------------------

struct PaddingCase {
    // Length of the JSON text before padding; it must be at least 18, because the version length
    // is worked out by subtracting that from it.
    size_t textBytes;
    // Length on the wire: the next multiple of 16 above textBytes, even when textBytes is a
    // multiple already.
    size_t bodyBytes;
    std::string tail;  // the last plaintext bytes of the body: the padding
};

TEST_F(ServerCommunicationTest, RequestBodiesArePaddedWithPkcs7AndEncryptedWhole) {
    // PKCS#7 fills up to the 16-byte block with bytes that hold the fill length. A text of 30
    // bytes gets two bytes of 2, making 32. A text of 32 bytes is full already and gets a whole
    // block of sixteen bytes of 16, making 48.
    const PaddingCase cases[] = {
        {30, 32, std::string(2, '\x02')},
        {32, 48, std::string(16, '\x10')},
    };
    ScriptedServer server([](const Received&, size_t) { return ok(); });
    pointAt(server.host());
    // The version is stretched to reach the wanted text length: 12 characters for the 30-byte
    // text, 14 for the 32-byte one.
    for (const PaddingCase& c : cases) {
        // The review check sends {"app_version":"..."} alone: 18 bytes around the version.
        api()->appVersion = std::string(c.textBytes - 18, '7');
        api()->serverApi_CheckReview();
        ASSERT_TRUE(waitIdle());
        const Received request = server.received().back();
        EXPECT_EQ(request.body.size(), c.bodyBytes) << "text of " << c.textBytes << " bytes";
        std::string plain;
        // decryptBlocks leaves the padding in place, so the plaintext can be split at textBytes
        // into the JSON and the tail.
        ASSERT_TRUE(BodyCipher::decryptBlocks(kKey, request.body, plain));
        EXPECT_EQ(plain.substr(0, c.textBytes), R"({"app_version":")" + api()->appVersion + R"("})");
        EXPECT_EQ(plain.substr(c.textBytes), c.tail) << "text of " << c.textBytes << " bytes";
    }
}

TEST_F(ServerCommunicationTest, PostsToTheCommandPathWithBinaryContentTypeAndTheUserAgent) {
    ScriptedServer server([](const Received&, size_t) { return ok(); });
    pointAt(server.host());
    api()->serverApi_GetMasterData("item");
    ASSERT_TRUE(waitIdle());
    // Stops before front() is used on an empty list, and shows that one command makes one request.
    ASSERT_EQ(server.count(), 1u);
    const Received request = server.received().front();
    EXPECT_EQ(request.path, "/tarvessa/api/GetMasterData");
    EXPECT_EQ(request.contentType, "application/octet-stream");
    EXPECT_EQ(request.userAgent, "Tarvessa-mobile/1.2.2 (Android)");
    EXPECT_TRUE(
        hasLogLine("Start send requestData__url : http://" + server.host() + "/tarvessa/api/GetMasterData"));
    EXPECT_TRUE(
        hasLogLine("End send requestData__url : http://" + server.host() + "/tarvessa/api/GetMasterData"));
}

TEST_F(ServerCommunicationTest, TheUserAgentCarriesTheVersionHeldWhenTheCommandIsSent) {
    ScriptedServer server([](const Received&, size_t) { return ok(); });
    pointAt(server.host());
    api()->serverApi_GetPlayerStatus();
    // Changed while the first command may still be under way. That one must keep 1.2.2 in its
    // header, so the version is fixed when the command is sent and not when the request goes out.
    api()->appVersion = "9.8.7";
    api()->serverApi_GetPlayerStatus();
    ASSERT_TRUE(waitIdle());
    // A multiset, because the two requests may arrive in either order while the number of each
    // header still matters.
    std::multiset<std::string> agents;
    for (const Received& r : server.received()) agents.insert(r.userAgent);
    EXPECT_EQ(agents, (std::multiset<std::string>{"Tarvessa-mobile/1.2.2 (Android)",
                                                  "Tarvessa-mobile/9.8.7 (Android)"}));
}

// --- Reply decoding -------------------------------------------------------------------------------------

TEST_F(ServerCommunicationTest, AReplyOf48BytesIsDecryptedWholeAndThePaddingAfterTheGzipMemberIgnored) {
    const std::string body = encodeReply(R"({"result":{"a":1}})");
    ASSERT_EQ(body.size(), 48u) << "the fixture must be a 48-byte reply";
    std::string plain;
    ASSERT_TRUE(BodyCipher::decryptBlocks(kKey, body, plain));
    // A gzip member ends with the text length as four little-endian bytes. For 18 bytes the last
    // of them is 0, so a nonzero final byte must belong to the padding.
    ASSERT_GT(static_cast<unsigned char>(plain.back()), 0) << "padding follows the member";

    ScriptedServer server([body](const Received&, size_t) { return Reply{200, body}; });
    pointAt(server.host());
    api()->serverApi_GetPlayerStatus();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(server.count(), 1u);
    EXPECT_TRUE(api()->isResultReady);
    EXPECT_EQ(engine::valueOf(api()->getResultData(), "a").asInt(), 1);
    // The decrypted length counts the padding too, while the unpacked size is the 18 characters of
    // the JSON text.
    EXPECT_TRUE(hasLogLine("decLen = 48"));
    EXPECT_TRUE(hasLogLine("unZipSize = 18"));
}

struct BadReplyCase {
    const char* name;
    // The bytes as sent on the wire, so a case can break the encryption, the compression or the
    // text inside.
    std::string body;
};

TEST_F(ServerCommunicationTest, AReplyThatDecodesToNothingIsRequestedAgainAndTheCommandStaysPending) {
    // The cases fail at different stages: nothing to decrypt, decrypted bytes that are no gzip
    // stream, the wrong key, and a valid gzip member whose text is empty. The client treats them
    // alike, since what counts is that no text comes out.
    const BadReplyCase cases[] = {
        {"an empty body", ""},
        {"a body that is not gzip", encryptRaw("this is not a gzip stream at all")},
        {"a body under another key", encodeReply(kOkEnvelope, "another16charkey")},
        {"a gzip member of the empty text", encodeReply("")},
    };
    for (const BadReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bad = c.body;
        // The index counts requests from 0, so the first gets the bad body and the resend gets a
        // good one.
        ScriptedServer server([bad](const Received&, size_t index) {
            return index == 0 ? Reply{200, bad} : ok();
        });
        pointAt(server.host());
        driver_.clearLog();
        api()->serverApi_GetPlayerStatus();
        // Collects the distinct counts seen while the command is pending. A drop to 0 between the
        // failed reply and the resend, or a rise to 2, would show up as a second element.
        std::set<int> heldWhilePending;
        ASSERT_TRUE(waitUntil([&] {
            if (api()->isWorking()) heldWhilePending.insert(transport()->getDownLoadQueNum());
            return !api()->isWorking();
        }));
        // The failed reply and its resend leave the count as it was: one request held all along.
        EXPECT_EQ(heldWhilePending, std::set<int>{1});
        EXPECT_EQ(transport()->getDownLoadQueNum(), 0);
        const std::vector<Received> received = server.received();
        ASSERT_EQ(received.size(), 2u);
        EXPECT_EQ(received[0].body, received[1].body) << "the same request goes again";
        EXPECT_EQ(received[0].path, received[1].path);
        EXPECT_EQ(countLogLines("UnZipError and retry."), 1u);
        EXPECT_TRUE(api()->checkHttpStatuCode());
        EXPECT_TRUE(api()->isResultReady);
        EXPECT_EQ(engine::valueOf(api()->getResultData(), "a").asInt(), 1);
        // Empties the merged result and lowers the flag. Otherwise the next case could pass on
        // what this one left behind.
        api()->initConnectResultData();
    }
}

TEST_F(ServerCommunicationTest, ResendsAreBoundedAtThreeThenTheExchangeCountsAsFailed) {
    ScriptedServer server([](const Received&, size_t) { return Reply{200, ""}; });
    pointAt(server.host());
    api()->serverApi_GetPlayerStatus();
    ASSERT_TRUE(waitIdle());
    // The first request plus the three resends makes four, and the log line is written once per
    // resend, not for the final failure.
    EXPECT_EQ(server.count(), 1u + ServerCommunication::kMaxResends);
    EXPECT_EQ(countLogLines("UnZipError and retry."), static_cast<size_t>(ServerCommunication::kMaxResends));
    // The server answered 200 throughout. The client records 404 itself once it gives up, so
    // checkHttpStatuCode() reports the failure to the caller.
    EXPECT_EQ(api()->getHttpStatusCode(), 404);
    EXPECT_FALSE(api()->checkHttpStatuCode());
    EXPECT_FALSE(api()->isResultReady);
    EXPECT_TRUE(api()->connectResultData.empty());
}

TEST_F(ServerCommunicationTest, AGzipMemberCutShortGivesItsPartialTextWhichReadsAsAReplyWithoutResult) {
    // Long enough that whole rounds of output come before the break; the round that meets the break (and the
    // padding behind it) is lost.
    std::string text = R"({"result_code":0,"api_code":0,"server_time":5,"result":{"rows":[)";
    for (int i = 0; i < 4000; ++i) text += R"({"id":)" + std::to_string(i) + R"(,"name":"row"},)";
    // A last row without a trailing comma closes the array, so the full text is valid JSON and the
    // missing result is due to the cut alone.
    text += R"({"id":-1}]}})";
    std::string gz;
    ASSERT_TRUE(GZipCodec::Compress(text, gz, 9));
    // Half of the member unpacks to the start of the text. That is not empty, so no resend
    // follows, but it is broken JSON, which reads as an empty map without a result.
    const std::string body = encryptRaw(gz.substr(0, gz.size() / 2));
    ScriptedServer server([body](const Received&, size_t) { return Reply{200, body}; });
    pointAt(server.host());
    api()->serverApi_GetPlayerStatus();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(server.count(), 1u) << "a partial text is a reply, not a reason to send again";
    EXPECT_FALSE(hasLogLine("unZipSize = 0"));
    EXPECT_TRUE(hasLogLine("This resultData is not valueMap"));
    EXPECT_TRUE(api()->isResultReady);
    EXPECT_TRUE(api()->getResultData().empty());
}

TEST_F(ServerCommunicationTest, AnUndecodableReplyIsRequestedAgainOnlyForACommandThatReads) {
    struct Case {
        const char* name;
        std::function<bool(ServerApiCalls&)> call;
        // True if the command may be sent again after an undecodable reply; it decides the
        // expected request count, the flag and the error state below.
        bool reads;
    };
    // The name is a label for the trace and does not decide anything. GetQuestResult belongs to
    // the commands that are not repeated in spite of its "Get": repeating a command that changes
    // something could apply it twice.
    const Case cases[] = {
        {"GetItemList", [](ServerApiCalls& a) { return a.serverApi_GetItemList(); }, true},
        {"GetUserWorld", [](ServerApiCalls& a) { return a.serverApi_GetUserWorld(0); }, true},
        {"UseStone", [](ServerApiCalls& a) { return a.serverApi_UseStone(1); }, false},
        {"BuyItem", [](ServerApiCalls& a) { return a.serverApi_BuyItem(3, 2); }, false},
        {"GetQuestResult",
         [](ServerApiCalls& a) { return a.serverApi_GetQuestResult(1, 0, 10, 20, {}, {}, {}, false); },
         false},
        {"SendContinueResult",
         [](ServerApiCalls& a) { return a.serverApi_SendContinueResult(1, 0, true, 0); }, false},
        {"SendTutorial", [](ServerApiCalls& a) { return a.serverApi_UpdateTutorial(4); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server([](const Received&, size_t index) {
            // A second request would get a good reply, so a changing command that was wrongly
            // resent would show up as a success with a count of 2.
            return index == 0 ? Reply{200, encryptRaw("not gzip")} : ok();
        });
        pointAt(server.host());
        driver_.clearLog();
        api()->initConnectResultData();
        // A changing command leaves the failed status behind. It is put back here, since the next
        // case checks the status afresh; the call works because nothing is held at this point.
        api()->resetApiResult();
        ASSERT_TRUE(c.call(*api()));
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(server.count(), c.reads ? 2u : 1u);
        EXPECT_EQ(api()->isResultReady, c.reads);
        EXPECT_EQ(api()->checkHttpStatuCode(), c.reads) << "a changing command ends in the error state";
        if (!c.reads) {
            EXPECT_EQ(api()->getHttpStatusCode(), ServerCommunication::kFailedExchangeStatus);
        }
        EXPECT_EQ(countLogLines("UnZipError and retry."), c.reads ? 1u : 0u);
        EXPECT_EQ(transport()->getDownLoadQueNum(), 0);
    }
}

// --- Failed exchanges -------------------------------------------------------------------------------------

TEST_F(ServerCommunicationTest, AFailedExchangeRecordsItsStatusAndEndsTheCommandWithoutResend) {
    struct Case {
        const char* name;
        Reply reply;
        int status;
    };
    // The first reply has a body that would decode, so the failure comes from the status alone.
    // The second has status 200 but a body cut short in transfer; it is recorded as 404.
    const Case cases[] = {
        {"status 500", Reply{500, encodeReply(kOkEnvelope)}, 500},
        {"status 200 with the body cut short", Reply{200, encodeReply(kOkEnvelope), 0, true}, 404},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Reply reply = c.reply;
        ScriptedServer server([reply](const Received&, size_t) { return reply; });
        pointAt(server.host());
        api()->serverApi_GetItemList();
        ASSERT_TRUE(waitIdle());
        // GetItemList is a read and would be resent after an undecodable reply, yet a failed
        // exchange gives one request.
        EXPECT_EQ(server.count(), 1u);
        EXPECT_EQ(api()->getHttpStatusCode(), c.status);
        EXPECT_FALSE(api()->checkHttpStatuCode());
        EXPECT_FALSE(api()->isResultReady);
        EXPECT_TRUE(api()->getResultData().empty());
        // Takes effect because the transport holds no request after waitIdle(); it also lets the
        // next case start without the old status.
        api()->resetHttpError();
        EXPECT_TRUE(api()->checkHttpStatuCode());
    }
    EXPECT_TRUE(hasLogLine("Http error HTTPresponseCode = 500"));
}

TEST_F(ServerCommunicationTest, ARefusedConnectionEndsTheCommandAsAFailedExchange) {
    // The server lives just long enough to give its address. Once it is destroyed at the end of
    // the block nothing listens there, so the connection is refused.
    std::string host;
    {
        ScriptedServer gone([](const Received&, size_t) { return ok(); });
        host = gone.host();
    }
    pointAt(host);
    api()->serverApi_GetItemList();
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(api()->checkHttpStatuCode());
    EXPECT_FALSE(api()->isResultReady);
}

// --- Several requests at once -------------------------------------------------------------------------

TEST_F(ServerCommunicationTest,
       ThreeReadsQueuedInOneFrameAllGoOutAndTheirRepliesAreReadInCompletionOrderButMergedInSendingOrder) {
    // The handler needs the server it belongs to, which does not exist yet when the lambda is
    // made. The pointer is captured by reference and set before pointAt(), so before a command can
    // reach the handler.
    ScriptedServer* self = nullptr;
    ScriptedServer server([&self](const Received& request, size_t) {
        // No reply leaves before all three requests have arrived: the worker does not wait for replies.
        const bool allArrived = self->awaitCount(3);
        const int type =
            engine::valueOf(parse(decodeRequest(request.body))["data"].asVariantMap(), "type").asInt();
        // Type 1 answers last, type 3 first.
        const std::string text = R"({"result_code":0,"server_time":)" + std::to_string(type) +
                                 R"(,"result":{"last":)" + std::to_string(type) + R"(,"all":)" +
                                 (allArrived ? "1" : "0") + "}}";
        // Delays are 500 ms for type 1, 250 ms for type 2 and none for type 3, which turns the
        // completion order round.
        return Reply{200, encodeReply(text), (3 - type) * 250};
    });
    self = &server;
    pointAt(server.host());
    for (int type = 1; type <= 3; ++type) api()->serverApi_GetLibraryList(type);
    // Read right after queuing, while the handler still holds the replies back, so both counts
    // must show the three commands.
    EXPECT_EQ(api()->getWorkingCount(), 3);
    EXPECT_EQ(transport()->getDownLoadQueNum(), 3);
    std::vector<int> order;
    ASSERT_TRUE(waitUntil([&] {
        // Notes a server time when it differs from the last one noted, or from the initial 0 while
        // the list is empty. The server times equal the types, so the list shows the order in
        // which replies were read. It runs before the idle check, so the last reply is noted too.
        if (order.empty() ? api()->serverTime != 0 : api()->serverTime != order.back())
            order.push_back(api()->serverTime);
        return !api()->isWorking();
    }));
    EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));
    const engine::VariantMap result = api()->getResultData();
    // Times arrive as 3, 2, 1, yet "last" is 3: the results are merged as if the replies had come
    // as 1, 2, 3. A caller can rely on the later command winning, whatever the network does.
    EXPECT_EQ(engine::valueOf(result, "last").asInt(), 3) << "the last command sent wins the merge";
    EXPECT_EQ(engine::valueOf(result, "all").asInt(), 1);
    EXPECT_EQ(server.count(), 3u);
}

TEST_F(ServerCommunicationTest, OneAtATimeSendsEachCommandOnlyOnceTheOneBeforeItHasCompleted) {
    // The setting is static and would carry over into other tests. The destructor puts it back
    // even when a failed ASSERT leaves the test early.
    struct OneAtATime {
        OneAtATime() { ServerCommunication::setOneAtATime(true); }
        ~OneAtATime() { ServerCommunication::setOneAtATime(false); }
    } oneAtATime;
    ScriptedServer server([](const Received& request, size_t) {
        const int stage =
            engine::valueOf(parse(decodeRequest(request.body))["data"].asVariantMap(), "stage").asInt();
        // The first answers slowest: sent together, its reply would be read last.
        const std::string text = R"({"result_code":0,"server_time":)" + std::to_string(stage) +
                                 R"(,"result":{"last":)" + std::to_string(stage) + "}}";
        // Delays are 300, 150 and 0 ms for stages 1, 2 and 3. If the commands went out together
        // the times would be read as 3, 2, 1, so the order 1, 2, 3 shows that each waited for the
        // one before.
        return Reply{200, encodeReply(text), (3 - stage) * 150};
    });
    pointAt(server.host());
    for (int stage = 1; stage <= 3; ++stage) api()->serverApi_SetTownClear(stage);
    // The commands still waiting for their turn count as held, not just the one on the wire.
    EXPECT_EQ(transport()->getDownLoadQueNum(), 3);
    std::vector<int> order;
    ASSERT_TRUE(waitUntil([&] {
        if (order.empty() ? api()->serverTime != 0 : api()->serverTime != order.back())
            order.push_back(api()->serverTime);
        return !api()->isWorking();
    }));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3})) << "replies read in the order the commands were queued";
    const engine::VariantMap result = api()->getResultData();
    EXPECT_EQ(engine::valueOf(result, "last").asInt(), 3);
    EXPECT_EQ(server.count(), 3u);
}

// --- What stays out of the log ---------------------------------------------------------------------------

TEST_F(ServerCommunicationTest, NeitherTheRequestNorTheReplyTextNorTheKeyIsLogged) {
    ScriptedServer server([](const Received&, size_t) {
        // The secret sits in the session id, so the test can confirm below that this reply was
        // really read.
        return ok(R"({"result_code":0,"result":{"info":{"session_id":"reply-secret-3141"}}})");
    });
    pointAt(server.host());
    engine::UserDefault::getInstance()->setStringForKey("token", "token-secret-2718");
    api()->serverApi_Login_token();
    api()->serverApi_BuyStone_Android(3, R"({"orderId":"receipt-secret-1618"})", "signature-secret-1414");
    ASSERT_TRUE(waitIdle());
    // Without this check the search for secrets would also pass if the reply had been lost and its
    // text never handled.
    ASSERT_EQ(api()->getSessionId(), "reply-secret-3141");
    for (const std::string& line : driver_.getLogLines()) {
        for (const char* secret :
             {"token-secret", "receipt-secret", "signature-secret", "reply-secret", kKey}) {
            EXPECT_EQ(line.find(secret), std::string::npos) << "logged: " << line;
        }
    }
    // Shows that the purchase command did log something, so the absence of secrets is not due to
    // an empty log.
    EXPECT_TRUE(hasLogLine("shopId = 3"));
}

TEST(ReplyDecodeTest, AGzipBombIsCutOffAtTheOutputLimit) {
    std::string gz;
    // 80 MiB of spaces, which gzip packs into less than 1 MiB; the size check below confirms that
    // the small body alone gives no hint of the output.
    ASSERT_TRUE(GZipCodec::Compress(std::string(size_t{80} << 20, ' '), gz, 9));
    const std::string body = encryptRaw(gz);
    ASSERT_LT(body.size(), size_t{1} << 20);
    const std::string text = ServerCommunication::decodeReplyBody(kKey, body.data(), body.size());
    // The output is cut at the limit and what was unpacked so far is returned, not an empty text.
    // It consists of spaces, so the conversion to a map finds no value and gives an empty one.
    EXPECT_EQ(text.size(), GZipCodec::kMaxOutputBytes);
    EXPECT_TRUE(JsonConverter::getInstance()->convertToValueMap(text.c_str()).empty());
}

// --- Device identifier -------------------------------------------------------------------------------------

TEST(CreateUuidTest, GivesANewVersion4IdentifierOnEveryCall) {
    const std::string first = ServerCommunication::createUUID();
    const std::string second = ServerCommunication::createUUID();
    EXPECT_NE(first, second);
    for (const std::string& id : {first, second}) {
        ASSERT_EQ(id.size(), 36u) << id;
        for (size_t i = 0; i < id.size(); ++i) {
            // The four hyphens split the 36 characters into groups of 8, 4, 4, 4 and 12
            // hexadecimal digits.
            if (i == 8 || i == 13 || i == 18 || i == 23) {
                EXPECT_EQ(id[i], '-') << id;
            } else {
                EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(id[i])) && !std::isupper(id[i])) << id;
            }
        }
        // Index 14 opens the third group and holds the version, 4 for random identifiers. Index 19
        // opens the fourth group, where the top two bits are fixed to 10, leaving 8, 9, a or b.
        EXPECT_EQ(id[14], '4') << id;
        EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;
    }
}

}  // namespace
}  // namespace nettest
