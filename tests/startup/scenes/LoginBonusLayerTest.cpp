// The login bonus popup through the driver: its three modes' texts and navigator, the continued-login
// day count, the reward row, the close button with and without an action, and the close.
#include "startup/LoginBonusLayer.h"

#include "Util/CustomScrollNode.h"
#include "engine/ui/ImageView.h"
#include "ui/support/UiTestSupport.h"

namespace {

using uitest::UiTest;
using Strings = std::vector<std::string>;

// Opens the popup over the world scene with text rows of its own, so the expected titles and
// button labels are the ones written in SetUp and do not depend on real master data.
class LoginBonusLayerTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The three rows are added to the support code's own rows, so texts needed elsewhere stay
        // available. Row 45 supplies the title and button of mode 0, row 46 those of mode 1 and
        // row 47 those of mode 2, as the first test's table shows.
        std::vector<uitest::PopupTextRow> rows = uitest::popupTextRows();
        rows.push_back({45, {"ログインボーナス"}, {"today"}, {"うけとる"}, {1}});
        rows.push_back({46, {"連続ログインボーナス"}, {"continued"}, {"やったね"}, {1}});
        rows.push_back({47, {"次のボーナス"}, {"next"}, {"たのしみ"}, {1}});
        StringManager::getInstance()->setMasterTables(uitest::popupTextTable(rows), {}, {});
        launch();
        showWorld();
    }

    // Sets the mode, message, rewards and action before the popup joins the scene, then runs 30
    // frames. Without an action the callback is null, which is the case where the close button
    // leaves the popup open.
    LoginBonusLayer* open(int mode, const std::vector<int>& rewards,
                          const LoginBonusLayer::PopupCallback& action = nullptr) {
        auto* popup = engine::createAutoreleased<LoginBonusLayer>();
        popup->setMode(mode, "ごほうびのメッセージ", rewards, {"text1", "text2", "text3", "text4"}, action);
        current()->addChildUi(popup, -100);
        driver().step(30);
        return popup;
    }
    // Reads the navigator's four text parts in order, so a whole speech can be compared at once
    // and a swapped line shows up as a difference.
    static Strings naviLines(const LoginBonusLayer* popup) {
        Strings lines;
        for (int i = 0; i < 4; ++i) lines.push_back(textOf(popup->getNavigator(), PartText, i));
        return lines;
    }
};

TEST_F(LoginBonusLayerTest, EachModeShowsItsTitleButtonAndNavigatorAndTheContinuedModeTheDayCountOfTheReply) {
    // Day 7 of this reply must appear in the first line of mode 1. The other two modes get the
    // same reply and show no day.
    PlayerManager::getInstance()->player->playerParam.loginBonus =
        engine::VariantMap{{"day", 7}, {"item_id", 12}};
    struct Case {
        int mode;
        std::string title;
        std::string button;
        Strings navi;
    };
    const Case cases[] = {
        {0,
         "ログインボーナス",
         "うけとる",
         {"ログインボーナスだよ！", "毎日ログインすると", "いいものがもらえるよ！", "また明日も来てね！"}},
        {1,
         "連続ログインボーナス",
         "やったね",
         {"連続ログイン7日目のボーナスだよ！", "続けてログインすると", "ごほうびが豪華になるよ！",
          "明日も忘れずにね！"}},
        {2,
         "次のボーナス",
         "たのしみ",
         {"イベント開催中だよ！", "期間中にログインすると", "特別なごほうびがもらえるよ！",
          "イベントに参加してみてね！"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Set to true again for each case because opening the popup clears it. Otherwise the later
        // cases would pass on the false left by the first one.
        info()["first_login"] = true;
        clearSounds();
        LoginBonusLayer* popup = open(c.mode, {12});
        EXPECT_FALSE(info()["first_login"].asBool()) << "shown once, the bonus is not fetched again";
        EXPECT_EQ(textOf(popup->getWindow(), PartText, 0), c.title);
        EXPECT_EQ(textOf(popup->getWindow(), PartText, 1), "ごほうびのメッセージ");
        EXPECT_EQ(textOf(popup->getCloseButton(), PartText, 0), c.button);
        EXPECT_EQ(naviLines(popup), c.navi);
        EXPECT_EQ(playCount(ModalLayer::kOpenSound), 1) << "the window held open at its trigger";
        // Step 0 even after the 30 frames of open() shows that the window's animation is waiting
        // and has not run on.
        EXPECT_EQ(popup->getWindow()->getAnimeStep(LoginBonusLayer::kWindowRow), 0.0f);
        popup->removeFromParentAndCleanup(true);
    }
}

TEST_F(LoginBonusLayerTest, RewardsStandSideBySideInOneRowThatDoesNotScroll) {
    struct Case {
        std::vector<int> rewards;
        Strings icons;
    };
    // The icon name follows the item id in the order given, so rewards 12, 14 and 2 yield icon_12,
    // icon_14 and icon_2, without sorting.
    const Case cases[] = {
        {{12}, {"icon_12.png"}},
        {{12, 14, 2}, {"icon_12.png", "icon_14.png", "icon_2.png"}},
        {{999}, {"icon_0.png"}},  // an item the master lacks shows icon 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rewards.size());
        LoginBonusLayer* popup = open(0, c.rewards);
        const std::vector<BaseUI*>& icons = popup->getRewardIcons();
        // Stops the test on a mismatch, because the loop below uses one index for both lists.
        ASSERT_EQ(icons.size(), c.icons.size());
        for (size_t i = 0; i < icons.size(); ++i) {
            auto* image = dynamic_cast<engine::ui::ImageView*>(icons[i]->getWidget(PartImage, 0));
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->getPicture().getName(), c.icons[i]);
            // Of the parts checked, only the first image may be visible. The second image and the
            // text stay hidden on a reward icon.
            EXPECT_TRUE(shown(icons[i], PartImage, 0));
            EXPECT_FALSE(shown(icons[i], PartImage, 1));
            EXPECT_FALSE(shown(icons[i], PartText, 0));
            EXPECT_FLOAT_EQ(icons[i]->getScale(), 0.94f);
            // The positions are read from each icon's parent, since that is the node placed in the
            // row. With three rewards the parents stand 116 apart, so the third is 232 to the
            // right of the first, all at the same height.
            if (i > 0) {
                const engine::Node* left = icons[i - 1]->getParent();
                const engine::Node* right = icons[i]->getParent();
                EXPECT_FLOAT_EQ(right->getPositionX() - left->getPositionX(), 116.0f) << "side by side";
                EXPECT_FLOAT_EQ(right->getPositionY(), left->getPositionY()) << "one row";
            }
        }
        // Holds the first list through the refresh, which detaches it, so its parent can still be
        // read afterwards.
        engine::RefPtr<CustomScrollNode> list(popup->getRewardList());
        ASSERT_NE(list.get(), nullptr);
        EXPECT_EQ(list->getParent(), popup->getWindow()->getWidget(PartNode, 0));
        popup->refreshList();
        EXPECT_EQ(list->getParent(), nullptr) << "a refresh replaces the row";
        EXPECT_EQ(popup->getRewardList()->getParent(), popup->getWindow()->getWidget(PartNode, 0));
        // The refresh must rebuild the icons and not append to them: three rewards still give
        // three icons, not six.
        EXPECT_EQ(popup->getRewardIcons().size(), c.icons.size());
        popup->removeFromParentAndCleanup(true);
    }
}

TEST_F(LoginBonusLayerTest,
       TheCloseButtonRunsItsActionAndTheEndOfTheClosingRunsTheCloseCallbackAndRemovesIt) {
    LoginBonusLayer* idle = open(0, {12});
    clearSounds();
    // The tap plays sound 56 but no close sound, and the popup is still attached 60 frames later.
    // The button itself closes nothing.
    tapButton(idle->getCloseButton());
    driver().step(60);
    EXPECT_EQ(playCount(56), 1);
    EXPECT_EQ(playCount(ModalLayer::kCloseSound), 0);
    EXPECT_NE(idle->getParent(), nullptr) << "without an action the popup stays";
    // Removed by hand, since nothing else would take it away before the second popup opens.
    idle->removeFromParentAndCleanup(true);

    int actions = 0;
    int closes = 0;
    // The close comes from this action calling closePopUp(), not from the button. The popup is
    // passed in, so the lambda needs to capture only the counter.
    LoginBonusLayer* popup = open(1, {12}, [&actions](LoginBonusLayer* p) {
        ++actions;
        p->closePopUp();
    });
    // Keeps the popup alive past its own removal, for the last check on its parent.
    engine::RefPtr<LoginBonusLayer> keep(popup);
    popup->setCloseCallback([&closes](LoginBonusLayer*) { ++closes; });
    clearSounds();
    tapButton(popup->getCloseButton());
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(playCount(ModalLayer::kCloseSound), 1);
    EXPECT_EQ(playCount(56), 1);
    // Tapped again while the popup is closing. The close sound must stay at one, and the callback
    // below must also have run only once.
    tapButton(popup->getCloseButton());
    EXPECT_EQ(playCount(ModalLayer::kCloseSound), 1) << "a second close changes nothing";
    // The callback and the removal belong to the end of the closing, so they are checked after
    // these frames and not right after the tap.
    driver().step(60);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(popup->getParent(), nullptr);
}

}  // namespace
