// The present box and its mail popup against the loopback server: the rows with their present kinds,
// numbers, dates and split messages, received presents no longer listed, a plain message's popup, one
// present received through the popup (the command names the mail shown, the completion dialog comes with the
// merged reply and never for a refused one), every present received at once, the receive-all button enabled
// only while there is something it takes, and the box's first-action guide.
#include "social/MailBoxScene.h"

#include "engine/scene/MenuItem.h"
#include "social/MailPopUpLayer.h"
#include "social/support/SocialTestSupport.h"
#include "ui/GridBuilder.h"

namespace socialtest {
namespace {

// SetUp() registers the scene under this number and show() opens it by the same one, so the two
// must agree.
constexpr int kBox = 29;
constexpr int kItem = 12;

// The tests fill this by position, so the field order matters: {"ダイヤ", "きらきら", 0, 0, 0, 5} passes
// over item, animal and plant and sets gems to 5. After the strings come ints alone, so a
// reordering would still compile and quietly change what the mails hold. Two strings by themselves
// make a plain message.
struct MailSpec {
    std::string title;
    std::string message;
    int item = 0;
    int animal = 0;
    int plant = 0;
    int gems = 0;
    int money = 0;
    int read = 0;
};

class MailBoxSceneTest : public SocialTest {
protected:
    // The mail list is emptied last, once login() has given me() an account to work on, so that
    // the counts in the tests start from zero, as in the empty box's "0/999".
    void SetUp() override {
        SocialTest::SetUp();
        putLayer<MailBoxScene>(kBox);
        login();
        me([](loopback::Account& a, loopback::AccountStore&) { a.mails.clear(); });  // the welcome present
    }
    // Writes straight into the server's account, so a test calls it before show() lets the scene
    // load the box. The ids come back in the order of the specs: ids[1] belongs to the second
    // mail, whatever row the scene gives it.
    std::vector<int> mails(const std::vector<MailSpec>& specs) {
        std::vector<int> ids;
        me([&](loopback::Account& a, loopback::AccountStore& store) {
            for (const MailSpec& m : specs) {
                loopback::Mail mail;
                mail.id = store.newRowId();
                mail.title = m.title;
                mail.message = m.message;
                mail.itemId = m.item;
                mail.animalId = m.animal;
                mail.plantId = m.plant;
                mail.freeGem = m.gems;
                mail.money = m.money;
                mail.count = 1;
                // Every spec gets the same arrival time, so dates cannot tell the rows apart; the
                // tests look mails up by title instead.
                mail.time = 1464739200;
                mail.read = m.read;
                a.mails.push_back(mail);
                ids.push_back(mail.id);
            }
        });
        return ids;
    }
    // Counts what the server still stores, not what the scene lists, so a row that disappeared
    // without the present being taken on the server is noticed.
    int mailsLeft() {
        int n = 0;
        me([&](loopback::Account& a, loopback::AccountStore&) { n = static_cast<int>(a.mails.size()); });
        return n;
    }
    // Ready means exactly one list request in the log and nothing in flight; an earlier request
    // still logged would make the wait run out and give nullptr. The 40 steps afterwards let the
    // scene take the reply in before a test looks at its rows.
    MailBoxScene* show() {
        MailBoxScene* box = open<MailBoxScene>(kBox);
        if (!box || !waitUntil([&] {
                return count("GetPresentBoxList") == 1 && !ServerApiCalls::getInstance()->isWorking();
            }))
            return nullptr;
        driver().step(40);
        return box;
    }
    // The row of the entry with that title.
    int rowOf(MailBoxScene* box, const std::string& title) {
        // The first match wins, so a title that is looked up has to be unique in its test. The
        // index serves getMailEntries() and getRowButtons() alike, and a -1 must be caught before
        // it is cast to size_t.
        const auto& entries = box->getMailEntries();
        for (size_t n = 0; n < entries.size(); ++n) {
            if (entries[n].title == title) return static_cast<int>(n);
        }
        return -1;
    }
    // Climbs from the row's button to the node directly below a MenuItem, which holds the row's
    // texts and images. The cast at the end is unchecked and relies on that node being a BaseUI.
    // Without a MenuItem above the button the result is nullptr, and a bad row number makes at()
    // throw.
    BaseUI* rowScreen(MailBoxScene* box, int n) {
        for (engine::Node* node = box->getRowButtons().at(static_cast<size_t>(n)); node;
             node = node->getParent()) {
            if (dynamic_cast<engine::MenuItem*>(node->getParent())) return static_cast<BaseUI*>(node);
        }
        return nullptr;
    }
    // Gives nullptr both for an unknown title and for a tap that opened nothing, so callers assert
    // on it first. The 40 steps let the popup settle before a test taps its buttons.
    MailPopUpLayer* openMail(MailBoxScene* box, const std::string& title) {
        const int n = rowOf(box, title);
        if (n < 0) return nullptr;
        tapButton(box->getRowButtons().at(static_cast<size_t>(n)));
        MailPopUpLayer* popup = box->getMailPopUp();
        if (popup) driver().step(40);
        return popup;
    }
    // Judged by what is drawn: image part 0 of the button is its cover, and a visible cover means
    // disabled.
    bool receiveAllEnabled(MailBoxScene* box) { return !shown(box->getReceiveAllButton(), PartImage, 0); }
    // Tells completion dialogs from other dialogs on the box, such as the receive-all question, by
    // the first text of their frame. An empty result means that no receive is being announced.
    std::vector<DialogLayer*> done(MailBoxScene* box) {
        std::vector<DialogLayer*> found;
        for (DialogLayer* d : dialogs(box)) {
            if (text(d->getFrame(), 0) == "受け取り完了") found.push_back(d);
        }
        return found;
    }
};

TEST_F(MailBoxSceneTest, SplittingAMessageKeepsTwoOrThreePieces) {
    // At least two pieces come back, the second one empty when there is no newline, so a caller
    // can read both without checking. With five lines the fourth and fifth are dropped and not
    // joined to the third.
    const std::pair<std::string, Strings> cases[] = {
        {"ひとこと", {"ひとこと", ""}},
        {"", {"", ""}},
        {"いち\nに", {"いち", "に"}},
        {"いち\nに\nさん", {"いち", "に", "さん"}},
        {"いち\nに\nさん\nよん\nご", {"いち", "に", "さん"}},
        {"いち\n", {"いち", ""}},
    };
    for (const auto& [message, pieces] : cases) {
        // The leftover entry shows that the function replaces the contents of its output and does
        // not append to them.
        Strings out = {"old"};
        MailBoxScene::splitIndention(message, out);
        EXPECT_EQ(out, pieces) << message;
    }
}

TEST_F(MailBoxSceneTest, TheRowsShowEachPresentAndReceivedPresentsAreNotListed) {
    // The first mail is a plain message already read, its last number being 1. The last two are
    // read as well but carry an item and 3 gems. Seven mails go in and five are listed, because
    // the read mark hides a present but not a plain message.
    mails({{"おしらせ", "こんにちは\nよろしく", 0, 0, 0, 0, 0, 1},
           {"アイテム", "どうぞ", kItem},
           {"どうぶつ", "なかま", 0, 2},
           {"ダイヤ", "きらきら", 0, 0, 0, 5},
           {"ゴールド", "ざくざく", 0, 0, 0, 0, 300},
           {"うけとりずみ1", "", kItem, 0, 0, 0, 0, 1},
           {"うけとりずみ2", "", 0, 0, 0, 3, 0, 1}});
    MailBoxScene* box = show();
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->getMailEntries().size(), 5u) << "no received present is listed, read or not the first";
    EXPECT_EQ(rowOf(box, "うけとりずみ1"), -1);
    EXPECT_EQ(rowOf(box, "うけとりずみ2"), -1);
    const std::pair<const char*, int> types[] = {{"おしらせ", MailBoxScene::MESSAGE},
                                                 {"アイテム", MailBoxScene::ITEM},
                                                 {"どうぶつ", MailBoxScene::ANIMAL},
                                                 {"ダイヤ", MailBoxScene::DIAMOND},
                                                 {"ゴールド", MailBoxScene::GOLD}};
    // Rows are found by title, so the order in which the server lists the mails is left open here.
    for (const auto& [title, type] : types) {
        const int n = rowOf(box, title);
        ASSERT_GE(n, 0) << title;
        EXPECT_EQ(box->getMailEntries()[static_cast<size_t>(n)].presentType, type) << title;
    }
    const int n = rowOf(box, "おしらせ");
    BaseUI* row = rowScreen(box, n);
    EXPECT_EQ(text(row, 0), "おしらせ");
    EXPECT_EQ(text(row, 1), "こんにちは");
    EXPECT_EQ(text(row, 2), "よろしく");
    EXPECT_EQ(text(row, 3), std::to_string(n + 1) + ".届いた日時　" +
                                box->getMailEntries()[static_cast<size_t>(n)].creation_date);
    EXPECT_TRUE(shown(row, PartImage, 1)) << "a read plain message keeps its unread mark";
    // The seven include the two received presents that have no row, which is why this number
    // differs from the five entries.
    EXPECT_EQ(textOf(box->getFrame(), PartBMFont, 0), "7/999")
        << "the server's count against 999, not the rows";
    EXPECT_TRUE(receiveAllEnabled(box));
}

TEST_F(MailBoxSceneTest, AnEmptyBoxShowsItsTextAndTheReceiveAllButtonIsCovered) {
    MailBoxScene* box = show();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getListScroll(), nullptr);
    EXPECT_TRUE(shown(box->getFrame(), PartText, 1));
    EXPECT_EQ(textOf(box->getFrame(), PartBMFont, 0), "0/999");
    EXPECT_FALSE(receiveAllEnabled(box));
    // The cover has to block the button too, not just darken it: the tap must not bring up the
    // question.
    tapButton(box->getReceiveAllButton());
    EXPECT_EQ(box->getConfirmDialog(), nullptr);
}

TEST_F(MailBoxSceneTest, OnlyLivingPresentsLeaveTheReceiveAllButtonCovered) {
    // Neither mail counts for receive-all: one holds an animal, the other no present.
    mails({{"どうぶつ", "なかま", 0, 2}, {"おしらせ", "やあ"}});
    MailBoxScene* box = show();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getMailEntries().size(), 2u);
    EXPECT_FALSE(receiveAllEnabled(box)) << "receive-all takes no animal";
}

TEST_F(MailBoxSceneTest, APlainMessageOpensWithItsLinesAndCloses) {
    mails({{"おしらせ", "いち\nに\nさん\nよん"}});
    MailBoxScene* box = show();
    ASSERT_NE(box, nullptr);
    MailPopUpLayer* popup = openMail(box, "おしらせ");
    ASSERT_NE(popup, nullptr);
    // Held so that getParent() can still be asked after the popup has been removed from the scene.
    engine::RefPtr<MailPopUpLayer> keep(popup);
    EXPECT_FALSE(popup->isGift());
    EXPECT_EQ(text(popup->getFrame(), 4), "おしらせ");
    EXPECT_EQ(text(popup->getBody(), 0), "いち");
    EXPECT_EQ(text(popup->getBody(), 2), "さん");
    EXPECT_EQ(text(popup->getBody(), 3), "") << "what follows a third newline is dropped";
    // A plain message has a single button, which closes it; on a present the button at index 1
    // receives it.
    ASSERT_EQ(popup->getButtons().size(), 1u);
    // Drops the list request made by show(), so that commands() below holds nothing but what the
    // tap caused.
    server_->clearRequests();
    tapButton(popup->getButtons()[0]);
    ASSERT_TRUE(waitUntil([&] { return popup->getParent() == nullptr; }));
    EXPECT_TRUE(commands().empty()) << "reading a mail sends nothing";
}

TEST_F(MailBoxSceneTest, AReceivedPresentIsTheMailShownAndItsCompletionComesWithTheReply) {
    // The second present is the one opened, so a command that simply named the first mail would
    // fail the id check.
    const std::vector<int> ids = mails({{"アイテムA", "どうぞ", kItem}, {"アイテムB", "こちらも", 14}});
    MailBoxScene* box = show();
    ASSERT_NE(box, nullptr);
    MailPopUpLayer* popup = openMail(box, "アイテムB");
    ASSERT_NE(popup, nullptr);
    engine::RefPtr<MailPopUpLayer> keep(popup);
    ASSERT_TRUE(popup->isGift());
    EXPECT_EQ(text(popup->getFrame(), 2), "こちらも");
    server_->clearRequests();
    // Holds the reply back long enough for the three steps after the tap to run without it;
    // otherwise a dialog shown too early could not be told from one shown in time.
    fault("OpenMail:delay=300,times=1");
    tapButton(popup->getButtons().at(1));
    driver().step(3);
    EXPECT_TRUE(done(box).empty()) << "nothing is said to be received before the reply";
    ASSERT_TRUE(waitUntil([&] { return !done(box).empty(); }));
    ASSERT_GE(bodies("OpenMail").size(), 1u);
    EXPECT_NE(bodies("OpenMail")[0].find("\"mail_id\":" + std::to_string(ids[1])), std::string::npos)
        << bodies("OpenMail")[0];
    EXPECT_NE(bodies("OpenMail")[0].find("\"is_all\":0"), std::string::npos);
    EXPECT_TRUE(PlayerManager::getInstance()->isWorldRefresh);
    // The log was cleared before the tap, so a single list request here is the scene asking for
    // the box again after the receive.
    ASSERT_TRUE(waitUntil(
        [&] { return count("GetPresentBoxList") >= 1 && !ServerApiCalls::getInstance()->isWorking(); }));
    ASSERT_TRUE(waitUntil([&] { return box->getMailEntries().size() == 1u; }));
    EXPECT_EQ(box->getMailEntries()[0].title, "アイテムA");
    EXPECT_EQ(mailsLeft(), 1);
}

TEST_F(MailBoxSceneTest, ARefusedReceiveShowsNoCompletion) {
    mails({{"アイテム", "どうぞ", kItem}});
    MailBoxScene* box = show();
    ASSERT_NE(box, nullptr);
    MailPopUpLayer* popup = openMail(box, "アイテム");
    ASSERT_NE(popup, nullptr);
    // Applies to one OpenMail, so the status command sent further down is answered normally.
    fault("OpenMail:result=29,times=1");
    tapButton(popup->getButtons().at(1));
    ASSERT_TRUE(waitIdle());
    driver().step(60);
    EXPECT_TRUE(done(box).empty());
    EXPECT_TRUE(box->getIsAlertShown());
    EXPECT_EQ(box->getMailEntries().size(), 1u);
    // A later reply to another command is not the receive's.
    ServerApiCalls::getInstance()->serverApi_GetPlayerStatus();
    ASSERT_TRUE(waitIdle());
    driver().step(60);
    EXPECT_TRUE(done(box).empty()) << "a refused receive is never said to be received";
    EXPECT_EQ(box->getMailEntries().size(), 1u);
    EXPECT_EQ(mailsLeft(), 1);
}

// Far down a long box, a received present's place is taken by the next mail, also when a new mail has
// come in above it meanwhile.
TEST_F(MailBoxSceneTest, ALongBoxKeepsItsPlaceAcrossAReceive) {
    std::vector<MailSpec> many;
    // Numbering from 10 to 29 gives each title two digits, so all twenty differ and have the same
    // length.
    for (int n = 0; n < 20; ++n) many.push_back({"アイテム" + std::to_string(10 + n), "どうぞ", kItem});
    mails(many);
    MailBoxScene* box = show();
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->getMailEntries().size(), 20u);
    dragList(box->getListScroll(), 2000.0f);
    ASSERT_GT(ui::scrolledFromTop(box->getListScroll()), 1500.0f);
    int row = -1;
    // Takes the topmost row in view after the drag; its height on the screen is the place that has
    // to be kept.
    for (int n = 0; n < 20 && row < 0; ++n) {
        if (inView(box->getListScroll(), box->getRowButtons()[static_cast<size_t>(n)])) row = n;
    }
    ASSERT_GE(row, 5);
    const float y = screenY(box->getRowButtons()[static_cast<size_t>(row)]);
    const std::string title = box->getMailEntries()[static_cast<size_t>(row)].title;
    const std::string next = box->getMailEntries()[static_cast<size_t>(row + 1)].title;
    MailPopUpLayer* popup = openMail(box, title);
    ASSERT_NE(popup, nullptr);
    // The new mail arrives while the popup is open, so the scene learns of it from the list it
    // loads after the receive.
    me([](loopback::Account& a, loopback::AccountStore& store) {
        loopback::Mail news;
        news.id = store.newRowId();
        news.title = "あたらしい";
        news.time = 1464739200;
        a.mails.insert(a.mails.begin(), news);  // listed first
    });
    tapButton(popup->getButtons().at(1));
    // The size alone proves nothing, as twenty less the received one plus the new one is twenty
    // again; the received title must be gone too.
    ASSERT_TRUE(waitUntil([&] { return box->getMailEntries().size() == 20u && rowOf(box, title) < 0; }));
    driver().step(3);
    ASSERT_EQ(box->getMailEntries()[0].title, "あたらしい");
    const int now = rowOf(box, next);
    // The next mail stood at row + 1. Losing the received one moves it up to row, and the new mail
    // on top moves it back to row + 1.
    ASSERT_EQ(now, row + 1);
    // Its index is one higher than the received mail's was, so an equal height means the list
    // scrolled one row further to make up for the mail added above.
    EXPECT_FLOAT_EQ(screenY(box->getRowButtons()[static_cast<size_t>(now)]), y)
        << "the next mail stands where the received one stood";
}

TEST_F(MailBoxSceneTest, ReceivingAllTakesEveryPresentButTheLivingOnes) {
    mails({{"アイテム", "どうぞ", kItem}, {"ダイヤ", "きらきら", 0, 0, 0, 5}, {"どうぶつ", "なかま", 0, 2}});
    MailBoxScene* box = show();
    ASSERT_NE(box, nullptr);
    tapButton(box->getReceiveAllButton());
    DialogLayer* confirm = box->getConfirmDialog();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(text(confirm->getFrame(), 1), "いきもの以外のアイテムを");
    server_->clearRequests();
    answer(confirm, 1);  // はい
    ASSERT_TRUE(waitUntil([&] { return !done(box).empty(); }));
    // Receiving all names no mail: the id is 0 and is_all is 1, the reverse of a single receive,
    // which sends the mail's id with is_all 0.
    EXPECT_NE(bodies("OpenMail").at(0).find("\"mail_id\":0"), std::string::npos);
    EXPECT_NE(bodies("OpenMail").at(0).find("\"is_all\":1"), std::string::npos);
    ASSERT_TRUE(waitUntil([&] { return box->getMailEntries().size() == 1u; }));
    EXPECT_EQ(box->getMailEntries()[0].title, "どうぶつ");
    EXPECT_FALSE(receiveAllEnabled(box)) << "nothing left that receive-all takes";
    // Closing the completion dialog must leave the animal's row alone.
    answer(done(box).at(0), 0);
    EXPECT_EQ(box->getMailEntries().size(), 1u);
}

// The server hands the box out a page at a time; the scene asks for the first page.
TEST_F(MailBoxSceneTest, TheBoxComesAPageAtATime) {
    std::vector<MailSpec> many;
    for (int n = 0; n < 60; ++n) many.push_back({"おしらせ" + std::to_string(n), "やあ"});
    const std::vector<int> ids = mails(many);
    MailBoxScene* box = show();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getMailEntries().size(), 50u);
    EXPECT_NE(bodies("GetPresentBoxList").at(0).find("\"page\":1"), std::string::npos);
    // Sixty mails make a full page of 50, a second page of 10 and an empty third, which is an
    // ordinary answer and no error.
    const std::pair<int, std::vector<int>> pages[] = {
        {1, std::vector<int>(ids.begin(), ids.begin() + 50)},
        {2, std::vector<int>(ids.begin() + 50, ids.end())},
        {3, {}},
    };
    for (const auto& [page, expected] : pages) {
        SCOPED_TRACE(page);
        ServerApiCalls::getInstance()->serverApi_GetPresentBoxList(page, 0);
        ASSERT_TRUE(waitIdle());
        const engine::VariantMap result = ServerApiCalls::getInstance()->getResultData();
        std::vector<int> got;
        for (const auto& [key, value] : engine::valueOf(result, "mail_info").asVariantMap())
            got.push_back(engine::valueOf(value.asVariantMap(), "id").asInt());
        // The reply is a map, whose key order need not be the order of the ids, so the ids are
        // sorted before they are compared.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, expected);
        // Clears the page just read, so that the next pass cannot mistake it for its own answer.
        ServerApiCalls::getInstance()->resetResultData();
    }
}

TEST_F(MailBoxSceneTest, TheGuideShowsWhileTheListIsAskedFor) {
    // Must come before show(), because the scene decides about the guide while it opens.
    TutorialManager::getInstance()->setIsFirstAction(MailBoxScene::kGuide, false);
    MailBoxScene* box = show();
    ASSERT_NE(box, nullptr);
    FirstActionLayer* guide = box->getFirstActionLayer();
    ASSERT_NE(guide, nullptr);
    // The guide does not hold the list back: the request has gone out before the guide is tapped
    // away.
    EXPECT_EQ(count("GetPresentBoxList"), 1);
    tapButton(guide->getLayout());
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(count("SetWordTutorial"), 1);
    EXPECT_TRUE(TutorialManager::getInstance()->getFirstAction(MailBoxScene::kGuide));
}

}  // namespace
}  // namespace socialtest
