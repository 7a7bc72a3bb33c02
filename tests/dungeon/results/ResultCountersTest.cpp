// The result screen's counters and level gauge: the shown values frame by frame, their sounds, the
// level-up popups of two levels gained with the gauge going on after each, the popup's labels and its
// jingle over the paused music.
#include <set>

#include "dungeon/results/ResultTestSupport.h"

namespace resulttest {
namespace {

// Plays won and given-up runs against the loopback server and reads the result screen back through
// its labels, gauge getters and the audio journal. A run is reported with win or giveUp, the flow
// animation is waited to its first hold, and a tap on the result button takes it to the second
// hold, where the counters start. Gaining a level stops the gauge behind a popup, and OK has to be
// tapped before it goes on. Sound checks count journal entries, so the journal is cleared just
// before the part under test. The last test opens the popup without a result screen.
class ResultCountersTest : public ResultTest {
protected:
    // Every distinct value a label showed, in order, until the counters are done and the label settles.
    std::vector<std::string> watch(GameResultScene* result, int label) {
        std::vector<std::string> seen;
        BaseUI* screen = result->getMainScreen();
        waitUntil([&] {
            const std::string now = bmText(screen, label);
            if (seen.empty() || seen.back() != now) seen.push_back(now);
            return result->getIsExpDone() && result->getIsGaugeDone() && playCount(28) > 0;
        });
        return seen;
    }
    // The end value is included just when the steps land on it: numbers(3, 99, 3) gives 33 entries
    // ending in 99, while an end of 100 would give the same list. The gold test therefore adds its
    // final "100" by hand.
    static std::vector<std::string> numbers(int from, int to, int step) {
        std::vector<std::string> out;
        for (int v = from; v <= to; v += step) out.push_back(std::to_string(v));
        return out;
    }
};

// Gold moves by 100 / 30 = 3 in whole numbers, so it shows 3, 6 and so on to 99, and the last step
// is cut to 1 to land on 100. Experience goes 1, 2 and so on to 45.
TEST_F(ResultCountersTest, ExperienceCountsByOneAndGoldByAThirtiethEndingOnTheExactValueWithItsSound) {
    // Floor 1 gives 30 and half of it again for half the floor: 45.
    GameResultScene* result = win({1, 50, 100, {}, {}, {}});
    ASSERT_TRUE(waitForHold(result));
    tapResultButton(result);
    ASSERT_TRUE(waitForHold(result, 2));
    // The gold loop sound has already begun at this hold. Clearing here drops its start from the
    // journal, which is why its play count is 0 below while its stop is still found.
    clearSounds();
    // The counters started on this hold; the first step has been shown.
    std::vector<std::string> gold = {bmText(result->getMainScreen(), 7)};
    std::vector<std::string> exp = {bmText(result->getMainScreen(), 5)};
    BaseUI* screen = result->getMainScreen();
    ASSERT_TRUE(waitUntil([&] {
        // Label 5 carries the running experience and label 7 the running gold. A text is stored
        // when it differs from the last one, so a value that stays for several frames is listed
        // once and a skipped value leaves a gap in the list.
        for (auto [label, list] : {std::pair{5, &exp}, std::pair{7, &gold}}) {
            const std::string now = bmText(screen, label);
            if (list->back() != now) list->push_back(now);
        }
        // Both ends are needed because the counters finish apart: gold has 34 values to show and
        // experience 45.
        return result->getIsExpDone() && gold.back() == "100";
    }));
    EXPECT_EQ(exp, numbers(1, 45, 1));
    std::vector<std::string> expectedGold = numbers(3, 99, 3);
    expectedGold.push_back("100");
    EXPECT_EQ(gold, expectedGold);
    EXPECT_EQ(bmText(screen, 6), "45");
    EXPECT_EQ(bmText(screen, 8), "100");
    EXPECT_EQ(playCount(GameResultScene::kGoldDoneSound), 1);
    EXPECT_EQ(playCount(GameResultScene::kGoldLoopSound), 0)
        << "the loop started before the first frame seen";
    bool loopStopped = false;
    for (const auto& call : engine::AudioEngine::getInstance()->getJournal())
        loopStopped = loopStopped || call.op == engine::AudioEngine::Op::STOP_EFFECT;
    EXPECT_TRUE(loopStopped);
}

// Nothing is left to count here, so the experience counter reports done at the first hold, without
// the button being tapped. The zeros are read from labels 0 and 1, not from the running labels 5
// and 7.
TEST_F(ResultCountersTest, ARunWithoutExperienceShowsZeroAndIsDoneAtTheFirstStep) {
    GameOverScene* over = giveUp({0, 0, 0, {}, {}, {}});
    ASSERT_NE(over, nullptr);
    driver().tap(Vec2(375.0f, 667.0f));
    // The result screen comes up some time after the tap, so it is fetched once its scene id is
    // current.
    ASSERT_TRUE(waitUntil([] { return currentId() == kResultScene; }));
    GameResultScene* result = currentAs<GameResultScene>();
    ASSERT_TRUE(waitForHold(result));
    EXPECT_TRUE(result->getIsExpDone());
    EXPECT_EQ(bmText(result->getMainScreen(), 0), "0");
    EXPECT_EQ(bmText(result->getMainScreen(), 1), "0");
}

// The 130 experience gained splits into 10 to fill level 1 from 90 to 100, 108 to fill level 2
// from 100 to 208 in total, and 12 left over in level 3.
TEST_F(ResultCountersTest, TwoLevelsGainedFillTheGaugeTwiceWithAPopupEachAndStopWithinTheThirdLevel) {
    // 90 experience into level 1 and a boosted floor 3: 130 more, 220 in all, level 3.
    mine([](loopback::Account& a) { a.experience = 90; });
    // The same 90 experience at level 1 stands in the server's account and in info(), so both
    // start the run from one state.
    info()["experience"] = 90;
    info()["level"] = 1;
    record()->boostItemIds = {kExpBoost, 0, 0, 0, 0, 0};
    GameResultScene* result = win({3, 100, 0, {}, {}, {}});
    ASSERT_TRUE(waitForHold(result));
    EXPECT_EQ(StageManager::getInstance()->getResultExpClear(), 130);
    EXPECT_EQ(result->getShownLevel(), 1);
    EXPECT_EQ(result->getGaugeValue(), 90) << "where level 1 stood before the run";
    EXPECT_EQ(result->getGaugeFull(), 100);
    tapResultButton(result);
    ASSERT_TRUE(waitForHold(result, 2));

    // Stamina is kept as text because the popup's labels are compared as strings.
    struct Step {
        int from;
        int to;
        const char* staminaFrom;
        const char* staminaTo;
    };
    // Maximum stamina grows by one a level here, so the second popup starts from the 51 the first
    // one ended on.
    for (const Step s : {Step{1, 2, "50", "51"}, Step{2, 3, "51", "52"}}) {
        SCOPED_TRACE(s.to);
        ASSERT_TRUE(waitUntil([result] { return result->getLevelUpLayer() != nullptr; }));
        LevelUpLayer* popup = result->getLevelUpLayer();
        EXPECT_EQ(bmText(result->getMainScreen(), 13), "100%") << "the gauge stops full";
        BaseUI* frame = popup->getFrameScreen();
        EXPECT_EQ(bmText(frame, 0), std::to_string(s.from));
        EXPECT_EQ(bmText(frame, 1), std::to_string(s.to));
        EXPECT_EQ(bmText(frame, 2), s.staminaFrom);
        EXPECT_EQ(bmText(frame, 3), s.staminaTo);
        // Labels 6 and 7 repeat the stamina texts of labels 2 and 3, and both pairs have to agree.
        EXPECT_EQ(bmText(frame, 6), s.staminaFrom);
        EXPECT_EQ(bmText(frame, 7), s.staminaTo);
        // Life is 3 at every level of the table: the new life is drawn black, the new stamina is not.
        EXPECT_EQ(frame->getWidget(PartBMFont, 5)->getColor(), engine::Color3B(0, 0, 0));
        EXPECT_NE(frame->getWidget(PartBMFont, 3)->getColor(), engine::Color3B(0, 0, 0));
        // The value is held over 30 frames with the popup open. A gauge running on behind it would
        // already be filling the next level.
        const int value = result->getGaugeValue();
        driver().step(30);
        EXPECT_EQ(result->getGaugeValue(), value) << "the gauge waits for the popup";
        driver().step(kSettleFrames);
        tapButton(popup->getOkButton());
        driver().step(2);
        // The screen must have let go of this popup by now. Otherwise the next round's wait would
        // end at once on the popup that is closing and read the old level's labels.
        EXPECT_NE(result->getLevelUpLayer(), popup);
    }
    ASSERT_TRUE(waitForCounters(result));
    EXPECT_EQ(result->getShownLevel(), 3);
    EXPECT_EQ(result->getGaugeValue(), 12) << "220 less level 2's 208";
    // The gauge is relative to the level: 12 of 116 is 10.3 percent, shown as 10%, and label 9
    // shows the 104 still missing.
    EXPECT_EQ(result->getGaugeFull(), 116);
    EXPECT_EQ(bmText(result->getMainScreen(), 13), "10%");
    EXPECT_EQ(bmText(result->getMainScreen(), 9), "104");
    // The last popup may still be playing its closing when the counters finish, so a layer that is
    // found is accepted if it is already closing.
    EXPECT_TRUE(driver().findAllByType("LevelUpLayer").empty() ||
                static_cast<LevelUpLayer*>(driver().findAllByType("LevelUpLayer")[0])->getIsClosing());
}

// The resume is tied to the jingle's length and must outlive the popup that began it: the layer is
// gone first, and the music comes back later.
TEST_F(ResultCountersTest, TheLevelUpJingleResumesTheMusicAfterItsLengthEvenWhenThePopupClosesFirst) {
    auto resumes = [] {
        int n = 0;
        for (const auto& call : engine::AudioEngine::getInstance()->getJournal())
            n += call.op == engine::AudioEngine::Op::RESUME_MUSIC ? 1 : 0;
        return n;
    };
    auto pauses = [] {
        int n = 0;
        for (const auto& call : engine::AudioEngine::getInstance()->getJournal())
            n += call.op == engine::AudioEngine::Op::PAUSE_MUSIC ? 1 : 0;
        return n;
    };
    Kob_SoundManager::PlayMusic(7);
    // Starting the music leaves journal entries of its own. They are cleared so that the single
    // pause and the single jingle counted below belong to the popup.
    clearSounds();
    LevelUpLayer* popup = engine::createAutoreleased<LevelUpLayer>();
    ASSERT_NE(popup, nullptr);
    int closes = 0;
    // Taken before the popup is set up and added, with no frame stepped in between, so it stands
    // for the moment the jingle starts.
    const double opened = driver().getTime();
    popup->setData(3, 4, [&closes](engine::Ref*) { ++closes; });
    current()->addChild(popup);
    EXPECT_EQ(pauses(), 1);
    EXPECT_EQ(playCount(LevelUpLayer::kJingle), 1);
    driver().step(kSettleFrames);
    tapButton(popup->getOkButton());
    EXPECT_EQ(closes, 1);
    ASSERT_TRUE(waitUntil([this] { return driver().findAllByType("LevelUpLayer").empty(); }));
    const double length = Kob_SoundManager::getSoundTime(LevelUpLayer::kJingle);
    // Guards the check that follows: if the jingle were shorter than the popup's life, having no
    // resume yet would say nothing about the order of the two.
    ASSERT_GT(length, driver().getTime() - opened) << "the fixture's jingle outlasts the popup";
    EXPECT_EQ(resumes(), 0);
    ASSERT_TRUE(waitUntil([&] { return resumes() > 0; }));
    // The resume can be noticed only on a stepped frame, hence the tolerance of 0.05 s.
    EXPECT_NEAR(driver().getTime() - opened, length, 0.05);

    // Without a close step the button only closes the popup.
    LevelUpLayer* bare = engine::createAutoreleased<LevelUpLayer>();
    bare->setData(1, 2, nullptr);
    current()->addChild(bare);
    driver().step(kSettleFrames);
    tapButton(bare->getOkButton());
    ASSERT_TRUE(waitUntil([this] { return driver().findAllByType("LevelUpLayer").empty(); }));
}

}  // namespace
}  // namespace resulttest
