// The friends hub with the user search and the friend request against the loopback server: the five
// buttons (the locked one, the lists, the search), the search button's eight digits, a found user's card
// and a search that finds nobody, a request sent with its result page and the close that refreshes the
// lists, the cancel that keeps the chosen user, only the reply of the command sent applied (the search
// box's word checks are not a search result), and the hub's first-action guide.
#include "social/FriendScene.h"

#include "social/FriendRequestLayer.h"
#include "social/SearchPopLayer.h"
#include "social/support/SocialTestSupport.h"

namespace socialtest {
namespace {

constexpr int kHub = 18;
constexpr int kList = 32;

class FriendSceneTest : public SocialTest {
protected:
    void SetUp() override {
        SocialTest::SetUp();
        putLayer<FriendScene>(kHub);
        // A probe takes the list scene's id here, so the tests see the switch to scene 32 without
        // the real friend list running.
        putLayer<uitest::ProbeScene>(kList);
        login();
    }
    FriendScene* show() {
        // The hub fetches the friend lists at creation, so being ready is not enough: the wait
        // also needs ServerApiCalls to be idle, or a test could clear or count the log while that
        // fetch is still running. The result is nullptr when that state is not reached.
        FriendScene* hub = open<FriendScene>(kHub);
        if (!hub ||
            !waitUntil([&] { return hub->getIsReady() && !ServerApiCalls::getInstance()->isWorking(); }))
            return nullptr;
        driver().step(3);
        return hub;
    }
    SearchPopLayer* search(FriendScene* hub) {
        tapButton(hub->getMenuButtons().at(FriendScene::kSearchButton));
        SearchPopLayer* popup = hub->getSearchPopUp();
        if (popup) driver().step(30);
        return popup;
    }
    void typeId(SearchPopLayer* popup, const std::string& digits) {
        // Typing adds to what the box already holds, so "1234567" and then "8" make eight digits.
        // The frame after it lets the popup update its search button.
        type(popup->getInputBox(), digits);
        driver().step();
    }
    bool searchEnabled(SearchPopLayer* popup) {
        // Image 0 on the search button is the cover that marks it disabled, so enabled means that
        // it is hidden.
        return !shown(popup->getButton(SearchPopLayer::SEARCH), PartImage, 0);
    }
    // The search popup on its found page for user `id`, searched by finger; nullptr when it never came.
    SearchPopLayer* findUser(FriendScene* hub, int id) {
        SearchPopLayer* popup = search(hub);
        if (!popup) return nullptr;
        // The id is typed in eight digits, without which the search button takes no touch. The
        // returned popup is on its found page, which openRequest() needs.
        typeId(popup, id8(id));
        tapButton(popup->getButton(SearchPopLayer::SEARCH));
        return waitUntil([&] { return popup->isFoundPage(); }) ? popup : nullptr;
    }
    // The request popup opened from a found page.
    FriendRequestLayer* openRequest(FriendScene* hub, SearchPopLayer* popup) {
        tapButton(popup->getButton(SearchPopLayer::REQUEST));
        FriendRequestLayer* request = hub->getRequestPopUp();
        if (request) driver().step(20);
        return request;
    }
    static std::string id8(int id) {
        // Pads with zeros to eight digits, 42 giving "00000042". The longest 32-bit int takes 11
        // characters and the terminator, which fits in 16.
        char text[16];
        std::snprintf(text, sizeof text, "%08d", id);
        return text;
    }
};

TEST_F(FriendSceneTest, TheListButtonsOpenTheirListAndTheLockedOneDoesNothing) {
    FriendScene* hub = show();
    ASSERT_NE(hub, nullptr);
    // The reference to the hub's own button list is used across the scene changes below, which
    // works because the hub stays on the stack under the list and comes back with the pop.
    const std::vector<BaseUI*>& buttons = hub->getMenuButtons();
    ASSERT_EQ(buttons.size(), 5u);
    EXPECT_TRUE(shown(buttons[1], PartImage, 1)) << "the locked button keeps its cover";
    clearSounds();
    tapButton(buttons[1]);
    driver().step(3);
    EXPECT_EQ(currentId(), kHub);
    EXPECT_EQ(playCount(56), 0);
    EXPECT_EQ(animeOf(buttons[1], 0), 0) << "no pressed look";
    // Button 1 is the locked one and is skipped; for the list buttons the index is the same number
    // as the tab the list will show.
    for (int tab : {0, 2, 3}) {
        SCOPED_TRACE(tab);
        tapButton(buttons[static_cast<size_t>(tab)]);
        ASSERT_TRUE(waitUntil([] { return currentId() == kList; }));
        EXPECT_EQ(PlayerManager::getInstance()->player->playerParam.friendListMode, tab);
        changeScene(0, SceneManager::POP);
        ASSERT_EQ(currentId(), kHub);
    }
    EXPECT_EQ(count("GetFriendList"), 1) << "asked for at creation only";
}

// The finger goes down on the button and is lifted away from it: the hub must not switch scenes,
// and the button ends on animation 2, not on the 0 that the locked button keeps.
TEST_F(FriendSceneTest, ATouchEndingOffTheButtonCancelsIt) {
    FriendScene* hub = show();
    ASSERT_NE(hub, nullptr);
    slideOff(button(hub->getMenuButtons()[0]));
    driver().step(3);
    EXPECT_EQ(currentId(), kHub);
    EXPECT_EQ(animeOf(hub->getMenuButtons()[0], 0), 2);
}

TEST_F(FriendSceneTest, TheSearchButtonTakesTouchesOnlyWithEightDigits) {
    FriendScene* hub = show();
    ASSERT_NE(hub, nullptr);
    SearchPopLayer* popup = search(hub);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(text(popup->getFrame(), 2), std::to_string(myId()));
    typeId(popup, "1234567");
    EXPECT_FALSE(searchEnabled(popup));
    typeId(popup, "8");
    EXPECT_TRUE(searchEnabled(popup));
    typeId(popup, "9");
    EXPECT_EQ(popup->getInputBox()->_inputStringData, "12345678") << "a ninth digit is not taken";
    // Deleting goes straight to the edit box and not through typeId(), so the frame is stepped by
    // hand. Seven digits are left and the button is disabled again.
    popup->getInputBox()->_editBox->deleteBackward();
    driver().step();
    EXPECT_FALSE(searchEnabled(popup));
}

TEST_F(FriendSceneTest, AFoundUserShowsTheirCardAndBecomesTheSelectedUser) {
    const int other = otherAccount("なかま", 12, 2, 4);
    FriendScene* hub = show();
    ASSERT_NE(hub, nullptr);
    SearchPopLayer* popup = findUser(hub, other);
    ASSERT_NE(popup, nullptr);
    AnimalManager* animals = AnimalManager::getInstance();
    BaseUI* card = popup->getUserCard();
    EXPECT_EQ(text(card, 0), "Lv12");
    EXPECT_EQ(text(card, 1), "なかま");
    EXPECT_EQ(text(card, 2), animals->getAnimalName(2));
    EXPECT_EQ(text(card, 3), "使用魔法：" + GuardianManager::getInstance()->getDungeonMagicName(
                                                animals->getAnimalDungeonMagicType(2)));
    EXPECT_EQ(text(card, 4), "消費マナ：" + std::to_string(animals->getDefalutMana(2)));
    const engine::VariantMap& chosen = PlayerManager::getInstance()->player->selectedUserInfo;
    EXPECT_EQ(engine::valueOf(chosen, "user_id").asInt(), other);
    EXPECT_EQ(engine::valueOf(chosen, "friend_animal_id").asInt(), 2);
    // The id is typed with leading zeros but sent as a plain number: 00000042 goes out as
    // "user_id":42.
    EXPECT_NE(bodies("SearchUser").at(0).find("\"user_id\":" + std::to_string(other)), std::string::npos);

    tapButton(popup->getButton(SearchPopLayer::BACK));
    EXPECT_FALSE(popup->isFoundPage());
    EXPECT_EQ(popup->getInputBox()->_inputStringData, id8(other)) << "the typed id is kept";
    EXPECT_TRUE(searchEnabled(popup));
}

// A partner id beyond the animal table: the search card and the request popup show no partner and no
// magic, never the table's first one.
TEST_F(FriendSceneTest, APartnerTheTablesDoNotHoldShowsNoMagicOnEitherCard) {
    const int other = otherAccount("なぞ", 4, 99, 3);
    FriendScene* hub = show();
    ASSERT_NE(hub, nullptr);
    SearchPopLayer* popup = findUser(hub, other);
    ASSERT_NE(popup, nullptr);
    FriendRequestLayer* request = openRequest(hub, popup);
    ASSERT_NE(request, nullptr);
    for (BaseUI* card : {popup->getUserCard(), request->getUserCard()}) {
        EXPECT_EQ(text(card, 1), "なぞ");
        EXPECT_EQ(text(card, 2), "なし");
        EXPECT_EQ(text(card, 3), "");
        EXPECT_EQ(text(card, 4), "");
    }
}

// The request popup's line ends with the player's friend count over the limit, in that order.
TEST_F(FriendSceneTest, TheRequestPopupShowsTheFriendCountOverTheLimit) {
    befriend(otherAccount("f1", 1));
    befriend(otherAccount("f2", 1));
    befriend(otherAccount("f3", 1));
    // The limit is changed on the server, so refreshStatus() has to follow to bring it to the
    // client before the hub is opened.
    me([](loopback::Account& a, loopback::AccountStore&) { a.friendMax = 25; });
    refreshStatus();
    const int other = otherAccount("なかま", 5);
    FriendScene* hub = show();
    ASSERT_NE(hub, nullptr);
    SearchPopLayer* popup = findUser(hub, other);
    ASSERT_NE(popup, nullptr);
    FriendRequestLayer* request = openRequest(hub, popup);
    ASSERT_NE(request, nullptr);
    const std::string line = text(request->getFrame(), 2);
    // Guards the substr below: on a line shorter than four bytes, size() - 4 would wrap round to a
    // huge position and substr would throw. "3/25" is exactly four bytes.
    ASSERT_GE(line.size(), 4u);
    EXPECT_EQ(line.substr(line.size() - 4), "3/25") << line;
}

TEST_F(FriendSceneTest, SearchingAnUnknownIdLeavesTheSearchPageWithTheCoverHidden) {
    FriendScene* hub = show();
    ASSERT_NE(hub, nullptr);
    SearchPopLayer* popup = search(hub);
    ASSERT_NE(popup, nullptr);
    typeId(popup, "99999999");
    tapButton(popup->getButton(SearchPopLayer::SEARCH));
    // There is no found page to wait for, so the test waits for the server to go idle and then
    // gives the hub three frames to handle the reply.
    ASSERT_TRUE(waitIdle());
    driver().step(3);
    EXPECT_FALSE(popup->isFoundPage());
    EXPECT_FALSE(hub->getLoadingPlainUi()->isVisible());
}

// Typing sends the id to the word check; its reply is not the answer to a search.
TEST_F(FriendSceneTest, AWordCheckReplyIsNotTakenForASearchResult) {
    const int other = otherAccount("なかま", 3);
    FriendScene* hub = show();
    ASSERT_NE(hub, nullptr);
    SearchPopLayer* popup = search(hub);
    ASSERT_NE(popup, nullptr);
    // A ready-made search result is planted: if the hub took the word check's reply for a search,
    // it would find this user and turn to the found page.
    PlayerManager::getInstance()->player->playerParam.search_user_info =
        engine::VariantMap{{"user_id", other}, {"name", "きのう"}, {"level", 1}};
    typeId(popup, "1234");
    ASSERT_TRUE(waitIdle());
    driver().step(3);
    EXPECT_GE(count("CheckNgWord"), 1);
    EXPECT_FALSE(ServerApiCalls::getInstance()->isResultReady) << "the hub merged the check's reply";
    EXPECT_FALSE(popup->isFoundPage());
}

TEST_F(FriendSceneTest, ARequestIsSentItsResultShownAndTheCloseRefreshesTheLists) {
    const int other = otherAccount("なかま", 5);
    FriendScene* hub = show();
    ASSERT_NE(hub, nullptr);
    SearchPopLayer* popup = findUser(hub, other);
    ASSERT_NE(popup, nullptr);
    // The search popup closes together with the request popup, and this reference keeps it
    // readable for the wait on its parent.
    engine::RefPtr<SearchPopLayer> keepSearch(popup);
    FriendRequestLayer* request = openRequest(hub, popup);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(text(request->getUserCard(), 1), "なかま");
    EXPECT_EQ(text(request->getUserCard(), 2), "なし");
    // Cleared after the search, so the log starts with the request itself and the single
    // GetFriendList counted later comes from the close.
    server_->clearRequests();
    tapButton(request->getRequestButton());
    ASSERT_TRUE(waitUntil([&] { return request->isResultPage(); }));
    EXPECT_EQ(commands(), Strings{"SendFriendRequest"});
    EXPECT_NE(bodies("SendFriendRequest").at(0).find("\"user_id\":" + std::to_string(other)),
              std::string::npos);
    EXPECT_EQ(text(request->getFrame(), 4).rfind("なかま", 0), 0u) << "the result names the user";
    const int pending = server_->withAccounts(
        [&](loopback::AccountStore& store) { return static_cast<int>(store.friendRequests.size()); });
    EXPECT_EQ(pending, 1);

    driver().step(30);
    tapButton(request->getCloseButton());
    ASSERT_TRUE(waitUntil([&] { return popup->getParent() == nullptr; })) << "the search closes with it";
    EXPECT_TRUE(PlayerManager::getInstance()->player->selectedUserInfo.empty());
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(count("GetFriendList"), 1);
    // The refreshed lists still have to be merged into playerParam after the server goes idle, so
    // a few frames are stepped before the pending request is counted.
    driver().step(3);
    EXPECT_EQ(PlayerManager::getInstance()->player->playerParam.friend_request_info.size(), 1u);
}

TEST_F(FriendSceneTest, CancellingTheRequestKeepsTheUserForAnotherRequest) {
    const int other = otherAccount("なかま", 5);
    FriendScene* hub = show();
    ASSERT_NE(hub, nullptr);
    SearchPopLayer* popup = findUser(hub, other);
    ASSERT_NE(popup, nullptr);
    FriendRequestLayer* first = openRequest(hub, popup);
    ASSERT_NE(first, nullptr);
    // Besides making the wait on the parent possible, the reference keeps the first popup's
    // address in use, so the comparison with the second popup below cannot be fooled by reused
    // memory.
    engine::RefPtr<FriendRequestLayer> keep(first);
    tapButton(first->getCancelButton());
    ASSERT_TRUE(waitUntil([&] { return first->getParent() == nullptr; }));
    // Back in SEARCH mode with the found page still up, the same popup can open a second request
    // without a new search.
    EXPECT_EQ(hub->getApiMode(), FriendScene::SEARCH);
    EXPECT_TRUE(popup->isFoundPage());
    tapButton(popup->getButton(SearchPopLayer::REQUEST));
    ASSERT_NE(hub->getRequestPopUp(), first);
    driver().step(20);
    server_->clearRequests();
    tapButton(hub->getRequestPopUp()->getRequestButton());
    ASSERT_TRUE(waitIdle());
    EXPECT_NE(bodies("SendFriendRequest").at(0).find(std::to_string(other)), std::string::npos);
}

TEST_F(FriendSceneTest, ARefusedRequestShowsNoResultPage) {
    const int other = otherAccount("なかま", 5);
    FriendScene* hub = show();
    ASSERT_NE(hub, nullptr);
    SearchPopLayer* popup = findUser(hub, other);
    ASSERT_NE(popup, nullptr);
    FriendRequestLayer* request = openRequest(hub, popup);
    ASSERT_NE(request, nullptr);
    // The refusal must leave the popup on its request page. Waiting for isResultPage() would just
    // time out, so the test waits for the idle server instead.
    fault("SendFriendRequest:result=29,times=1");
    tapButton(request->getRequestButton());
    ASSERT_TRUE(waitIdle());
    driver().step(5);
    EXPECT_FALSE(request->isResultPage());
    EXPECT_TRUE(hub->getIsAlertShown());
}

TEST_F(FriendSceneTest, TheGuideShowsUntilItIsTappedAndTellsTheServer) {
    // The guide depends on this flag when the hub comes up, so it has to be set before show().
    TutorialManager::getInstance()->setIsFirstAction(FriendScene::kGuide, false);
    FriendScene* hub = show();
    ASSERT_NE(hub, nullptr);
    FirstActionLayer* guide = hub->getFirstActionLayer();
    ASSERT_NE(guide, nullptr);
    engine::RefPtr<FirstActionLayer> keep(guide);
    driver().step(40);
    EXPECT_EQ(text(guide->getLayout(), 0), "フレンドを ふやそう");
    tapButton(guide->getLayout());
    ASSERT_TRUE(waitUntil([&] { return guide->getParent() == nullptr; }));
    EXPECT_TRUE(TutorialManager::getInstance()->getFirstAction(FriendScene::kGuide));
    ASSERT_TRUE(waitIdle());
    // Asserted before the list of bodies is indexed, because reading element 0 of an empty vector
    // is undefined behaviour.
    ASSERT_EQ(count("SetWordTutorial"), 1);
    EXPECT_NE(bodies("SetWordTutorial")[0].find("\"tutorial_id\":12"), std::string::npos);
}

}  // namespace
}  // namespace socialtest
