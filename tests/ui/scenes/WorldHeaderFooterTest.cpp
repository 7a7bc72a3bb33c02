// The header and footer bar of the world scenes: the player's values refreshed every second, the footer's
// go-to between the town-side scenes with refreshScene on a scene it returns to, the tab marks, the lock
// below tutorial step 12, the entry animations and the two header effects.
#include "ui/WorldHeaderFooter.h"

#include "ui/support/UiTestSupport.h"

namespace uitest {
namespace {

class WorldHeaderFooterTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        launch();
    }
    static BaseUI* bar(WorldProbe* scene) { return scene->headerFooter->getHeaderFooterUi(); }
    static std::string label(WorldProbe* scene, int i) { return textOf(bar(scene), PartBMFont, i); }
    // The gauges are read back as the current frame of their animation, which the bar uses as a
    // percentage: 30 of 50 stamina stands on frame 60, and 40 of 100 on frame 40.
    static int frameOf(WorldProbe* scene, int row) {
        return bar(scene)->getAnimeSprite(row)->getPlayer()->getFrameNo();
    }
    // Scene ids from the root up, so a pushed scene is the last entry.
    std::vector<int> stackIds() const {
        std::vector<int> ids;
        for (engine::Scene* scene : SceneManager::getInstance()->sceneStack) ids.push_back(scene->getTag());
        return ids;
    }
};

TEST_F(WorldHeaderFooterTest, TheHeaderShowsThePlayersValuesAndRefreshesThemEverySecond) {
    setInfo({{"experience", 0}});
    WorldProbe* scene = showWorld();
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->headerFooter, nullptr);
    EXPECT_EQ(label(scene, 5), "5") << "free and paid diamonds";
    EXPECT_EQ(label(scene, 4), "1,234,567");
    EXPECT_EQ(label(scene, 2), "7");
    EXPECT_EQ(label(scene, 3), "7");
    EXPECT_EQ(label(scene, 8), "30/50");
    EXPECT_EQ(label(scene, 9), "30/50");
    EXPECT_EQ(label(scene, 10), "40/100");
    EXPECT_EQ(textOf(bar(scene), PartText, 1), "ゆうしゃ");
    EXPECT_EQ(frameOf(scene, 20), 60);
    EXPECT_EQ(frameOf(scene, 23), 40);
    EXPECT_EQ(bar(scene)->getParent(), scene->getWorldUiLayer());
    EXPECT_EQ(bar(scene)->getLocalZOrder(), WorldHeaderFooter::kScreenZ);

    setInfo({{"stamina", 45}, {"coin", 999}, {"payment_stone", 10}, {"name", "まおう"}});
    // About 60 steps make a second. These 30 stay short of the next refresh, and the 32 that
    // follow bring the total to 62, just past it.
    driver().step(30);
    EXPECT_EQ(label(scene, 8), "30/50") << "not before the second is up";
    driver().step(32);
    EXPECT_EQ(label(scene, 8), "45/50");
    EXPECT_EQ(label(scene, 4), "999");
    // The 10 paid diamonds just set plus 3 free ones, which means that the 5 shown at the start
    // held 2 paid ones.
    EXPECT_EQ(label(scene, 5), "13");
    EXPECT_EQ(textOf(bar(scene), PartText, 1), "まおう");
    EXPECT_EQ(frameOf(scene, 20), 90);
    setInfo({{"stamina", 10}});
    // Another change and another second: a timer that fires just once would pass the checks above
    // and fail here.
    driver().step(61);
    EXPECT_EQ(label(scene, 8), "10/50") << "and again a second later";
}

TEST_F(WorldHeaderFooterTest, TheDiamondTotalOfTwoLargeCountsIsShownWhole) {
    // Each count may reach 2·10⁹ on the server: their sum is beyond an int.
    setInfo({{"free_stone", 2'000'000'000}, {"payment_stone", 2'000'000'000}});
    WorldProbe* scene = showWorld();
    ASSERT_NE(scene, nullptr);
    // The diamond label has no thousands separators, unlike the coin label with its 1,234,567.
    EXPECT_EQ(label(scene, 5), "4000000000");
}

TEST_F(WorldHeaderFooterTest, AValueBeyondItsMaximumIsShownAsItIsWithAFullGauge) {
    // Only the gauge is limited, to frames 0 through 100: 120 of 100 would be frame 120 and stops
    // at 100, and the negative mana stops at 0. The label keeps the raw 120.
    setInfo({{"stamina", 120}, {"max_stamina", 100}, {"mana", -5}});
    WorldProbe* scene = showWorld();
    EXPECT_EQ(label(scene, 8), "120/100");
    EXPECT_EQ(frameOf(scene, 20), 100);
    EXPECT_EQ(frameOf(scene, 23), 0);
}

TEST_F(WorldHeaderFooterTest, FooterButtonsGoToTheirScenesAndBackDownTheStackWithARefresh) {
    // Scene 30 gets no showWorld call that could pass a tab, so its tab is set before the footer
    // opens it.
    WorldProbe::nextTab = 2;
    putLayer<WorldProbe>(30);
    WorldProbe* shop = showWorld(3, false, 19);
    // The shop's own button: the current scene, nothing happens.
    tapButton(bar(shop), 2);
    EXPECT_EQ(stackIds(), std::vector<int>{19});
    tapButton(bar(shop), 1);
    driver().step(2);
    EXPECT_EQ(stackIds(), (std::vector<int>{19, 30}));
    auto* towns = currentAs<WorldProbe>();
    ASSERT_NE(towns, nullptr);
    driver().step(61);
    // Read right before the tap, so that the one refresh expected below comes from the return to
    // the shop and not from anything that ran earlier.
    const int refreshes = shop->refreshes;
    tapButton(bar(towns), 2);
    driver().step(2);
    // A go-to to a scene that is already in the stack pops down to it. A push would leave 19, 30,
    // 19. The shop is the same object as before, which is why its pointer can still be read.
    EXPECT_EQ(stackIds(), std::vector<int>{19});
    EXPECT_EQ(shop->refreshes, refreshes + 1);
}

TEST_F(WorldHeaderFooterTest, APressSlidOffTheButtonClearsThePressWithoutAChange) {
    WorldProbe* scene = showWorld();
    press(button(bar(scene), 4));
    EXPECT_TRUE(scene->headerFooter->isButtonPressed);
    // The finger leaves the button before it lifts, so the button sees a cancelled press. The flag
    // has to be cleared on that path too, not just after a completed tap.
    driver().move(Vec2(5.0f, 700.0f));
    driver().release(Vec2(5.0f, 700.0f));
    EXPECT_FALSE(scene->headerFooter->isButtonPressed);
    driver().step(2);
    EXPECT_EQ(currentId(), 19);
    // While the bar is disabled no press is taken.
    scene->headerFooter->isButtonEnabled = false;
    tapButton(bar(scene), 4);
    driver().step(2);
    EXPECT_EQ(currentId(), 19);
}

TEST_F(WorldHeaderFooterTest, TheScenesTabIsMarkedAndTheTutorialLocksTheBarBelowStepTwelve) {
    // Step 12 is the first open one: at 11 the requested tab 3 turns into 7, the locked form, and
    // at 12 it stays 3. Tab 7 can also be asked for directly, even at step 20.
    const struct {
        int step;
        int tab;
        int shownTab;
    } cases[] = {{20, 1, 1}, {20, 6, 6}, {20, 0, 0}, {20, 7, 7}, {11, 3, 7}, {12, 3, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE("step " + std::to_string(c.step) + " tab " + std::to_string(c.tab));
        setInfo({{"tutorial_step", c.step}});
        WorldProbe* scene = showWorld(c.tab, false, 5);
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->headerFooter->getTab(), c.shownTab);
        // Tab 0 matches no button, so all six are off. Tab 3 gives footer_03_on and five off, and
        // tab 7 puts the lock picture on all six.
        for (int k = 1; k <= 6; ++k) {
            char part[16];
            std::snprintf(part, sizeof part, "footer_%02d", k);
            const std::string expected = c.shownTab == 7   ? std::string(part) + "_lock"
                                         : c.shownTab == k ? std::string(part) + "_on"
                                                           : std::string(part) + "_off";
            EXPECT_EQ(cellOf(bar(scene), 1, part), expected) << part;
        }
        const bool locked = c.shownTab == 7;
        EXPECT_EQ(cellOf(bar(scene), 17, "button_01"), locked ? "button_08" : "button_00");
        clearSounds();
        tapButton(bar(scene), 1);  // the town list
        driver().step(2);
        EXPECT_EQ(currentId() == 30, !locked);
        EXPECT_EQ(playCount(56), 1) << "the release sound plays even when locked";
        // The header's stamina button is not bound at all when locked.
        if (currentId() == 30) changeScene(0, 1);
        // If the town list was opened, it has been left again by now, so the tap reaches this bar.
        // The counts are cleared because the footer tap has already played sound 56 once, which
        // would spoil the 0 expected when locked.
        clearSounds();
        tapButton(bar(scene), 7);
        EXPECT_EQ(playCount(56), locked ? 0 : 1);
        EXPECT_EQ(scene->getIsHeaderPopUpOpen(), !locked);
        // The open cases end with a header popup up, so the scene is left before the next case
        // shows its own.
        changeScene(1, 0);
    }
}

TEST_F(WorldHeaderFooterTest, TheBarsPlayTheirEntryFirstOnlyWithTheFlag) {
    WorldProbe* still = showWorld(3, false);
    EXPECT_EQ(animeOf(bar(still), 1), 0);
    EXPECT_EQ(animeOf(bar(still), 15), 0);
    EXPECT_FALSE(shown(bar(still), PartImage, 0));
    EXPECT_FALSE(shown(bar(still), PartBMFont, 0));
    EXPECT_FALSE(shown(bar(still), PartBMFont, 1));

    WorldProbe* entering = showWorld(3, true, 10);
    // Animation 1 is the entry and 0 the resting state, which the bar without the flag takes at
    // once.
    EXPECT_EQ(animeOf(bar(entering), 1), 1);
    EXPECT_EQ(animeOf(bar(entering), 15), 1);
    EXPECT_TRUE(shown(bar(entering), PartBMFont, 0));
    driver().step(25);  // the entry animations are 20 frames long
    EXPECT_EQ(animeOf(bar(entering), 1), 0);
    EXPECT_EQ(animeOf(bar(entering), 15), 0);
    EXPECT_FALSE(bar(entering)->getAnimeSprite(3)->isVisible()) << "badges stay hidden";
}

TEST_F(WorldHeaderFooterTest, TheIconBounceReturnsToRestAndTheRecoveryEffectGoesAfterItsPlay) {
    WorldProbe* scene = showWorld();
    scene->headerFooter->setIconAnime(0, 1);
    EXPECT_EQ(animeOf(bar(scene), 29), 3);
    driver().step(40);
    EXPECT_EQ(animeOf(bar(scene), 29), 2);

    // Counted after the bar has been built, so that the difference is the effect's sprite alone.
    const int sprites = AnimeManager::getInstance()->getSpriteCount();
    scene->headerFooter->setStaminaEffect();
    AnimeSprite* effect = scene->headerFooter->getStaminaEffect();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->getParent(), bar(scene));
    EXPECT_EQ(effect->getPosition(), Vec2(275.0f, 1257.0f));
    EXPECT_EQ(effect->getAnimeIndex(), WorldHeaderFooter::kStaminaEffectPlay);
    EXPECT_EQ(AnimeManager::getInstance()->getSpriteCount(), sprites + 1);
    driver().step(60);
    // The getter turns null when the effect has played out and its sprite has left the manager.
    // The pointer taken above must not be used from here on.
    EXPECT_EQ(scene->headerFooter->getStaminaEffect(), nullptr);
    EXPECT_EQ(AnimeManager::getInstance()->getSpriteCount(), sprites);
}

}  // namespace
}  // namespace uitest
