// The name and birthday popup against the loopback server's forbidden-word check, the test playing the
// owner that merges replies: the availability rule (the name's own check answer, complete and valid
// entries), a flagged name replaced by the filtered word, the check answer matched to the text it checked
// (a later check of the year box does not pass for the name's), no merge of its own, the first-run decide's
// commands and the cancel.
#include "social/InputProfileLayer.h"

#include "server/ResultCode.h"
#include "social/support/SocialTestSupport.h"
#include "support/NameCases.h"

namespace socialtest {
namespace {

// With the server's clock fixed here, the limits of the year do not move with the real date: 2015
// is accepted as a year of birth and 2016 is not.
constexpr int64_t kMid2016 = 1464739200;  // 2016-06-01 00:00 UTC

class InputProfileLayerTest : public SocialTest {
protected:
    // The order counts: the clock is set before refreshStatus(), so that the client learns the
    // year 2016, and the log is cleared last, so that the tests find just the popup's own commands
    // in it.
    void SetUp() override {
        SocialTest::SetUp();
        login();
        server_->setFixedTime(kMid2016);
        // The filter puts one asterisk for each character of the word, so "ばかもの" comes back as
        // "**もの".
        server_->setNgWords({"ばか"});
        refreshStatus();  // the server year the popup compares with
        server_->clearRequests();
    }

    // The first-run variant, with boxes for name, year and month. It starts empty, so no check
    // goes out until a test types something.
    InputProfileLayer* tutorialPopup() {
        InputProfileLayer* popup =
            InputProfileLayer::createTutorial({"t0", "t1", "t2"}, {"a", "b", "c", "d"}, {"けってい"}, {1});
        popup->_decideCallback = [this] { ++decides; };
        current()->addChildUi(popup);
        driver().step(30);
        return popup;
    }
    // The variant for changing a name. It opens with the given name in its box and has that name
    // checked at once, unless it is empty.
    InputProfileLayer* editPopup(const std::string& name) {
        InputProfileLayer* popup = InputProfileLayer::createEditName(name, "わたしの名前", {"x", "y", "z"},
                                                                     {"やめる", "けってい"}, {2, 1});
        popup->_decideCallback = [this] { ++decides; };
        current()->addChildUi(popup);
        driver().step(30);
        return popup;
    }
    // What an owner does: the replies merged, then the popup told; then the 0.1 s rule has run.
    void merge(InputProfileLayer* popup) {
        // A failed assertion here leaves merge() but not the test that called it; the test goes on
        // and fails at its own checks.
        ASSERT_TRUE(waitIdle());
        // A failed command may leave nothing to merge, yet the popup is told all the same, since
        // it has to learn that its check is over before it can send the next one.
        if (ServerApiCalls::getInstance()->isResultReady) PlayerManager::getInstance()->serverDataUpdate();
        popup->onReplyMerged();
        driver().step(7);
    }
    // Editing of the name is ended even when nothing was typed, so the rule also gets to judge an
    // empty name. Empty year and month strings leave their boxes untouched, which lets the name
    // edit use this helper as well.
    void fill(InputProfileLayer* popup, const std::string& name, const std::string& year,
              const std::string& month) {
        if (!name.empty()) type(popup->getNameBox(), name);
        endEditing(popup->getNameBox());
        if (!year.empty()) type(popup->getYearBox(), year);
        if (!month.empty()) type(popup->getMonthBox(), month);
        // Checks go out one at a time, so three filled boxes need three merges. The loop runs at
        // least once, goes on while a check is waiting, and gives up after six rounds so that a
        // stuck check cannot hang the test.
        for (int i = 0; i < 6 && (i == 0 || popup->isCheckWaiting()); ++i) merge(popup);
    }
    static bool coverShown(InputProfileLayer* popup) { return shown(popup->getDecideButton(), PartImage, 0); }

    // Raised by the callback of either variant: one after a decide, still zero after a cancel.
    int decides = 0;
};

TEST_F(InputProfileLayerTest, StringToIntReadsAsAStreamDoes) {
    // Leading blanks and a sign are accepted and reading stops at the first character that is no
    // digit, so "12abc" gives 12. Text without a leading number gives 0, and so does one too large
    // for an int, which is not cut down to the largest value.
    const std::pair<const char*, int> cases[] = {{"2015", 2015}, {"01", 1},     {" 12", 12},
                                                 {"-3", -3},     {"+7", 7},     {"x1", 0},
                                                 {"", 0},        {"12abc", 12}, {"99999999999", 0}};
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(InputProfileLayer::stringToInt(input), expected) << input;
}

TEST_F(InputProfileLayerTest, TheFirstRunDecideIsOfferedOnlyForACleanNameAndAValidBirthday) {
    struct Case {
        const char* name;
        const char* year;
        const char* month;
        bool available;
    };
    // Valid years run from 1900 to the one before the server's, here 2015, and months from 1 to
    // 12. 2016 with month 5 is refused although May lies before the fixed date, because the year
    // alone decides.
    const Case cases[] = {
        {"ゆうき", "2015", "1", true},   {"ゆうき", "2015", "01", true}, {"ゆうき", "1900", "12", true},
        {"ゆうき", "2016", "5", false},  {"ゆうき", "1899", "5", false}, {"ゆうき", "2000", "0", false},
        {"ゆうき", "2000", "13", false}, {"", "2000", "5", false},       {"ゆうき", "", "5", false},
        {"ゆうき", "2000", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.year + "/" + c.month);
        // Each case needs a popup of its own, as type() adds to what a box already holds.
        InputProfileLayer* popup = tutorialPopup();
        engine::RefPtr<InputProfileLayer> keep(popup);
        fill(popup, c.name, c.year, c.month);
        EXPECT_EQ(popup->isDecideAvailable(), c.available);
        EXPECT_EQ(coverShown(popup), !c.available) << "the cover shows while decide is unavailable";
        popup->closePopUp();
        // The old popup has to be gone before the next case puts its own on the same scene.
        ASSERT_TRUE(waitUntil([&] { return popup->getParent() == nullptr; }));
    }
}

// The same names the server is tested with: blanks of every kind alone keep decide unavailable in both
// variants, real names in any script make it available.
TEST_F(InputProfileLayerTest, DecideIsOfferedOnlyForANameThatShowsSomething) {
    for (const testsupport::NameCase& c : testsupport::nameCases()) {
        SCOPED_TRACE(c.what);
        for (const bool firstRun : {true, false}) {
            SCOPED_TRACE(firstRun ? "first run" : "name edit");
            InputProfileLayer* popup = firstRun ? tutorialPopup() : editPopup("");
            engine::RefPtr<InputProfileLayer> keep(popup);
            // The name edit is filled with a name alone; the empty strings keep fill() away from
            // the year and month boxes.
            fill(popup, c.name, firstRun ? "2000" : "", firstRun ? "5" : "");
            EXPECT_EQ(popup->getInputName(), c.name) << "the box holds what was typed";
            EXPECT_EQ(popup->isDecideAvailable(), c.shows);
            EXPECT_EQ(coverShown(popup), !c.shows);
            popup->closePopUp();
            ASSERT_TRUE(waitUntil([&] { return popup->getParent() == nullptr; }));
        }
    }
}

TEST_F(InputProfileLayerTest, AFlaggedNameIsReplacedByTheFilteredWordAndKeepsDecideUnavailable) {
    InputProfileLayer* popup = tutorialPopup();
    // The birthday is valid, so the flagged name is the one thing that can keep decide
    // unavailable.
    fill(popup, "ばかもの", "2000", "5");
    EXPECT_EQ(popup->getInputName(), "**もの");
    // The text shown in the box must change along with the value the popup reports.
    EXPECT_EQ(popup->getNameBox()->_editBox->getText(), "**もの");
    EXPECT_TRUE(popup->checkNgWord());
    EXPECT_FALSE(popup->isDecideAvailable());
    // The filtered text holds no forbidden word any more, but time and another merge must not turn
    // that into a clean answer.
    driver().step(30);
    merge(popup);
    EXPECT_FALSE(popup->isDecideAvailable()) << "until an editing end finds a clean answer";
}

// The month box's check is answered last and clean; that must not count for the flagged name.
TEST_F(InputProfileLayerTest, ALaterCheckOfAnotherBoxDoesNotPassForTheNamesAnswer) {
    InputProfileLayer* popup = tutorialPopup();
    // Three boxes are filled without a merge in between: the name's check goes out at once, while
    // the year's and the month's wait their turn.
    type(popup->getNameBox(), "ばか");
    type(popup->getYearBox(), "2000");
    type(popup->getMonthBox(), "5");
    for (int i = 0; i < 3; ++i) merge(popup);
    const std::vector<std::string> checks = bodies("CheckNgWord");
    ASSERT_EQ(checks.size(), 3u) << "one check at a time, each box's latest text";
    EXPECT_NE(checks[0].find("ばか"), std::string::npos) << checks[0];
    EXPECT_NE(checks[2].find("\"5\""), std::string::npos) << "the month's text went last: " << checks[2];
    // The player record has room for one answer, and the month's has overwritten the name's by
    // now. The popup therefore has to keep the name's result itself; reading the record here would
    // let "ばか" pass.
    const Player::PlayerParam& param = PlayerManager::getInstance()->player->playerParam;
    EXPECT_EQ(param.filter_word, "5");
    EXPECT_FALSE(param.replaced) << "the record holds the month's clean answer";
    EXPECT_TRUE(popup->checkNgWord())
        << "the name's own answer flagged it (its editing ended with the year's)";
    EXPECT_EQ(popup->getInputName(), "**");
    EXPECT_FALSE(popup->isDecideAvailable());
}

// While a check is on its way, the box's later texts wait, and only the latest of them is sent.
TEST_F(InputProfileLayerTest, ChecksGoOneAtATimeWithTheLatestTextOfEachBox) {
    InputProfileLayer* popup = tutorialPopup();
    // Keeps the check of "ゆ" on its way while the other two characters are typed.
    fault("CheckNgWord:delay=300,times=1");
    type(popup->getNameBox(), "ゆ");
    type(popup->getNameBox(), "う");
    type(popup->getNameBox(), "き");
    EXPECT_EQ(ServerApiCalls::getInstance()->getWorkingCount(), 1);
    // The first merge takes the answer for "ゆ" and lets the waiting text go out; the second takes
    // the answer for that text.
    merge(popup);
    merge(popup);
    const std::vector<std::string> checks = bodies("CheckNgWord");
    // Three texts were typed but two are sent: "ゆう" was replaced by "ゆうき" while it waited.
    ASSERT_EQ(checks.size(), 2u);
    // The quotation marks are part of the search, so "ゆ" is matched as the whole text and not as
    // the start of "ゆうき".
    EXPECT_NE(checks[0].find("\"ゆ\""), std::string::npos) << checks[0];
    EXPECT_NE(checks[1].find("\"ゆうき\""), std::string::npos) << checks[1];
    EXPECT_TRUE(popup->isNameCheckClean());
}

TEST_F(InputProfileLayerTest, ACheckThatFailsLeavesTheNameUnansweredUntilItIsCheckedAgain) {
    InputProfileLayer* popup = tutorialPopup();
    fault("CheckNgWord:http=500,times=1");
    type(popup->getNameBox(), "ゆうき");
    type(popup->getYearBox(), "2000");
    type(popup->getMonthBox(), "5");
    // Nothing more is typed from here on, so a second check of the name can come from the popup
    // alone.
    for (int i = 0; i < 6 && (i == 0 || popup->isCheckWaiting()); ++i) merge(popup);
    EXPECT_TRUE(popup->isDecideAvailable()) << "the name is checked again on its own";
    int names = 0;
    for (const std::string& body : bodies("CheckNgWord"))
        names += body.find("\"ゆうき\"") != std::string::npos;
    EXPECT_EQ(names, 2) << "the failed check and the one asked for again";
}

TEST_F(InputProfileLayerTest, ThePopupLeavesRepliesToItsOwner) {
    InputProfileLayer* popup = tutorialPopup();
    // A command the popup did not ask for. Merging its reply here would take it away from the
    // owner, so the ready flag must still be set ten steps later.
    ServerApiCalls::getInstance()->serverApi_GetPlayerStatus();
    ASSERT_TRUE(waitIdle());
    driver().step(10);
    EXPECT_TRUE(ServerApiCalls::getInstance()->isResultReady) << "the reply waits for the owner";
    EXPECT_NE(popup->getParent(), nullptr);
}

TEST_F(InputProfileLayerTest, TheFirstRunDecideSendsTheBirthdayAndTheNameAndCloses) {
    InputProfileLayer* popup = tutorialPopup();
    engine::RefPtr<InputProfileLayer> keep(popup);
    // The month is typed as "07" but has to go out as the number 7, without the zero.
    fill(popup, "ゆうき", "2004", "07");
    ASSERT_TRUE(popup->isDecideAvailable());
    server_->clearRequests();
    clearSounds();
    tapButton(popup->getDecideButton());
    EXPECT_EQ(decides, 1);
    // Read straight after the tap, before any reply is awaited: the client's own record already
    // holds the new name.
    EXPECT_EQ(engine::valueOf(info(), "name").asString(), "ゆうき");
    ASSERT_TRUE(waitIdle());
    // Both commands are in flight together and may be logged in either order, hence the sorting
    // before the comparison.
    Strings sent = commands();  // sent in this order, answered in any
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, (Strings{"ChangeUserName", "SetBirthday"}));
    EXPECT_NE(bodies("SetBirthday").at(0).find("\"year\":2004"), std::string::npos)
        << bodies("SetBirthday").at(0);
    EXPECT_NE(bodies("SetBirthday").at(0).find("\"month\":7"), std::string::npos);
    EXPECT_NE(bodies("ChangeUserName").at(0).find("ゆうき"), std::string::npos);
    EXPECT_EQ(playCount(56), 1);
    EXPECT_EQ(playCount(ModalLayer::kCloseSound), 1);
    EXPECT_FALSE(popup->getNameBox()->isVisible());
    EXPECT_TRUE(waitUntil([&] { return popup->getParent() == nullptr; }));
}

TEST_F(InputProfileLayerTest,
       TheNameEditOffersAnUnchangedCleanNameOnceItsFirstCheckIsInAndCancelSendsNothing) {
    InputProfileLayer* popup = editPopup("ゆうしゃ");
    engine::RefPtr<InputProfileLayer> keep(popup);
    // Waits for the answer without merging it, so the check below sees a reply that has arrived
    // but that the popup has not been told about.
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(bodies("CheckNgWord").size(), 1u) << "the current name is checked at once";
    EXPECT_FALSE(popup->isDecideAvailable());
    merge(popup);
    EXPECT_TRUE(popup->isDecideAvailable());
    // The text is centred by its length in bytes: four characters of three UTF-8 bytes each make
    // 12, so x is (31 - 12) * 4 = 76. A longer name starts further left.
    EXPECT_EQ(popup->getNameBox()->_editBox->getPositionX(), (31 - 12) * 4) << "12 bytes of name";
    server_->clearRequests();
    tapButton(popup->getCancelButton());
    EXPECT_EQ(decides, 0);
    driver().step(5);
    EXPECT_TRUE(commands().empty());
    EXPECT_TRUE(waitUntil([&] { return popup->getParent() == nullptr; }));
}

TEST_F(InputProfileLayerTest, AnEmptyNameKeepsTheNameEditUnavailable) {
    InputProfileLayer* popup = editPopup("");
    // There is no reply to merge here; the two calls give the rule time to run, and it must still
    // say no.
    merge(popup);
    merge(popup);
    EXPECT_FALSE(popup->isDecideAvailable());
    EXPECT_TRUE(bodies("CheckNgWord").empty()) << "an empty text is not sent to the check";
}

// Names that show nothing: blanks of every kind, zero-width and direction marks.
const char* const kBlankNames[] = {
    "   ",     // spaces only
    "\u3000",  // an ideographic space
    "\t",      // a tab
    "\u200b",  // a zero-width space
    "\u202e",  // a right-to-left override
    " \u3000\u200b\t\u202e\u2060\ufeff",
};

TEST_F(InputProfileLayerTest, ANameThatShowsNothingKeepsDecideUnavailableInBothVariants) {
    for (const char* name : kBlankNames) {
        SCOPED_TRACE(testing::PrintToString(std::string(name)));
        // The edit variant gets the blank name as its starting text, while the first-run variant
        // below has it typed in, so both ways into the box are covered.
        InputProfileLayer* edit = editPopup(name);
        engine::RefPtr<InputProfileLayer> keepEdit(edit);
        merge(edit);
        merge(edit);
        EXPECT_FALSE(edit->isDecideAvailable());
        edit->closePopUp();
        ASSERT_TRUE(waitUntil([&] { return edit->getParent() == nullptr; }));

        InputProfileLayer* first = tutorialPopup();
        engine::RefPtr<InputProfileLayer> keepFirst(first);
        fill(first, name, "2000", "5");
        EXPECT_FALSE(first->isDecideAvailable());
        first->closePopUp();
        ASSERT_TRUE(waitUntil([&] { return first->getParent() == nullptr; }));
    }
    // Blanks around a character that shows are a name.
    InputProfileLayer* edit = editPopup("\u3000ゆ\u200b ");
    merge(edit);
    merge(edit);
    EXPECT_TRUE(edit->isDecideAvailable());
}

// The server stores no blank or forbidden name, whichever rename sends it.
TEST_F(InputProfileLayerTest, TheServerRefusesRenamesThatShowNothingOrHoldAForbiddenWord) {
    std::vector<std::string> refused(std::begin(kBlankNames), std::end(kBlankNames));
    // The second entry holds the forbidden word in its middle, so comparing whole names would not
    // be enough to refuse it.
    refused.insert(refused.end(), {"ばか", "おおばかもの"});
    ServerApiCalls* api = ServerApiCalls::getInstance();
    // Returns the server's result code for one rename. -1 stands for a wait that ran out or for
    // any number of requests other than one, so a rename that was not sent cannot pass for a
    // refused one.
    auto answer = [&](bool giant, const std::string& name) {
        // Without this, the request at index 0 would still be that of an earlier rename.
        server_->clearRequests();
        giant ? api->serverApi_ChangeGiantName(name) : api->serverApi_ChangeUserName(name);
        if (!waitIdle() || server_->requests().size() != 1) return -1;
        return server_->requests()[0].resultCode;
    };
    for (const std::string& name : refused) {
        SCOPED_TRACE(testing::PrintToString(name));
        EXPECT_EQ(answer(false, name), loopback::kNotPossible) << "player";
        EXPECT_EQ(answer(true, name), loopback::kNotPossible) << "guardian";
    }
    // The client sends a default for an empty player name; an empty guardian name goes as it is.
    EXPECT_EQ(answer(true, ""), loopback::kNotPossible);
    std::string player;
    std::string guardian;
    // Read from the server's account after all the refusals: both names must still be the ones the
    // account had before.
    me([&](loopback::Account& a, loopback::AccountStore&) {
        player = a.name;
        guardian = a.giantName;
    });
    EXPECT_EQ(player, "ゆうしゃ");
    EXPECT_EQ(guardian, "巨人");
    EXPECT_EQ(answer(true, "\u3000たいたん"), loopback::kOk) << "a name that shows is stored as sent";
    // Read again, since a result code alone would not show that the leading blank was stored
    // untrimmed.
    me([&](loopback::Account& a, loopback::AccountStore&) { guardian = a.giantName; });
    EXPECT_EQ(guardian, "\u3000たいたん");
}

}  // namespace
}  // namespace socialtest
