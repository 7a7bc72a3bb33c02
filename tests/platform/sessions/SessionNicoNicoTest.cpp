/*
 * Drives the broadcasting session against a fake SDK and checks what init hands over, which texts
 * the publish view carries and which screen opens while a broadcast runs. The session is a
 * singleton, so each test calls init() first and clears the journal when only later calls matter.
 * SDK events arrive through the main-thread queue, so nothing becomes ready until frames() steps
 * it.
 */
#include "startup/platform/SessionNicoNico.h"

#include "SessionTestSupport.h"

namespace {

class SessionNicoNicoTest : public SessionTest {
protected:
    SessionNicoNico& session = *SessionNicoNico::getInstance();
};

TEST_F(SessionNicoNicoTest, InitRegistersTheConfiguredApplicationWithItsOwnFeaturesAndListener) {
    session.init();
    platform::FakeLiveBroadcastSdk& sdk = fakes.broadcast();
    EXPECT_EQ(sdk.applicationId(), "AbCdEfGh12345678");
    EXPECT_EQ(sdk.applicationSecret(), "SeNhIx1213576607GmPrHy4756287303");
    EXPECT_EQ(sdk.configurationMode(), 1);
    ASSERT_NE(sdk.features(), nullptr);
    ASSERT_NE(sdk.listener(), nullptr);
    // Both sides are cast to void* because the pointer types differ; what counts is that three
    // separate objects are involved.
    EXPECT_NE(static_cast<void*>(sdk.features()), static_cast<void*>(&session));
    EXPECT_NE(static_cast<void*>(sdk.listener()), static_cast<void*>(&session));
    EXPECT_NE(static_cast<void*>(sdk.features()), static_cast<void*>(sdk.listener()));
    EXPECT_FALSE(sdk.features()->enableShareTwitter());
    EXPECT_EQ(fakes.journal().calls(),
              (std::vector<std::string>{"broadcast.init", "broadcast.setConfigurationMode"}));
    // This text occurs twice in the configured secret, so logging either half would be caught.
    EXPECT_FALSE(logMentions("SeCrEt0123456789"));
    for (const auto& e : fakes.journal().entries()) EXPECT_EQ(e.text().find("SeCrEt"), std::string::npos);
}

TEST_F(SessionNicoNicoTest, PublishViewCarriesTheTextsAndReadinessStartsPublishing) {
    session.init();
    fakes.journal().clear();
    // With 3 ready frames, two steps leave publishing off and the third turns it on.
    fakes.broadcast().setReadyFrames(3);
    session.showPublishView();
    const auto views = fakes.journal().find("broadcast", "showPublishView");
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0].args, (std::vector<std::string>{"『ピクモ』生放送中!!",
                                                       "古代文明発掘アクションパズルゲーム『ピクモ』をアプリ"
                                                       "から実況放送中!<br>配信中のゲーム：ピクモ<br>"
                                                       "公式サイト：https://www.example.jp/feature/pikumo/",
                                                       "ゲーム", "ピクモ", "Tarvessa Games"}));
    frames(2);
    EXPECT_FALSE(fakes.broadcast().isPublishing());
    frames(1);
    EXPECT_TRUE(fakes.broadcast().isPublishing()) << "the ready event starts publishing by itself";
    EXPECT_EQ(fakes.journal().count("broadcast", "startPublishing"), 1u);
    frames(1);  // the start event reaches the listener, which does nothing
}

TEST_F(SessionNicoNicoTest, WhileBroadcastingTheMenuOpensInstead) {
    session.init();
    fakes.journal().clear();
    // Set directly on the fake, so the menu branch is reached without a ready event.
    fakes.broadcast().setPublishing(true);
    session.showPublishView();
    EXPECT_EQ(fakes.journal().calls(), std::vector<std::string>{"broadcast.showPublishMenu"});
}

}  // namespace
