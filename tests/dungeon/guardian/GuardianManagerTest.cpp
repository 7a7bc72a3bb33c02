// The guardian manager off the run: what init builds and what a second login's init leaves, the mana
// rules, the equipped-animal queries and the master-copy getters.
#include "GuardianFixture.h"

namespace guardiantest {
namespace {

// Checks the manager mostly through its public state: the magics built from the tables, the mana
// arithmetic, the slot queries and the table getters. SetUp installs three magics whose files hold
// two, one and no rows, which gives each a different cost, attribute and row count to tell them
// apart. Tests that need a run lay a floor and call setUpRun themselves; the others work on the
// guardian as init leaves it, without a figure. Calls with bad indexes or no guardian are expected
// to answer a neutral value or change nothing.
class GuardianManagerTest : public GuardianTest {
protected:
    void SetUp() override {
        GuardianTest::SetUp();
        install({{"a.csv", magicCsv({"6,40,0,0,0,0,0,0", "0,0,0,0,0,0,1.5,0"}), 25, 2},
                 {"b.csv", magicCsv({"3,0,0,0,0,0,0,0"}), 30, 4},
                 {"c.csv", magicCsv({}), 35, 1}});
    }
};

TEST_F(GuardianManagerTest, InitBuildsOneMagicPerTableRowFromItsFile) {
    ASSERT_EQ(manager()->magics.size(), 3u);
    const int costs[] = {25, 30, 35}, attributes[] = {2, 4, 1}, rows[] = {2, 1, 0};
    // The index m is both the table row and the magic type, so a magic out of order would show the
    // wrong cost and row count. The header is not counted, which leaves c.csv at 0.
    for (int m = 0; m < 3; ++m) {
        const Magic& magic = *manager()->magics[static_cast<size_t>(m)];
        EXPECT_EQ(magic.index, m);
        EXPECT_EQ(magic.manaCost, costs[m]);
        EXPECT_EQ(magic.attribute, attributes[m]);
        EXPECT_EQ(magic.paramCount, rows[m]);
        EXPECT_EQ(manager()->getMagicNeedMana(m), costs[m]);
        EXPECT_FALSE(manager()->getIsMagicActive(m));
    }
    EXPECT_FLOAT_EQ(manager()->magics[0]->params[1].fValue1, 1.5f);
    // Three magics make 2 the last valid index, so 3 is the first one past the end.
    EXPECT_EQ(manager()->getMagicNeedMana(3), 0) << "no magic there";
    EXPECT_EQ(manager()->getMagicNeedMana(-1), 0);
    EXPECT_FALSE(manager()->getIsMagicActive(7));
    EXPECT_EQ(log.count("-- Guardian Manager Init --"), 1);
    ASSERT_NE(guardian(), nullptr);
    EXPECT_EQ(guardian()->mana, 30);
    EXPECT_EQ(guardian()->maxMana, 30);
    EXPECT_EQ(guardian()->name, "default Name");
}

// A new login in the same process starts over: no second set of magics, one guardian reset to its start.
TEST_F(GuardianManagerTest, ASecondInitResetsInsteadOfAppending) {
    floor(topRow(), 3, 0);
    setUpRun({animalOf(0)});
    Guardian* first = guardian();
    manager()->triggerOnMagic(
        animalOf(0), 0, [] {}, [] {});
    // The cast must really be under way, or the later check that init clears it would prove
    // nothing. Animal 1 costs 10 and setUpRun gives 100 mana, so it is accepted.
    ASSERT_TRUE(manager()->isCasting);
    // Every value set here differs from its starting value, so a field that init forgets to reset
    // shows up below.
    first->name = "Gon";
    first->mana = 3;
    first->maxMana = 80;
    const int references = first->getReferenceCount();

    // The file a.csv is written again with one row instead of two. A paramCount of 1 therefore
    // shows that init read the file afresh, and two magics instead of five that the old list was
    // dropped.
    Guardian* second =
        install({{"a.csv", magicCsv({"6,40,0,0,0,0,0,0"}), 25, 2}, {"b.csv", magicCsv({}), 30, 4}});
    EXPECT_EQ(second, first) << "the same node, so nothing holds a stale one";
    EXPECT_GT(references, 1);
    EXPECT_EQ(second->getReferenceCount(), 1) << "only the manager's: off the UI layer, no actions";
    EXPECT_EQ(second->getParent(), nullptr);
    EXPECT_EQ(second->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(manager()->magics.size(), 2u);
    EXPECT_EQ(manager()->magics[0]->paramCount, 1);
    EXPECT_EQ(second->name, "default Name");
    EXPECT_EQ(second->mana, 30);
    EXPECT_EQ(second->maxMana, 30);
    EXPECT_EQ(second->bodySprite, nullptr);
    EXPECT_FALSE(manager()->isCasting);
    EXPECT_FALSE(manager()->onMagicStart);
    EXPECT_FALSE(manager()->onMagicEnd);
    EXPECT_EQ(manager()->gameLayer, nullptr);
}

TEST_F(GuardianManagerTest, ManaGainStopsAtTheLimit) {
    struct Case {
        int mana, maxMana, gain, expected;
    };
    // The limit cuts 28 + 5 = 33 to 30, and a negative gain takes mana away. In the last case the
    // plain sum does not fit in 32 bits, so the limit has to hold without the addition wrapping to
    // a negative number.
    const Case cases[] = {{0, 30, 5, 5},   {28, 30, 5, 30}, {30, 30, 1, 30},
                          {10, 50, 0, 10}, {10, 50, -4, 6}, {2147483600, 2147483647, 100, 2147483647}};
    for (const Case& c : cases) {
        guardian()->mana = c.mana;
        guardian()->maxMana = c.maxMana;
        manager()->setAddMana(c.gain);
        EXPECT_EQ(guardian()->mana, c.expected) << c.mana << " + " << c.gain;
    }
}

TEST_F(GuardianManagerTest, ManaAfterAContinue) {
    struct Case {
        int maxMana, mana, mode, value, expected;
    };
    // Modes 0 and 2 take the value as a percentage of maxMana and drop the fraction: 50 percent of
    // 30 is 15, while 10 percent of 50 lands just under 5 and gives 4. Modes 1 and 3 take the
    // value as the mana itself, and mode 1 shows the limit turning 50 into 30. The unknown modes 4
    // and -1 leave the old 7 alone.
    const Case cases[] = {
        {30, 7, 0, 50, 15}, {30, 7, 0, 30, 8},  // single precision: 30 * 0.3 comes out below 9
        {50, 7, 2, 10, 4},  {30, 7, 0, 100, 30}, {30, 7, 2, 0, 0},  {30, 7, 1, 50, 30},
        {30, 7, 3, 12, 12}, {30, 7, 1, 0, 0},    {30, 7, 4, 10, 7}, {30, 7, -1, 10, 7},
    };
    for (const Case& c : cases) {
        guardian()->maxMana = c.maxMana;
        guardian()->mana = c.mana;
        manager()->refreshMana(c.mode, c.value);
        EXPECT_EQ(guardian()->mana, c.expected) << "mode " << c.mode << " value " << c.value;
    }
}

TEST_F(GuardianManagerTest, ManaCallsWithoutAGuardianDoNothing) {
    // Leaves the manager without a guardian. TearDown resets it once more, so a reset must also
    // work on a manager that is already empty.
    manager()->resetForTesting();
    manager()->setAddMana(5);
    manager()->refreshMana(1, 5);
    manager()->triggerOnMagic(
        animalOf(0), 0, [this] { ++starts; }, nullptr);
    EXPECT_EQ(manager()->guardian, nullptr);
    EXPECT_FALSE(manager()->isCasting);
    EXPECT_FALSE(manager()->onMagicStart) << "a press before init stores nothing";
}

TEST_F(GuardianManagerTest, EquippedAnimalsLookAtAllFourSlots) {
    floor(topRow(), 3, 0);
    struct Case {
        std::vector<int> unit;
        int support;
        std::vector<bool> slots;
    };
    // The second case has only a support animal, which must still count as equipped. The third has
    // no support, so the one from the second case may not linger in slot 3.
    const Case cases[] = {{{}, 0, {false, false, false, false}},
                          {{}, 4, {false, false, false, true}},
                          {{1, 0, 3}, 0, {true, false, true, false}},
                          {{1, 2, 3}, 5, {true, true, true, true}}};
    for (const Case& c : cases) {
        setUpRun(c.unit, c.support);
        EXPECT_EQ(manager()->getEquipedAnimal(), c.slots) << c.support;
        EXPECT_EQ(manager()->checkEquipedAnimal(),
                  std::find(c.slots.begin(), c.slots.end(), true) != c.slots.end())
            << c.support;
    }
}

TEST_F(GuardianManagerTest, DeleteAnimalClearsTheFirstSlotHoldingIt) {
    PlayerManager::getInstance()->init();
    // A reference into the player's own data, so each deleteAnimal call is visible through it
    // without fetching the unit again.
    guardianUnit& unit = PlayerManager::getInstance()->player->playerParam.guardianUnits[1];
    unit = {7, 8, 7, 3};
    manager()->deleteAnimal(1, 7);
    EXPECT_EQ(unit, (guardianUnit{0, 8, 7, 3}));
    // The first call stopped at slot 0, so the same call now finds the 7 that was left in the
    // third slot.
    manager()->deleteAnimal(1, 7);
    EXPECT_EQ(unit, (guardianUnit{0, 8, 0, 3}));
    manager()->deleteAnimal(1, 9);
    manager()->deleteAnimal(3, 8);
    manager()->deleteAnimal(-1, 8);
    EXPECT_EQ(unit, (guardianUnit{0, 8, 0, 3})) << "an animal not there, or a unit that does not exist";
}

TEST_F(GuardianManagerTest, GettersReadTheirColumnsAndAnswerEmptyOutsideTheTables) {
    EXPECT_EQ(manager()->getDungeonMagicName(1), "magic 1");
    EXPECT_EQ(manager()->getMagicIconId(2), 102);
    EXPECT_EQ(manager()->getDungeonMagicCost(1), 30);
    EXPECT_EQ(manager()->getDungeonMagicAttribute(0), 2);
    EXPECT_EQ(manager()->getGuardianAvatarName(2), "giant 2");
    EXPECT_EQ(manager()->getAvatarTextureList(),
              (std::vector<std::string>{"giant_0.png", "giant_1.png", "giant_2.png"}));
    // magic_level: (level + 1) * (column + 2), the columns in magic-type order.
    for (int level = 0; level < 3; ++level)
        for (int k = 0; k < 9; ++k) {
            // The highest cell is level 2, column 8, with 3 * 10 = 30. No two columns of a level
            // share a value, so a swapped column name would fail here.
            EXPECT_EQ(manager()->getMagicLevelparam(level, k), (level + 1) * (k + 2)) << level << "," << k;
            EXPECT_EQ(manager()->getMagicLevelInfo(level, k),
                      "level " + std::to_string(level) + " of " + std::to_string(k));
        }
    EXPECT_EQ(manager()->getMagicLevelparam(0, 9), 0);
    EXPECT_EQ(manager()->getMagicLevelparam(0, -1), 0);
    EXPECT_EQ(manager()->getMagicLevelparam(3, 0), 0);
    EXPECT_EQ(manager()->getMagicLevelInfo(0, 9), "");
    EXPECT_EQ(manager()->getDungeonMagicName(3), "");
    EXPECT_EQ(manager()->getGuardianAvatarFileName(-1), "");
}

}  // namespace
}  // namespace guardiantest
