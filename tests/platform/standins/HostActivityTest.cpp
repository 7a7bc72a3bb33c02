#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "platform/Platform.h"
#include "platform/fake/FakePlatform.h"

namespace {

using platform::AuthAnswer;
using platform::StandInHostActivity;

void frames(int n) {
    for (int i = 0; i < n; ++i) engine::MainThreadQueue::getInstance().drain();
}

struct NativeCalls {
    std::vector<std::string> lines;
};
NativeCalls* g_calls = nullptr;

void onAuth(int result, const std::string& token, const std::string& loginId) {
    g_calls->lines.push_back("auth " + std::to_string(result) + " " + token + " " + loginId);
}
void onTwitter(int result, const std::string& token, const std::string& secret) {
    g_calls->lines.push_back("twitter " + std::to_string(result) + " " + token + " " + secret);
}
void onVideo(const std::string& placement, unsigned char flag) {
    g_calls->lines.push_back("video " + placement + " " + std::to_string(flag));
}

class HostActivityTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls = &calls;
        fakes.host().attachNatives(platform::HostNatives{&onAuth, &onTwitter, &onVideo});
    }
    void TearDown() override {
        // The queue is discarded and not drained after this, since a native that ran now would go
        // through the null pointer.
        g_calls = nullptr;
        engine::MainThreadQueue::getInstance().discardAll();
    }

    NativeCalls calls;
    platform::FakePlatform fakes;
};

TEST_F(HostActivityTest, MethodsAreFoundOnlyByExactNameAndSignature) {
    platform::HostActivity& host = fakes.host();
    // A fixed count, so adding or removing a host method means changing this number too.
    EXPECT_EQ(StandInHostActivity::methods().size(), 13u);
    for (const auto& m : StandInHostActivity::methods()) {
        EXPECT_TRUE(host.findStaticMethod(m.name, m.signature)) << m.name;
        // The right name under a signature that none of the methods has must not be found.
        EXPECT_FALSE(host.findStaticMethod(m.name, "(I)V")) << m.name << " under another signature";
    }
    // Differs from the real name only in the case of one letter.
    EXPECT_FALSE(host.findStaticMethod("getOSversion", "()Ljava/lang/String;"));
    // Takes out this one method; the others must still be found.
    fakes.host().removeMethod("getOSVersion");
    EXPECT_FALSE(host.findStaticMethod("getOSVersion", "()Ljava/lang/String;"));
    EXPECT_TRUE(host.findStaticMethod("getDeviceModel", "()Ljava/lang/String;"));
}

TEST_F(HostActivityTest, ResultsFollowTheSignaturesReturnType) {
    platform::HostActivity& host = fakes.host();
    fakes.host().setOsVersion("14");
    // A value other than 0 or 1 shows that the number is passed through and not reduced to yes or
    // no.
    fakes.videoAds().setCanShow(7);
    fakes.accountSdk().setPushRegistrationResult(true);
    EXPECT_EQ(host.callStaticMethod("getOSVersion", "()Ljava/lang/String;", {}), engine::Variant("14"));
    EXPECT_EQ(host.callStaticMethod("canShowUnityAds", "()I", {}), engine::Variant(7));
    EXPECT_EQ(host.callStaticMethod("QIRORegisterPushInJava", "(Ljava/lang/String;Ljava/lang/String;)Z",
                                    {"t", "s"}),
              engine::Variant(true));
    // A signature that returns V gives back a null Variant.
    EXPECT_TRUE(host.callStaticMethod("QIROStartConnectRemoteInJava", "()V", {}).isNull());
    EXPECT_EQ(fakes.journal().calls(),
              (std::vector<std::string>{"host.getOSVersion", "host.canShowUnityAds",
                                        "host.QIRORegisterPushInJava", "host.QIROStartConnectRemoteInJava"}));
    // Entry 2 is the third call, the push registration, with its two strings in the order they
    // were passed.
    EXPECT_EQ(fakes.journal().entries()[2].args, (std::vector<std::string>{"t", "s"}));
}

TEST_F(HostActivityTest, ACallWithTheWrongArgumentsReachesNothing) {
    std::vector<std::string> log;
    engine::setLogCapture([&](const std::string& line) { log.push_back(line); });
    // The signature asks for one string and none is given. The call returns null, writes one log
    // line and does not get as far as the journal.
    EXPECT_TRUE(
        fakes.host().callStaticMethod("QIROUpdateAuthTokenInJava", "(Ljava/lang/String;)V", {}).isNull());
    // The capture refers to the local log, so it is taken off before that goes out of scope.
    engine::setLogCapture({});
    EXPECT_TRUE(fakes.journal().entries().empty());
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(HostActivityTest, ServiceAnswersComeBackThroughTheNativesAfterTheirFrames) {
    // The answers are due at frames 3, 1 and 2 in the order the calls are made below, so delivery
    // has to follow the due frame and not the call order.
    fakes.accountSdk().authAnswers().push(AuthAnswer::success("tok", "member01", 3));
    fakes.twitter().answers().push(platform::TwitterAnswer::failure(1, "t", "s", 1));
    fakes.videoAds().answers().push(platform::VideoAnswer{2, "place", true});
    platform::HostActivity& host = fakes.host();
    host.callStaticMethod("QIROStartAuthInJava", "()V", {});
    host.callStaticMethod("loginTwitter", "()V", {});
    host.callStaticMethod("showUnityAds", "()V", {});
    EXPECT_TRUE(calls.lines.empty()) << "a native ran inside the call";
    frames(1);
    EXPECT_EQ(calls.lines, std::vector<std::string>{"twitter 1 t s"});
    // Frames 2 and 3: the video answer comes first, then the login, although the login was started
    // before it.
    frames(2);
    EXPECT_EQ(calls.lines,
              (std::vector<std::string>{"twitter 1 t s", "video place 1", "auth 0 tok member01"}));
}

TEST_F(HostActivityTest, AnswerWithoutAttachedNativesIsDroppedAndLogged) {
    std::vector<std::string> log;
    engine::setLogCapture([&](const std::string& line) { log.push_back(line); });
    // Replaces the functions attached by SetUp with empty ones. The login answer then finds
    // nothing to call and must leave a single log line.
    fakes.host().attachNatives(platform::HostNatives{});
    fakes.host().callStaticMethod("QIROStartAuthInJava", "()V", {});
    frames(1);
    engine::setLogCapture({});
    EXPECT_TRUE(calls.lines.empty());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("no native attached"), std::string::npos);
}

TEST_F(HostActivityTest, AnswersDueWhenTheFakesGoAreNeverDelivered) {
    {
        platform::FakePlatform inner;
        inner.host().attachNatives(platform::HostNatives{&onAuth, &onTwitter, &onVideo});
        inner.accountSdk().authAnswers().push(AuthAnswer::success("late", "x", 5));
        inner.host().callStaticMethod("QIROStartAuthInJava", "()V", {});
    }
    // Runs past frame 5, when the answer would have been due. g_calls is still set, so a late
    // delivery would show up as a line.
    frames(10);
    EXPECT_TRUE(calls.lines.empty());
}

}  // namespace
