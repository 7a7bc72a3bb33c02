// The friend list against the loopback server: the rows of each tab (names, levels, partner animal or
// none, the friend count), the sorts with their tie-break and the order toggle, the row actions through
// their dialogs (release, reject, accept, withdraw) whose row goes only once the replies are merged and
// stays, acting again, after a refused command, the visit, and the empty list.
#include "social/FriendListScene.h"

#include "Util/CustomScrollNode.h"
#include "social/support/SocialTestSupport.h"
#include "ui/GridBuilder.h"
#include "ui/SortPopUpLayer.h"

namespace socialtest {
namespace {

constexpr int kList = 32;

class FriendListSceneTest : public SocialTest {
protected:
    void SetUp() override {
        SocialTest::SetUp();
        putLayer<FriendListScene>(kList);
        putLayer<uitest::ProbeScene>(24);
        login();
    }
    // The list of that tab with the lists fetched first, as the friends hub does.
    FriendListScene* show(int tab) {
        // serverDataUpdate() merges the fetched lists before the scene is opened, so its rows come
        // from this reply. The tab is written to playerParam before that too, because the scene
        // takes its tab from there. nullptr means that the server did not go idle or the scene did
        // not become ready.
        ServerApiCalls::getInstance()->serverApi_GetFriendList();
        if (!waitIdle()) return nullptr;
        PlayerManager::getInstance()->serverDataUpdate();
        PlayerManager::getInstance()->player->playerParam.friendListMode = tab;
        FriendListScene* scene = open<FriendListScene>(kList);
        if (!scene || !waitUntil([&] { return scene->getIsReady(); })) return nullptr;
        driver().step(3);
        // From here the log holds just what the row actions send, without the fetch above.
        server_->clearRequests();
        return scene;
    }
    static std::vector<std::string> names(FriendListScene* scene) {
        std::vector<std::string> out;
        for (const FriendData& row : scene->getFriendDataList()) out.push_back(row.user_name);
        return out;
    }
    // Taps a row's button of that slot (0 or 1) and answers the dialog with "はい" (0) or "いいえ" (1).
    void act(FriendListScene* scene, int row, int slot, int answerButton) {
        // Row buttons lie in one flat list, one per row on the sent tab and two on the others: row
        // 1, slot 0 is index 2 on the friends tab but 1 on the sent tab. Slot 0 releases, rejects
        // or withdraws; slot 1 visits or accepts.
        const int perRow = scene->getListTab() == FriendListScene::SENT ? 1 : 2;
        tapButton(scene->getRowButtons().at(static_cast<size_t>(row * perRow + slot)));
        // A failed ASSERT in this helper returns from act() alone; the calling test carries on,
        // marked as failed.
        ASSERT_NE(scene->getDialog(), nullptr);
        answer(scene->getDialog(), answerButton);
    }
    // Counts friendships in the whole server store, not just the player's; the tests here make
    // none between other users.
    int friendships() {
        return server_->withAccounts(
            [](loopback::AccountStore& s) { return static_cast<int>(s.friendships.size()); });
    }
    int requests() {
        return server_->withAccounts(
            [](loopback::AccountStore& s) { return static_cast<int>(s.friendRequests.size()); });
    }
};

TEST_F(FriendListSceneTest, TheFriendsTabShowsEachRowWithItsPartnerAndTheFriendCount) {
    befriend(otherAccount("あお", 7, 2, 1));
    befriend(otherAccount("あか", 9));
    FriendListScene* scene = show(FriendListScene::FRIENDS);
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(names(scene), (Strings{"あお", "あか"})) << "user id order";
    EXPECT_EQ(textOf(scene->getFrame(), PartBMFont, 0),
              "2/" + std::to_string(engine::valueOf(info(), "friend_max").asInt()));
    std::vector<engine::Node*> rows = driver().findAllByType("MenuItem", scene->getListScroll());
    ASSERT_EQ(rows.size(), 2u);
    auto rowUi = [&](size_t n) { return static_cast<BaseUI*>(rows[n]->getChildren().at(0)); };
    AnimalManager* animals = AnimalManager::getInstance();
    EXPECT_EQ(text(rowUi(0), 0), "Lv7");
    EXPECT_EQ(text(rowUi(0), 1), "あお");
    EXPECT_EQ(text(rowUi(0), 2), "動物：" + animals->getAnimalName(2));
    EXPECT_EQ(text(rowUi(0), 3),
              "魔法：" +
                  GuardianManager::getInstance()->getDungeonMagicName(animals->getAnimalDungeonMagicType(2)) +
                  "Lv0")
        << "one animal is below its level1";
    EXPECT_EQ(text(rowUi(0), 4), "マナ：" + std::to_string(animals->getDefalutMana(2)));
    EXPECT_EQ(text(rowUi(1), 2), "No Animal");
    EXPECT_EQ(text(rowUi(1), 3), "");
    EXPECT_EQ(scene->getRowButtons().size(), 4u) << "release and visit on each row";
    EXPECT_TRUE(shown(rowUi(0), PartImage, 1));
}

// The count is of friends on every tab, whichever list the tab shows.
TEST_F(FriendListSceneTest, EveryTabCountsTheFriendsAgainstTheLimit) {
    // Two friends, one sent and three received requests give the tabs different lengths, so a
    // counter that took the length of the shown list would read 1/40 or 3/40 on two of them.
    befriend(otherAccount("f1", 1));
    befriend(otherAccount("f2", 1));
    request(myId(), otherAccount("s1", 1));
    for (const char* name : {"r1", "r2", "r3"}) request(otherAccount(name, 1), myId());
    // me() changes the limit on the server alone; refreshStatus() brings it to the client before
    // the scenes read it.
    me([](loopback::Account& a, loopback::AccountStore&) { a.friendMax = 40; });
    refreshStatus();
    const std::pair<int, size_t> tabs[] = {
        {FriendListScene::FRIENDS, 2}, {FriendListScene::SENT, 1}, {FriendListScene::RECEIVED, 3}};
    for (const auto& [tab, rows] : tabs) {
        SCOPED_TRACE(tab);
        FriendListScene* scene = show(tab);
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->getFriendDataList().size(), rows);
        EXPECT_EQ(textOf(scene->getFrame(), PartBMFont, 0), "2/40");
        changeScene(0, SceneManager::POP);
        driver().step(3);
    }
}

// A partner id beyond the animal table is shown as no partner, never with the table's first magic.
TEST_F(FriendListSceneTest, APartnerTheTablesDoNotHoldShowsNoMagic) {
    befriend(otherAccount("なぞ", 3, 99, 5));
    FriendListScene* scene = show(FriendListScene::FRIENDS);
    ASSERT_NE(scene, nullptr);
    std::vector<engine::Node*> rows = driver().findAllByType("MenuItem", scene->getListScroll());
    ASSERT_EQ(rows.size(), 1u);
    auto* row = static_cast<BaseUI*>(rows[0]->getChildren().at(0));
    EXPECT_EQ(text(row, 2), "No Animal");
    EXPECT_EQ(text(row, 3), "");
    EXPECT_EQ(text(row, 4), "");
}

TEST_F(FriendListSceneTest, SortsBreakTiesByUserIdAndTheToggleReversesThem) {
    // Accounts are made in the order c, a, b, so their user ids rise in that order and the names
    // cannot be mistaken for the sort key. By level, c and b tie at 5 and c comes first by id,
    // then a at 9. By magic level, c and a have no partner and tie, then comes b.
    befriend(otherAccount("c", 5));
    befriend(otherAccount("a", 9));
    befriend(otherAccount("b", 5, 2, 7));
    FriendListScene* scene = show(FriendListScene::FRIENDS);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(names(scene), (Strings{"c", "a", "b"}));
    scene->changeSort(FriendListScene::kSortByLevel);
    EXPECT_EQ(names(scene), (Strings{"c", "b", "a"}));
    scene->changeSort(FriendListScene::kSortByMagicLevel);
    EXPECT_EQ(names(scene), (Strings{"c", "a", "b"}));
    // The toggle reverses the whole list, ties included, so c, a, b turns into b, a, c and the
    // tie-break runs backwards as well.
    tapButton(scene->getOrderButton());
    EXPECT_TRUE(scene->getIsReverse());
    EXPECT_EQ(names(scene), (Strings{"b", "a", "c"}));
    tapButton(scene->getSortButton());
    SortPopUpLayer* sort = scene->getSortPopUp();
    ASSERT_NE(sort, nullptr);
    driver().step(30);
    // Option 1 is the level sort. Deciding it leaves the direction alone, so the ascending c, b, a
    // shows as a, b, c until the toggle is tapped again.
    tapButton(sort->getOptionButtons().at(1));
    // Holds the popup past its removal, so that waiting on its parent reads a live object.
    engine::RefPtr<SortPopUpLayer> keep(sort);
    tapButton(sort->getDecideButton());
    ASSERT_TRUE(waitUntil([&] { return sort->getParent() == nullptr; }));
    EXPECT_EQ(names(scene), (Strings{"a", "b", "c"})) << "level order, descending";
    EXPECT_EQ(text(scene->getSortButton(), 0),
              ItemManager::getInstance()->getSortName(FriendListScene::kSortByLevel));
    tapButton(scene->getOrderButton());
    EXPECT_EQ(names(scene), (Strings{"c", "b", "a"}));
}

TEST_F(FriendListSceneTest, AReleasedFriendLeavesOnceTheRepliesAreMergedKeepingTheOrder) {
    befriend(otherAccount("a", 1));
    befriend(otherAccount("b", 1));
    befriend(otherAccount("c", 1));
    FriendListScene* scene = show(FriendListScene::FRIENDS);
    ASSERT_NE(scene, nullptr);
    // The order is turned round first, to see that the merge after the release keeps it: c, b, a
    // has to become c, a and not a, c.
    scene->changeSortVector();
    ASSERT_EQ(names(scene), (Strings{"c", "b", "a"}));
    fault("RemoveFriend:delay=300,times=1");
    act(scene, 1, 0, 0);
    EXPECT_EQ(names(scene), (Strings{"c", "b", "a"})) << "the row stays while the command is on its way";
    ASSERT_TRUE(waitIdle());
    driver().step(3);
    EXPECT_EQ(names(scene), (Strings{"c", "a"}));
    // A release goes with a fresh GetFriendList; sorting the log keeps the order of the two
    // commands out of the check.
    Strings sent = commands();
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, (Strings{"GetFriendList", "RemoveFriend"}));
    EXPECT_EQ(friendships(), 2);
    EXPECT_EQ(textOf(scene->getFrame(), PartBMFont, 0).substr(0, 2), "2/");
}

// Far down a long list, a released friend's place is taken by the next friend and the list stays where
// the player had scrolled it, before and after the replies.
TEST_F(FriendListSceneTest, ALongListKeepsItsPlaceAcrossARelease) {
    for (int n = 0; n < 30; ++n) befriend(otherAccount("f" + std::to_string(100 + n), 1));
    FriendListScene* scene = show(FriendListScene::FRIENDS);
    ASSERT_NE(scene, nullptr);
    dragList(scene->getListScroll(), 2500.0f);
    const float scrolled = ui::scrolledFromTop(scene->getListScroll());
    ASSERT_GT(scrolled, 2000.0f);
    // The first row whose buttons stand well inside the view.
    int row = -1;
    // The loop stops at the first row whose release button, at index 2 * n, is in view. A row
    // still at -1 fails the ASSERT_GE, which also makes sure the list was really scrolled past its
    // first ten rows.
    for (int n = 0; n < 30 && row < 0; ++n) {
        if (inView(scene->getListScroll(), scene->getRowButtons()[static_cast<size_t>(2 * n)])) row = n;
    }
    ASSERT_GE(row, 10);
    // The height and the next friend's name are noted before the release: if row 12 goes, the
    // friend of row 13 must be found at index 12 and at the same height.
    const float y = screenY(scene->getRowButtons()[static_cast<size_t>(2 * row)]);
    const std::string next = names(scene)[static_cast<size_t>(row + 1)];
    act(scene, row, 0, 0);
    EXPECT_FLOAT_EQ(ui::scrolledFromTop(scene->getListScroll()), scrolled) << "the row stays until the reply";
    ASSERT_TRUE(waitIdle());
    driver().step(3);
    ASSERT_EQ(names(scene).size(), 29u);
    EXPECT_EQ(names(scene)[static_cast<size_t>(row)], next);
    EXPECT_FLOAT_EQ(screenY(scene->getRowButtons()[static_cast<size_t>(2 * row)]), y)
        << "the next friend stands where the released one stood";

    // The last row released: the one before it, now the last, takes its place at the bottom.
    dragList(scene->getListScroll(), 7000.0f);  // to the end
    // 29 friends are left, so the last index is 28; after this release it is 27, and that row's
    // button must stand where index 28 stood.
    const int last = 28;
    ASSERT_TRUE(inView(scene->getListScroll(), scene->getRowButtons()[static_cast<size_t>(2 * last)]));
    const float lastY = screenY(scene->getRowButtons()[static_cast<size_t>(2 * last)]);
    act(scene, last, 0, 0);
    ASSERT_TRUE(waitIdle());
    driver().step(3);
    ASSERT_EQ(names(scene).size(), 28u);
    EXPECT_FLOAT_EQ(screenY(scene->getRowButtons()[static_cast<size_t>(2 * (last - 1))]), lastY);
}

// A friend the player last chose (and then kept with "いいえ") stays where it stood when a friend
// released above it leaves.
TEST_F(FriendListSceneTest, TheRowLastActedOnKeepsItsPlaceWhenARowAboveItGoes) {
    for (int n = 0; n < 20; ++n) befriend(otherAccount("f" + std::to_string(100 + n), 1));
    FriendListScene* scene = show(FriendListScene::FRIENDS);
    ASSERT_NE(scene, nullptr);
    dragList(scene->getListScroll(), 1500.0f);
    int row = -1;
    // The bound n + 2 < 20 keeps index 2 * n + 4, the first button of the row two below, inside
    // the 40 buttons. Both rows must be in view, as both are tapped.
    for (int n = 0; n + 2 < 20 && row < 0; ++n) {
        if (inView(scene->getListScroll(), scene->getRowButtons()[static_cast<size_t>(2 * n)]) &&
            inView(scene->getListScroll(), scene->getRowButtons()[static_cast<size_t>(2 * n + 4)]))
            row = n;
    }
    ASSERT_GE(row, 3);
    const std::string kept = names(scene)[static_cast<size_t>(row + 2)];
    const float y = screenY(scene->getRowButtons()[static_cast<size_t>(2 * (row + 2))]);
    // The long delay keeps the release unanswered while the second dialog is opened and refused,
    // so the row touched last is the kept one when the reply comes.
    fault("RemoveFriend:delay=1500,times=1");
    act(scene, row, 0, 0);      // released
    act(scene, row + 2, 0, 1);  // chosen, then kept
    ASSERT_TRUE(waitIdle());
    driver().step(3);
    ASSERT_EQ(names(scene).size(), 19u);
    // With row 5 released and row 7 kept, the kept friend ends at index 6 with its height
    // unchanged. Holding the scroll offset alone would leave it one row higher.
    ASSERT_EQ(names(scene)[static_cast<size_t>(row + 1)], kept);
    EXPECT_FLOAT_EQ(screenY(scene->getRowButtons()[static_cast<size_t>(2 * (row + 1))]), y);
}

TEST_F(FriendListSceneTest, AcceptAndRejectTakeTheRequestOutOfTheReceivedList) {
    const int a = otherAccount("a", 1);
    const int b = otherAccount("b", 1);
    request(a, myId());
    request(b, myId());
    FriendListScene* scene = show(FriendListScene::RECEIVED);
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(names(scene), (Strings{"a", "b"}));
    // Once a is accepted, b moves up to row 0, so both actions use that row.
    act(scene, 0, 1, 0);  // accept a
    ASSERT_TRUE(waitIdle());
    driver().step(3);
    EXPECT_EQ(names(scene), Strings{"b"}) << "an accepted request cannot be sent twice";
    EXPECT_EQ(friendships(), 1);
    act(scene, 0, 0, 0);  // reject b
    ASSERT_TRUE(waitIdle());
    driver().step(3);
    EXPECT_TRUE(names(scene).empty());
    EXPECT_EQ(requests(), 0);
    Strings sent = commands();
    std::sort(sent.begin(), sent.end());
    // GetFriendList appears twice because the accept and the reject both bring a fetch of the
    // lists.
    EXPECT_EQ(sent,
              (Strings{"AcceptFriendRequest", "GetFriendList", "GetFriendList", "RejectFriendRequest"}));
    // An empty list has no scroll node at all, so code that reads getListScroll() must expect
    // nullptr here. The message says that there are no users to choose.
    EXPECT_EQ(scene->getListScroll(), nullptr);
    EXPECT_TRUE(shown(scene->getFrame(), PartText, 1));
    EXPECT_EQ(text(scene->getFrame(), 1), "選択できるユーザーがいません");
}

TEST_F(FriendListSceneTest, ARefusedCommandLeavesTheRowToActAgainAndNoDoesNothing) {
    const int a = otherAccount("a", 1);
    request(a, myId());
    FriendListScene* scene = show(FriendListScene::RECEIVED);
    ASSERT_NE(scene, nullptr);
    act(scene, 0, 1, 1);  // いいえ
    driver().step(5);
    EXPECT_TRUE(commands().empty());
    // The refusal is set for one command, so the second accept below goes through and makes the
    // friendship.
    fault("AcceptFriendRequest:result=29,times=1");
    act(scene, 0, 1, 0);
    ASSERT_TRUE(waitIdle());
    driver().step(5);
    EXPECT_EQ(names(scene), Strings{"a"});
    ASSERT_TRUE(scene->getIsAlertShown());
    // The alert closes; the row acts again.
    std::vector<DialogLayer*> alerts;
    for (engine::Node* child : scene->getChildren()) {
        if (auto* dialog = dynamic_cast<DialogLayer*>(child)) alerts.push_back(dialog);
    }
    ASSERT_EQ(alerts.size(), 1u);
    answer(alerts[0], 0);
    act(scene, 0, 1, 0);
    ASSERT_TRUE(waitIdle());
    driver().step(3);
    EXPECT_TRUE(names(scene).empty());
    EXPECT_EQ(friendships(), 1);
}

TEST_F(FriendListSceneTest, AWithdrawnRequestLeavesTheSentList) {
    const int a = otherAccount("a", 1);
    request(myId(), a);
    FriendListScene* scene = show(FriendListScene::SENT);
    ASSERT_NE(scene, nullptr);
    // The sent tab has one button on a row, which withdraws the request; the command for it is
    // DeniedFriendRequest.
    ASSERT_EQ(scene->getRowButtons().size(), 1u);
    act(scene, 0, 0, 0);
    ASSERT_TRUE(waitIdle());
    driver().step(3);
    EXPECT_TRUE(names(scene).empty());
    EXPECT_EQ(requests(), 0);
    EXPECT_EQ(count("DeniedFriendRequest"), 1);
}

TEST_F(FriendListSceneTest, TheVisitGoesToTheFriendsWorld) {
    const int a = otherAccount("a", 1);
    befriend(a);
    FriendListScene* scene = show(FriendListScene::FRIENDS);
    ASSERT_NE(scene, nullptr);
    // Slot 1 asks for the visit and yes confirms it. The probe scene put at id 24 in SetUp marks
    // the arrival, and visitUserId has to hold the friend's id by then.
    act(scene, 0, 1, 0);
    ASSERT_TRUE(waitUntil([] { return currentId() == 24; }));
    EXPECT_EQ(PlayerManager::getInstance()->visitUserId, a);
    EXPECT_EQ(SceneManager::getInstance()->sceneStack.size(), 1u)
        << "the world loading scene replaces the root";
}

}  // namespace
}  // namespace socialtest
