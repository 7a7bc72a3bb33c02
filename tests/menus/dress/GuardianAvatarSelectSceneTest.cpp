// The guardian appearance choice through the driver against the loopback server: the appearances in held
// order, the entry shown at opening, a cell's tap, the decision with ChangeCustomizeGiant and the
// customisation's redraw, and an empty wardrobe.
#include "engine/scene/MenuItem.h"
#include "menus/GuardianAvatarSelectScene.h"
#include "menus/support/DressTestSupport.h"

namespace dresstest {
namespace {

// Each test fills the wardrobe, chooses a unit and enters the choice scene above a probe scene.
// The probe shows where the player lands on leaving and how often it was redrawn. The choice is
// checked in three places: the player's units, the command sent and the server's account.
class GuardianAvatarSelectSceneTest : public DressServerTest {
protected:
    static constexpr int kBelowId = 12;

    void SetUp() override {
        DressServerTest::SetUp();
        putLayer<GuardianAvatarSelectScene>(GuardianAvatarSelectScene::kSceneId);
        below = showWorld(1, false, kBelowId);
        driver().step(70);  // past the base's own first refresh
    }
    // The unit and its appearance are written before the scene change, because the scene picks its
    // opening entry from them. The unit indexes guardianUnits directly, so it has to be a valid
    // position there.
    GuardianAvatarSelectScene* open(int unit, int category) {
        player()->playerParam.selectUnit = unit;
        player()->playerParam.guardianUnits[static_cast<size_t>(unit)].avatarCategoryId = category;
        changeScene(GuardianAvatarSelectScene::kSceneId, SceneManager::GO_TO);
        auto* scene = currentAs<GuardianAvatarSelectScene>();
        driver().step(30);
        return scene;
    }
    // Eleven wearable appearances in this order of first holding, one with count 0 and one locked.
    void wardrobe() {
        // Fourteen entries give eleven appearances: 40 has count 0, 41 is locked, and the second
        // 30 adds no cell but leaves 30 at its first place, after 33.
        hold({{36, 1},
              {31, 1},
              {33, 2},
              {30, 1},
              {32, 1},
              {34, 1},
              {37, 1},
              {38, 1},
              {39, 1},
              {40, 0},
              {41, 1},
              {42, 1},
              {30, 2},
              {35, 1}});
    }
    void tapCell(GuardianAvatarSelectScene* scene, size_t position) {
        // A failed ASSERT leaves this helper but not the test that called it, so the test's later
        // checks still run.
        ASSERT_LT(position, scene->getCells().size());
        tap(scene->getCells()[position]->getParent());
    }
    uitest::WorldProbe* below = nullptr;
};

TEST_F(GuardianAvatarSelectSceneTest, TheGridKeepsHeldOrderAndOpensOnTheUnitsAppearanceWithoutACommand) {
    wardrobe();
    struct Case {
        int unit;
        int category;
        int position;  // shown at opening
    };
    // An appearance's category is its item id less 20: category 13 is item 33 at position 2, and
    // 10 is item 30 at position 3. Categories 99 and 0 match nothing held, so the first entry is
    // shown.
    const Case cases[] = {{1, 13, 2}, {2, 10, 3}, {0, 99, 0}, {1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        GuardianAvatarSelectScene* scene = open(c.unit, c.category);
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->getUnit(), c.unit);
        EXPECT_EQ(ids(scene->getAvatarList()),
                  (std::vector<int>{36, 31, 33, 30, 32, 34, 37, 38, 39, 42, 35}));
        // Five cells to a row: eleven entries take three rows, fifteen cells, of which four are
        // empty.
        EXPECT_EQ(places(scene->getGrid()), (std::pair<int, int>{15, 4})) << "eleven: two full rows and one";
        EXPECT_EQ(scene->getSelectedPosition(), c.position);
        EXPECT_EQ(marked(scene->getCells()), (std::vector<int>{c.position}));
        const int id = ids(scene->getAvatarList())[static_cast<size_t>(c.position)];
        EXPECT_EQ(textOf(scene->getTexts(), PartText, 0), name(id));
        EXPECT_EQ(textOf(scene->getTexts(), PartText, 2), name(id) + "の説明2");
        EXPECT_FALSE(shown(scene->getFrame(), PartText, 2));
        tapButton(scene->getHeadLine(), 0);
        driver().step(40);
        EXPECT_EQ(currentId(), kBelowId);
        // Holds for category 99 too: showing the first entry in its place does not write that
        // entry into the unit.
        EXPECT_EQ(player()->playerParam.guardianUnits[static_cast<size_t>(c.unit)].avatarCategoryId,
                  c.category)
            << "leaving by the headline stores nothing";
    }
    // Waiting for idle first means that a command still on its way would be counted.
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(commands().empty());
}

TEST_F(GuardianAvatarSelectSceneTest,
       ADecisionStoresTheUnitsAppearanceSendsItAndRedrawsTheCustomisationAtOnce) {
    wardrobe();
    GuardianAvatarSelectScene* scene = open(2, 11);
    ASSERT_NE(scene, nullptr);
    clearSounds();
    // The scene opened on category 11, which is position 1, so the tap on position 5 is a real
    // change, to category 14.
    tapCell(scene, 5);  // item 34
    EXPECT_EQ(playCount(GuardianAvatarSelectScene::kButtonSound), 1);
    EXPECT_EQ(scene->getSelectedCategory(), 14);
    EXPECT_EQ(marked(scene->getCells()), (std::vector<int>{5}));
    EXPECT_EQ(player()->playerParam.guardianUnits[2].avatarCategoryId, 11) << "a tap stores nothing";
    // The count is taken just before the decision, so the probe's earlier refreshes do not matter.
    const int refreshes = below->refreshes;
    // Lowered so that finding it true afterwards can be put down to the decision.
    PlayerManager::getInstance()->isWorldRefresh = false;
    tapButton(scene->getDecideButton());
    EXPECT_EQ(currentId(), kBelowId);
    EXPECT_EQ(below->refreshes, refreshes + 1) << "the customisation redraws before the reply";
    EXPECT_EQ(player()->playerParam.guardianUnits[2].avatarCategoryId, 14);
    EXPECT_EQ(player()->playerParam.guardianUnits[0].avatarCategoryId, 0);
    EXPECT_TRUE(PlayerManager::getInstance()->isWorldRefresh);
    EXPECT_TRUE(driver().hasLogLine("-- AVATAR_DONE --"));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(commands(), Strings{"ChangeCustomizeGiant"});
    // The player's unit keeps the category, 14, while the command carries the item id, 34, along
    // with the unit's index, 2.
    const VariantMap data = lastData("ChangeCustomizeGiant");
    EXPECT_EQ(engine::valueOf(data, "user_armor_id").asInt(), 34);
    EXPECT_EQ(engine::valueOf(data, "pattern_no").asInt(), 2);
    int armor = 0;
    account([&armor](loopback::Account& a) { armor = a.guardianUnits[2].armorId; });
    EXPECT_EQ(armor, 34);
}

TEST_F(GuardianAvatarSelectSceneTest, AnEmptyWardrobeShowsItsTextAndOffersNoDecision) {
    hold({{40, 0}, {41, 3}, {21, 1}});  // count 0, locked, a costume
    GuardianAvatarSelectScene* scene = open(1, 12);
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->getAvatarList().empty());
    EXPECT_EQ(scene->getGrid(), nullptr);
    EXPECT_EQ(scene->getSelectedPosition(), -1);
    EXPECT_TRUE(shown(scene->getFrame(), PartText, 2));
    EXPECT_TRUE(shown(scene->getFrame(), PartText, 3));
    // The driver gives a reason when a button cannot be tapped; a non-empty reason means the
    // decision is out of reach.
    EXPECT_FALSE(driver().whyUnreachable(button(scene->getDecideButton())).empty()) << "no decide button";
    // Choosing position 0 in an empty list has to leave the selection at -1.
    scene->updateAvatar(0);
    EXPECT_EQ(scene->getSelectedPosition(), -1);
    tapButton(scene->getHeadLine(), 0);
    driver().step(40);
    EXPECT_EQ(currentId(), kBelowId);
    EXPECT_EQ(player()->playerParam.guardianUnits[1].avatarCategoryId, 12);
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(commands().empty());
}

TEST_F(GuardianAvatarSelectSceneTest, AUnitOutsideTheThreeIsReadAsTheFirst) {
    wardrobe();
    player()->playerParam.guardianUnits[0].avatarCategoryId = 13;
    // The helper open() is not used here, as it would index guardianUnits with 7.
    player()->playerParam.selectUnit = 7;
    changeScene(GuardianAvatarSelectScene::kSceneId, SceneManager::GO_TO);
    auto* scene = currentAs<GuardianAvatarSelectScene>();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getUnit(), 0);
    // Unit 0 wears category 13, item 33, at position 2. Position 0 would be the fallback for an
    // unknown appearance, so 2 shows that unit 0's own entry was read.
    EXPECT_EQ(scene->getSelectedPosition(), 2);
}

}  // namespace
}  // namespace dresstest
