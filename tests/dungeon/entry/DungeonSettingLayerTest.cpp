// The dungeon setting screen through the driver against the loopback server: its three set-up commands
// and their merge, the units and their paging, the support lock, the boost slots and the life value.
#include "dungeon/entry/EntryTestSupport.h"
#include "engine/ui/Text.h"

namespace entrytest {
namespace {

// Adds nothing to SettingTest; it only gives these tests a suite name of their own.
class DungeonSettingLayerTest : public SettingTest {};

TEST_F(DungeonSettingLayerTest, TheThreeSetupCommandsAreSentTheirRepliesMergedAndTheContentBuiltOnce) {
    // The screen is built by hand because open() returns only once the content stands, and the
    // cover and the missing frame can be seen only before that.
    DungeonSettingLayer* setting = engine::createAutoreleased<DungeonSettingLayer>();
    ASSERT_NE(setting, nullptr);
    world_->addChild(setting);
    EXPECT_TRUE(setting->getLoadingPlainUi()->isVisible()) << "the cover shows while the commands are out";
    EXPECT_EQ(setting->getFrame(), nullptr);
    ASSERT_TRUE(waitUntil([setting] { return setting->getContentBuilds() > 0; }));
    EXPECT_EQ(sent(), (Strings{"GetRandomUser", "GetCustomizeGiant", "GetItemList"}));
    // Two paths can lead to the content being built, the animation's end and a frame check. The
    // extra frames let the later one run as well, so a count still at 1 shows that it did not
    // build again.
    driver().step(kSettleFrames);
    EXPECT_TRUE(driver().hasLogLine("-- settingAnimeEnd --")) << "the frame check ran as well as the trigger";
    EXPECT_EQ(setting->getContentBuilds(), 1) << "the content is built once";
    EXPECT_FALSE(setting->getLoadingPlainUi()->isVisible());

    const auto randomUser = requestsOf("GetRandomUser");
    ASSERT_EQ(randomUser.size(), 1u);
    EXPECT_EQ(engine::valueOf(randomUser[0].second, "user_num").asInt(), 10);
    // The merge: ten candidates, the units and the held items.
    ASSERT_EQ(record()->userList.size(), 10u);
    EXPECT_EQ(engine::valueOf(record()->userList[0].asVariantMap(), "name").asString(), "なかま1");
    // The server's unit {kArmorOne, {1, 0, 3}} is turned round: the three animals come first, with
    // 0 for an empty place, and the armour comes last as 1, not as its item id 41. The second
    // unit's kArmorTwo likewise becomes 2.
    EXPECT_EQ(param().guardianUnits[0], (guardianUnit{1, 0, 3, 1}));
    EXPECT_EQ(param().guardianUnits[1], (guardianUnit{2, 2, 2, 2}));
    EXPECT_EQ(heldCount(kArmorOne), 1);
    EXPECT_EQ(record()->selectedUnit, 0);
    EXPECT_EQ(record()->supportIndex, 0);

    EXPECT_EQ(textOf(setting->getHeadLine(), PartText, 0), "しゅつじんの じゅんび");
    // Three cards are built although the account has only two units; the third is drawn as an
    // empty unit.
    ASSERT_EQ(setting->getUnitCards().size(), 3u);
    const BaseUI* first = setting->getUnitCards()[0];
    EXPECT_EQ(textOf(first, PartText, 0), "ユニット1");
    EXPECT_EQ(imageOf(first, 0), "icon_041.png") << "the armour's icon";
    EXPECT_EQ(imageOf(first, 1), "icon_animal_01.png");
    EXPECT_EQ(textOf(first, PartText, 1), "ファイア");
    // Unit {1, 0, 3} leaves only its middle place empty, which tests both states on one card. The
    // empty marks start at image 4 for the first place, so image 5 belongs to the second. Names
    // show in texts 1 and 5, while the middle place's texts 3 and 4 are hidden.
    EXPECT_FALSE(shown(first, PartImage, 4)) << "slot 1 holds an animal";
    EXPECT_FALSE(shown(first, PartImage, 2)) << "slot 2 is empty";
    EXPECT_FALSE(shown(first, PartText, 3));
    EXPECT_FALSE(shown(first, PartText, 4));
    EXPECT_TRUE(shown(first, PartImage, 5)) << "the empty-slot mark";
    EXPECT_EQ(textOf(first, PartText, 5), "ライト");
    EXPECT_EQ(textOf(setting->getUnitCards()[2], PartText, 0), "ユニット3");
    EXPECT_TRUE(shown(setting->getUnitCards()[2], PartImage, 4)) << "a unit with no animals";
    EXPECT_EQ(textOf(setting->getDepartButton(), PartText, 0), "出発する！");

    // A later reply is merged as well while the screen is up.
    mine([](loopback::Account& a) { a.items[kGoldBoost] = 4; });
    // The command is sent directly, not by the screen, to show that the merge is not limited to
    // the three set-up replies. The gold boost goes from not held to 4.
    ServerApiCalls::getInstance()->serverApi_GetItemList();
    ASSERT_TRUE(waitUntil([] { return heldCount(kGoldBoost) == 4; }));
}

// The result offers a friend request to the support player only when the friend list says they are not
// friends yet, and a player who never opened the friend screens has that list from the candidates' reply.
TEST_F(DungeonSettingLayerTest, TheCandidatesReplyBringsThePlayersFriendsSoOneIsNotOfferedAgain) {
    int friendId = 0;
    int strangerId = 0;
    server_->withAccounts([&](loopback::AccountStore& store) {
        for (const auto& a : store.accounts()) {
            if (a->name == "なかま3") friendId = a->userId;
            if (a->name == "なかま4") strangerId = a->userId;
        }
        // The friendship is written on the server alone, so the device can learn of it only from a
        // reply received while the screen opens.
        store.friendships.push_back({store.newRowId(), myId_, friendId});
        return 0;
    });
    // An id still at 0 would mean the name was not found, and the friend checks would then be
    // about nobody.
    ASSERT_NE(friendId, 0);
    ASSERT_FALSE(record()->isFriendAlready(friendId)) << "no friend screen has been opened";
    ASSERT_NE(open(), nullptr);
    EXPECT_TRUE(record()->isFriendAlready(friendId));
    // The second player is the control: without it, a list that called everyone a friend would
    // pass.
    EXPECT_FALSE(record()->isFriendAlready(strangerId));
}

TEST_F(DungeonSettingLayerTest, TheArrowsPageTheUnitsRoundInBothDirections) {
    DungeonSettingLayer* setting = open();
    ASSERT_EQ(setting->getArrows().size(), 2u);
    BaseUI* back = setting->getArrows()[0];
    BaseUI* forward = setting->getArrows()[1];
    EXPECT_EQ(animeOf(forward, 0), 1) << "the forward arrow plays its animation";
    struct Step {
        BaseUI* arrow;
        int unit;
    };
    // Three units numbered 0 to 2 wrap at both ends: forward from 2 gives 0, and back from 0 gives
    // 2. The table crosses the upper end once and the lower end twice.
    const Step steps[] = {{forward, 1}, {forward, 2}, {forward, 0}, {back, 2},
                          {back, 1},    {back, 0},    {back, 2}};
    for (const Step& step : steps) {
        tapButton(step.arrow);
        EXPECT_EQ(record()->selectedUnit, step.unit);
        // Forty frames pass between taps, so tapping in quick succession is not covered here.
        driver().step(40);
    }
    EXPECT_EQ(playCount(DungeonSettingLayer::kButtonSound), 7);
}

TEST_F(DungeonSettingLayerTest, SupportNeedsThreeClearedFloorsOfTheFirstDistrict) {
    struct Case {
        int cleared;
        bool opens;
    };
    // The limit lies between 2 and 3. Both sides check the lock's display and the button's effect,
    // since a lock that is merely drawn would still let the chooser open.
    for (const Case c : {Case{2, false}, Case{3, true}}) {
        SCOPED_TRACE(c.cleared);
        param().stageClearFloor[1] = c.cleared;
        DungeonSettingLayer* setting = open();
        BaseUI* panel = setting->getPanel();
        EXPECT_EQ(shown(panel, PartNode, DungeonSettingLayer::kSupportLockNode), !c.opens);
        if (!c.opens) {
            EXPECT_EQ(textOf(panel, PartText, 14), "第1地区をクリアしたら");
        }
        tapButton(panel, DungeonSettingLayer::kSupportButton);
        EXPECT_EQ(setting->getSupportChooser() != nullptr, c.opens);
        close(setting);
    }
}

// A slot stands for a group, not an item. The group is the last number of the item's row in
// entryItemTable(): life and big life share 0, gold and exp 1, shield 2, magic 3, luck 4. Slots
// follow group order and leave no gaps, so groups 1 and 3 take slots 0 and 1.
TEST_F(DungeonSettingLayerTest, BoostItemsFormOneSlotPerGroupWithTheCoversOfTheMissingPlaces) {
    struct Case {
        const char* what;
        std::map<int, int> items;
        std::vector<int32_t> kinds;
        bool cover10;
        bool cover11;
    };
    // In the three-group row the exp boost is held zero times and is the only item of group 1, yet
    // that group still gets a slot: a row with count 0 is enough. Image 10 covers the fourth place
    // and image 11 the fifth. Three groups show both and four show only 11, but none or two groups
    // show neither.
    const Case cases[] = {
        {"none", {}, {}, false, false},
        {"groups 1 and 3", {{kGoldBoost, 1}, {kMagicBoost, 2}}, {1, 3}, false, false},
        {"three groups", {{kLifeBoost, 1}, {kExpBoost, 0}, {kMagicBoost, 1}}, {0, 1, 3}, true, true},
        {"four groups",
         {{kLifeBoost, 1}, {kGoldBoost, 1}, {kShieldBoost, 1}, {kLuckBoost, 1}},
         {0, 1, 2, 4},
         false,
         true},
        {"five groups",
         {{kLifeBoost, 1}, {kGoldBoost, 1}, {kShieldBoost, 1}, {kMagicBoost, 1}, {kLuckBoost, 1}},
         {0, 1, 2, 3, 4},
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The item merge only adds and updates rows: start each case with no items on this side.
        param().gameItems.clear();
        // The account lives on through all the cases, so each boost id is erased before the case's
        // own counts are set. The change must come before open(), whose item command brings it to
        // the device.
        mine([&c](loopback::Account& a) {
            for (int id :
                 {kLifeBoost, kGoldBoost, kBigLifeBoost, kExpBoost, kMagicBoost, kShieldBoost, kLuckBoost})
                a.items.erase(id);
            for (const auto& [id, count] : c.items) a.items[id] = count;
        });
        DungeonSettingLayer* setting = open();
        BaseUI* panel = setting->getPanel();
        EXPECT_EQ(setting->getBoostSlotKinds(), c.kinds);
        EXPECT_EQ(setting->getBoostSlotCount(), static_cast<int>(c.kinds.size()));
        EXPECT_EQ(shown(panel, PartImage, 10), c.cover10);
        EXPECT_EQ(shown(panel, PartImage, 11), c.cover11);
        // Each place owns two labels: 2 * i for the count and 2 * i + 1 for the effect. Slot 1
        // thus uses labels 2 and 3. All five places are visited so that unused ones are proved
        // hidden.
        for (int i = 0; i < 5; ++i) {
            const bool slot = i < static_cast<int>(c.kinds.size());
            EXPECT_EQ(shown(panel, PartBMFont, 2 * i), slot) << "slot " << i;
            if (slot) {
                EXPECT_EQ(textOf(panel, PartBMFont, 2 * i + 1), "") << "no choice yet";
            }
        }
        // Exact labels are read in this case because its counts differ, 1 and 2, so slots in the
        // wrong order would show.
        if (c.kinds.size() == 2) {
            // Group 1 in slot 0 (button 2, image 4, labels 0 and 1, text 9), group 3 in slot 1 (text 11).
            EXPECT_EQ(textOf(panel, PartBMFont, 0), "x1");
            EXPECT_EQ(textOf(panel, PartBMFont, 2), "x2");
            EXPECT_EQ(imageOf(panel, 4), "icon_002_off.png");
            EXPECT_EQ(textOf(panel, PartText, 9), "未設定");
            EXPECT_EQ(textOf(panel, PartText, 11), "未設定");
        }
        close(setting);
    }
}

// Selection 0 means no choice and 1 is the first item of the group. The count shown is what
// remains after the use: one gold boost reads x1 unchosen and x0 in red once chosen. The effect is
// 100 plus the item's first parameter, so 30 becomes 130%.
TEST_F(DungeonSettingLayerTest, TappingASlotCyclesThroughItsHeldItemsAndShowsWhatWillBeLeft) {
    mine([](loopback::Account& a) {
        a.items[kGoldBoost] = 1;
        a.items[kExpBoost] = 0;
        a.items[kMagicBoost] = 3;
    });
    DungeonSettingLayer* setting = open();
    BaseUI* panel = setting->getPanel();
    ASSERT_EQ(setting->getBoostSlotKinds(), (std::vector<int32_t>{1, 3}));
    // The label is also fetched as a node because its colour is checked, which textOf() does not
    // give.
    auto* count = dynamic_cast<engine::Node*>(widget(panel, PartBMFont, 0));
    ASSERT_NE(count, nullptr);
    struct Step {
        const char* what;
        int selection;
        const char* count;
        engine::Color3B colour;
        const char* effect;
        const char* text;
        const char* icon;
        // Button sounds expected from this one tap. Passing over the exp boost takes two moves,
        // from gold to exp and on to none, and each makes a sound, hence 2 in that row.
        int sounds;
    };
    const engine::Color3B white(255, 255, 255), red(255, 28, 28);
    const Step steps[] = {
        {"the gold boost, its last one", 1, "x0", red, "130%", "130%", "icon_002.png", 1},
        {"the exp boost is not held: passed over to none", 0, "x1", white, "", "未設定", "icon_002_off.png",
         2},
        {"round again", 1, "x0", red, "130%", "130%", "icon_002.png", 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Clearing before each tap keeps the sound counts per step instead of adding up.
        clearSounds();
        tapButton(panel, DungeonSettingLayer::kFirstBoostButton);
        EXPECT_EQ(setting->getBoostSelections()[0], step.selection);
        EXPECT_EQ(textOf(panel, PartBMFont, 0), step.count);
        EXPECT_EQ(count->getColor(), step.colour);
        EXPECT_EQ(textOf(panel, PartBMFont, 1), step.effect);
        EXPECT_EQ(textOf(panel, PartText, 9), step.text);
        EXPECT_EQ(imageOf(panel, 4), step.icon);
        EXPECT_EQ(playCount(DungeonSettingLayer::kButtonSound), step.sounds);
        driver().step(2);
    }
    // The second slot works independently of the first: of three magic boosts two will be left,
    // and its parameter of 50 gives 150%. Its text is 11 because the slots' texts start at 9 and
    // go up by two.
    tapButton(panel, DungeonSettingLayer::kFirstBoostButton + 1);
    EXPECT_EQ(textOf(panel, PartBMFont, 2), "x2");
    EXPECT_EQ(textOf(panel, PartBMFont, 3), "150%");
    EXPECT_EQ(textOf(panel, PartText, 11), "150%");
    // Choices live in the screen alone until departure, so all six recorded ids must still be 0
    // after the taps.
    EXPECT_TRUE(record()->boostItemIds == (std::array<int32_t, 6>{}))
        << "nothing is recorded before departure";
}

// Both life boosts belong to group 0, so they share one slot and replace each other: the second
// tap gives base + 20, not base + 30, and the third returns to the base.
TEST_F(DungeonSettingLayerTest, TheLifeValueAddsTheLevelsLifeTheUpgradesAndTheChosenLifeBoost) {
    mine([](loopback::Account& a) {
        a.items[kLifeBoost] = 1;
        a.items[kBigLifeBoost] = 2;
    });
    // The upgrade count is set before the screen opens, so the life value must include it; each
    // upgrade is worth 5.
    record()->lifeUpCount = 2;
    DungeonSettingLayer* setting = open();
    BaseUI* panel = setting->getPanel();
    auto* life = dynamic_cast<engine::ui::Text*>(widget(panel, PartText, DungeonSettingLayer::kLifeText));
    ASSERT_NE(life, nullptr);
    ASSERT_EQ(setting->getBoostSlotKinds(), (std::vector<int32_t>{0}));
    // The life of level 3 (from the fixture's level table), two upgrades adding 10, then the boost's.
    const int base = PlayerManager::getInstance()->getPlayerLife(3) + 10;
    // Fails if the level table gives level 3 no life, in which case the sums below would prove
    // only the upgrades and the boosts.
    ASSERT_GT(base, 10);
    struct Step {
        int value;
        bool chosen;
    };
    for (const Step step : {Step{base + 10, true}, Step{base + 20, true}, Step{base, false}}) {
        SCOPED_TRACE(step.value);
        tapButton(panel, DungeonSettingLayer::kFirstBoostButton);
        EXPECT_EQ(textOf(panel, PartText, DungeonSettingLayer::kLifeText), std::to_string(step.value));
        // Colour tells the player whether a boost is included: orange-red while one is chosen,
        // dark grey for the plain value. Upgrades alone do not change it.
        const engine::Color4B colour =
            step.chosen ? engine::Color4B(255, 93, 43, 255) : engine::Color4B(30, 30, 30, 255);
        EXPECT_EQ(life->getTextColor(), colour);
        driver().step(2);
    }
}

}  // namespace
}  // namespace entrytest
