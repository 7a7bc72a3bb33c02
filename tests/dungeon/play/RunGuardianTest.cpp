// The guardian and the ghosts in a running dungeon, through the driver: the guardian shown in its window,
// the magic slots filled from the guardian's party and cast with a finger once the mana suffices, the
// mana a dug block brings, the ghosts placed from the floor and moving only while the run plays, the
// magic guide at the first touch, and the mana a continue gives back.
#include "data/AnimalManager.h"
#include "dungeon/guardian/GhostManager.h"
#include "dungeon/play/RunFixture.h"
#include "dungeon/run/ClippingSprite.h"
#include "engine/ui/Button.h"
#include "startup/FirstActionLayer.h"

namespace runtest {
namespace {

using engine::Variant;
using engine::VariantList;
using engine::VariantMap;

// The floor's mana block (one dig) and the mana it brings.
constexpr int kManaBlock = 25;
constexpr int kManaPerBlock = 30;
constexpr int kMaxMana = 40;
// Animal 1 casts the tree (magic 0) for 30 mana, animal 2 binds the ghosts (magic 1) for 20.
constexpr int kTreeAnimal = 1;
constexpr int kBindAnimal = 2;
constexpr int kTreeCost = 30;
constexpr int kBindCost = 20;

std::string magicCsv(const std::vector<std::string>& rows) {
    std::string text = "id,iValue1,iValue2,iValue3,iValue4,iValue5,fValue1,fValue2\n";
    for (const std::string& row : rows) text += row + "\n";
    return text;
}

class RunGuardianTest : public RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        package.write("res/csv/magicEffect/tree.csv",
                      magicCsv({"3,0,0,0,0,0,0,0", "2,0,0,0,0,0,0,0", "5,6,99,0,0,0,0,0", "0,0,0,0,0,0,1,0",
                                "3,1,0,0,0,0,0,0"}));
        package.write("res/csv/magicEffect/bind.csv", magicCsv({"7,1,0,0,0,0,0,0"}));
        VariantList magics;
        const char* files[] = {"tree.csv", "bind.csv"};
        for (int m = 0; m < 2; ++m)
            magics.emplace_back(
                VariantMap{{"effect_file", Variant(files[m])},
                           {"mana_cost", Variant(5)},
                           {"attribute", Variant(m)},
                           {"active_icon_file", Variant("magic" + std::to_string(m) + "_on.png")},
                           {"deactive_icon_file", Variant("magic" + std::to_string(m) + "_off.png")}});
        VariantList animals{
            VariantMap{{"dungeon_magic_type", Variant(0)}, {"mana_cost", Variant(0)}},
            VariantMap{{"dungeon_magic_type", Variant(0)}, {"mana_cost", Variant(kTreeCost)}},
            VariantMap{{"dungeon_magic_type", Variant(1)}, {"mana_cost", Variant(kBindCost)}}};
        VariantList levels;
        for (int level = 0; level < 3; ++level) levels.emplace_back(VariantMap{{"power", Variant(5)}});
        FloorPackage::setMaster(GuardianManager::kDungeonMagicTable, magics);
        FloorPackage::setMaster(AnimalManager::kAnimalTable, animals);
        FloorPackage::setMaster(GuardianManager::kMagicLevelTable, levels);
        FloorPackage::setMaster(
            MapMaker::kDungeonManaTable,
            floortest::rowsOf({{{"value", Variant(0)}}, {{"value", Variant(kManaPerBlock)}}}));
        AnimalManager::getInstance()->init();
        GuardianManager::getInstance()->init();
        party({kTreeAnimal, kBindAnimal});
        record()->clearedFloorCounts = {1};
        setInfo({{"dungeon_mana", kMaxMana}});
    }
    void TearDown() override {
        RunTest::TearDown();
        GuardianManager::getInstance()->resetForTesting();
        GhostManager::getInstance()->resetForTesting();
        MasterDataManager::getInstance()->init();
        AnimalManager::getInstance()->init();
    }

    // Guardian unit 0, the selected one, carries `animals` as the record's customisation rows give them.
    static void party(const std::vector<int>& animals) {
        VariantMap row{{"pattern_no", Variant(0)}};
        for (size_t k = 0; k < 3; ++k)
            row["user_animal_id" + std::to_string(k + 1)] = Variant(k < animals.size() ? animals[k] : 0);
        record()->playerParam.customize_giant_info = VariantList{row};
        record()->selectedUnit = 0;
    }
    static Guardian* guardian() { return GuardianManager::getInstance()->guardian; }
    static BaseUI* bar() { return hud()->getControlBar(); }
    // Slot i's button (1 to 4) takes touches.
    static bool slotTouchable(int slot) {
        auto* b = dynamic_cast<engine::ui::Button*>(button(bar(), slot + 1));
        return b && b->isTouchEnabled();
    }
    // Waits out a cast's three seconds, until the slot buttons show again.
    bool castEnds() {
        return driver().runUntil(
            [] {
                return GameManager::getInstance()->getHeaderFooter()->getHeaderMode() ==
                       GameHeaderFooter::HeaderMagicEnd;
            },
            400);
    }
};

// Row 0: road with a mana block left of the start (3, 0); eight rows of blocks below.
std::vector<int> manaFloor() {
    std::vector<int> row0 = floortest::filled(1, kRoad);
    row0[2] = kManaBlock;
    return avatartest::topRow(row0, 8);
}

TEST_F(RunGuardianTest, TheSlotsFillFromTheDugManaAndAFingerOnAFullSlotCastsItsMagicOnTheFloor) {
    enter(manaFloor(), 3, 0, 20);
    // The guardian stands in the window at the top of the screen.
    ASSERT_NE(guardian()->bodySprite, nullptr);
    EXPECT_TRUE(guardian()->bodySprite->isVisible());
    bool inWindow = false;
    for (engine::Node* n = guardian()->bodySprite; n; n = n->getParent())
        inWindow = inWindow || n == hud()->getGuardianWindow();
    EXPECT_TRUE(inWindow);
    EXPECT_EQ(GuardianManager::getInstance()->gameLayer, static_cast<GamePauseTarget*>(gameLayer()));
    // Two of the four slots carry an animal, with its cost.
    const bool slotShown[] = {true, true, false, false};
    for (int i = 0; i < GameHeaderFooter::kSlots; ++i)
        EXPECT_EQ(shown(bar(), PartNode, 2 * i + 1), slotShown[i]) << i;
    EXPECT_EQ(textOf(bar(), PartBMFont, 2), std::to_string(kTreeCost));
    EXPECT_EQ(textOf(bar(), PartBMFont, 4), std::to_string(kBindCost));
    startPlay();
    ASSERT_EQ(guardian()->mana, kMaxMana);
    EXPECT_TRUE(slotTouchable(0));
    EXPECT_TRUE(slotTouchable(1));

    // The bind leaves 20: too little for the tree, whose button stops taking touches.
    driver().clearLog();
    tapButton(bar(), 2);
    EXPECT_EQ(logCount("-- touch magic button --"), 1);
    EXPECT_EQ(guardian()->mana, kMaxMana - kBindCost);
    driver().step(2);
    EXPECT_TRUE(gameLayer()->isPaused()) << "the cast holds the play";
    EXPECT_EQ(hud()->getHeaderMode(), GameHeaderFooter::HeaderMagic);
    EXPECT_FALSE(shown(bar(), PartNode, 1)) << "no slot while a magic runs";
    ASSERT_TRUE(castEnds());
    EXPECT_FALSE(gameLayer()->isPaused());
    EXPECT_TRUE(shown(bar(), PartNode, 1));
    EXPECT_FALSE(slotTouchable(0));
    EXPECT_TRUE(slotTouchable(1));
    driver().clearLog();
    tapButton(bar(), 1);
    EXPECT_EQ(logCount("-- touch magic button --"), 0);
    EXPECT_EQ(guardian()->mana, kMaxMana - kBindCost);

    // Digging the mana block fills the mana to its limit; the tree's slot takes touches again.
    ASSERT_TRUE(driver().runUntil([] { return !avatar()->isCasting; }, 300)) << "the avatar's cast pose ends";
    tapChip(2, 0);
    ASSERT_TRUE(
        driver().runUntil([] { return GuardianManager::getInstance()->guardian->mana == kMaxMana; }, 300));
    driver().step();
    EXPECT_EQ(textOf(bar(), PartBMFont, 0), "40/40");
    EXPECT_TRUE(slotTouchable(0));
    ASSERT_TRUE(driver().runUntil([] { return !avatar()->isMoving && !avatar()->isDigPending; }, 300));

    // The tree breaks the five cells under the avatar and nothing beside them.
    const int column = avatar()->column;
    const int row = avatar()->row;
    std::vector<int> before;
    for (const MapChip* chip : MapMaker::getInstance()->mapChips) before.push_back(chip ? chip->life : -1);
    driver().clearLog();
    tapButton(bar(), 1);
    EXPECT_EQ(guardian()->mana, kMaxMana - kTreeCost);
    ASSERT_TRUE(castEnds());
    EXPECT_EQ(logCount("-- treeDestroyBlock --"), 1);
    const std::vector<MapChip*>& chips = MapMaker::getInstance()->mapChips;
    for (int r = row + 1; r <= 8; ++r) {
        for (int c = 0; c < 7; ++c) {
            const size_t cell = static_cast<size_t>(7 * r + c);
            const bool inReach = c == column && r <= row + 5;
            EXPECT_EQ(logCount("destroyBlock:" + std::to_string(cell)), inReach ? 1 : 0) << c << "," << r;
            if (!inReach) {
                EXPECT_EQ(chips[cell]->life, before[cell]) << c << "," << r;
            }
        }
    }
}

TEST_F(RunGuardianTest, BeforeTheFirstStageHasAClearedFloorNoSlotIsOpenAndTheGuardianIsHidden) {
    record()->clearedFloorCounts = {0};
    enter(manaFloor(), 3, 0, 20);
    ASSERT_NE(guardian()->bodySprite, nullptr);
    EXPECT_FALSE(guardian()->bodySprite->isVisible());
    for (int i = 0; i < GameHeaderFooter::kSlots; ++i) EXPECT_FALSE(shown(bar(), PartNode, 2 * i + 1)) << i;
}

TEST_F(RunGuardianTest, TheGuardianIsStartledByEachHitAndRejoicesWhenTheGoalBreaks) {
    std::vector<int> gids = goalFloor();
    gids[4] = avatartest::kMine;
    enter(gids, 3, 0, 20);
    startPlay();
    AnimeSprite* body = guardian()->bodySprite;
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->getAnimeIndex(), Guardian::PoseIdle);
    // The mine beside the start hits the avatar as it steps on.
    tapChip(4, 0);
    ASSERT_TRUE(driver().runUntil([] { return avatar()->getWeapon()->life == 19; }, 300));
    EXPECT_EQ(body->getAnimeIndex(), Guardian::PoseSurprise);
    ASSERT_TRUE(driver().runUntil([body] { return body->getAnimeIndex() == Guardian::PoseIdle; }, 600));
    ASSERT_TRUE(driver().runUntil([] { return !avatar()->isMoving; }, 300));
    tapChip(3, 1);
    ASSERT_TRUE(runUntilState(GameManager::StateRunOver, 600));
    EXPECT_EQ(body->getAnimeIndex(), Guardian::PoseJoy);
}

// A ghost placed two rows down in column 0 of the floor.
std::string ghostFloorFile() {
    std::string tmx = floorFile(avatartest::topRow(floortest::filled(1, kRoad), 8), 3, 0);
    const std::string empty = "<objectgroup id=\"5\" name=\"enemy\"/>";
    const std::string group = "<objectgroup id=\"5\" name=\"enemy\">\n  <object id=\"20\" x=\"" +
                              std::to_string(64 + 128 * 6) + "\" y=\"" + std::to_string(64 + 128 * 2) +
                              "\"/>\n </objectgroup>";
    tmx.replace(tmx.find(empty), empty.size(), group);
    return tmx;
}

TEST_F(RunGuardianTest, TheFloorsGhostsComeIntoPlayOnlyWhilePlayingAndAreBoundByTheMagic) {
    package.writeFloor(kFloorName, ghostFloorFile());
    PlayerManager::getInstance()->levelTable =
        floortest::rowsOf({{{"lv", engine::Variant(1)}, {"life", engine::Variant(20)}}});
    changeScene(7, SceneManager::REPLACE);
    ASSERT_TRUE(game()->getIsInitEnd());
    GhostManager* ghosts = GhostManager::getInstance();
    ASSERT_EQ(ghosts->ghosts.size(), 1u);
    Ghost* ghost = ghosts->ghosts.front().get();
    EXPECT_EQ(ghost->getParent(), gameLayer()->getMapLayer());
    EXPECT_EQ(ghost->getPosition(), MapMaker::getInstance()->getTargetMapChipPoint(7 * 2 + 0));
    // Before the first touch the run does not step the ghosts.
    driver().step(60);
    EXPECT_FALSE(ghost->isActive);
    EXPECT_EQ(ghost->state, 0);

    startPlay();
    driver().step();
    EXPECT_TRUE(ghost->isActive);
    ASSERT_TRUE(driver().runUntil([ghost] { return ghost->state == 2; }, 400)) << "after its wait it chases";
    const engine::Vec2 start = ghost->getPosition();
    driver().step(30);
    EXPECT_NE(ghost->getPosition(), start);

    // Paused, the ghost stands still; resumed, it chases on.
    tapButton(bar(), 0);
    ASSERT_EQ(game()->getGameState(), GameManager::StatePaused);
    const engine::Vec2 held = ghost->getPosition();
    const int heldState = ghost->state;
    driver().step(60);
    EXPECT_EQ(ghost->getPosition(), held);
    EXPECT_EQ(ghost->state, heldState);
    game()->pushPause();
    ASSERT_EQ(game()->getGameState(), GameManager::StatePlaying);
    ASSERT_TRUE(waitUntil([this] { return driver().findAllByType("PauseLayer").empty(); }));
    EXPECT_TRUE(driver().runUntil([ghost, held] { return ghost->getPosition() != held; }, 60));

    // The bind from its slot holds every ghost in play.
    tapButton(bar(), 2);
    driver().step(2);
    EXPECT_EQ(ghost->state, 8);
}

struct GuideCase {
    std::vector<int> animals;
    bool guideDone;
    bool guide;
    int support = 0;  // the support friend's animal
};

class RunMagicGuideTest : public RunGuardianTest, public ::testing::WithParamInterface<GuideCase> {};

TEST_P(RunMagicGuideTest, TheMagicGuideComesAtTheFirstTouchWhenAnAnimalIsCarried) {
    const GuideCase& c = GetParam();
    party(c.animals);
    record()->selectedUserInfo["friend_animal_id"] = Variant(c.support);
    TutorialManager::getInstance()->setIsFirstAction(GameManager::kMagicGuide, c.guideDone);
    enter(manaFloor(), 3, 0, 20);
    driver().clearLog();
    tapChip(3, 1);
    if (!c.guide) {
        EXPECT_EQ(logCount("-- equiped animal ! --"), 0);
        EXPECT_TRUE(game()->getIsGameStart());
        EXPECT_TRUE(runUntilState(GameManager::StatePlaying, 200));
        return;
    }
    EXPECT_EQ(logCount("-- equiped animal ! --"), 1);
    ASSERT_EQ(game()->getGameState(), GameManager::StateGuide);
    EXPECT_FALSE(game()->getIsGameStart());
    EXPECT_TRUE(gameLayer()->isPaused());
    FirstActionLayer* guide = game()->getFirstActionLayer();
    ASSERT_NE(guide, nullptr);
    // A fixed arrow and one over each carried animal's slot.
    const auto carried =
        std::count_if(c.animals.begin(), c.animals.end(), [](int a) { return a != 0; }) + (c.support != 0);
    EXPECT_EQ(guide->getArrows().size(), static_cast<size_t>(1 + carried));
    driver().step(30);
    tapButton(guide->getLayout(), 0);
    EXPECT_TRUE(TutorialManager::getInstance()->getFirstAction(GameManager::kMagicGuide));
    ASSERT_TRUE(driver().runUntil([this] { return driver().findFirst<FirstActionLayer>() == nullptr; }, 120));
    EXPECT_EQ(game()->getGameState(), GameManager::StateWaiting);
    EXPECT_FALSE(hud()->isActive);
    // The next touch is the run's first again: the count-down, then play.
    tapChip(3, 1);
    EXPECT_TRUE(game()->getIsGameStart());
    EXPECT_EQ(game()->getGameState(), GameManager::StateWaiting);
    EXPECT_TRUE(runUntilState(GameManager::StatePlaying, 200));
}

INSTANTIATE_TEST_SUITE_P(Parties, RunMagicGuideTest,
                         ::testing::Values(GuideCase{{kTreeAnimal, kBindAnimal}, false, true},
                                           GuideCase{{0, kBindAnimal}, false, true},
                                           // Nothing to cast: straight to the count-down.
                                           GuideCase{{}, false, false},
                                           // The support friend's animal alone.
                                           GuideCase{{}, false, true, kTreeAnimal},
                                           // Seen before.
                                           GuideCase{{kTreeAnimal}, true, false}));

// What else pauses the run while a magic holds the play: the device going to the background, or a
// server error's alert. The magic's three seconds end only the pause the magic made.
struct OtherPause {
    const char* what;
    bool byBackground;
};

class MagicPauseTest : public RunGuardianTest, public ::testing::WithParamInterface<OtherPause> {};

TEST_P(MagicPauseTest, APauseThatBeganDuringAMagicOutlastsIt) {
    enter(manaFloor(), 3, 0, 20);
    startPlay();
    tapButton(bar(), 2);
    driver().step(2);
    ASSERT_TRUE(gameLayer()->isPaused()) << "the cast holds the play";
    if (GetParam().byBackground) {
        background();
    } else {
        fault("GetPlayerStatus:http=500,times=1");
        ServerApiCalls::getInstance()->serverApi_GetPlayerStatus();
        ASSERT_TRUE(waitIdle());
        driver().step(2);
        ASSERT_EQ(driver().findAllByType("DialogLayer").size(), 1u) << "the alert";
    }
    ASSERT_EQ(game()->getGameState(), GameManager::StatePaused);
    // Past the magic's three seconds.
    driver().step(static_cast<int>(GuardianManager::kMagicPauseSeconds * 60) + 30);
    EXPECT_EQ(game()->getGameState(), GameManager::StatePaused);
    EXPECT_TRUE(gameLayer()->isPaused()) << "the run stays paused behind the pause menu";
}

INSTANTIATE_TEST_SUITE_P(Pauses, MagicPauseTest,
                         ::testing::Values(OtherPause{"Background", true}, OtherPause{"ServerAlert", false}),
                         [](const ::testing::TestParamInfo<OtherPause>& info) {
                             return std::string(info.param.what);
                         });

}  // namespace
}  // namespace runtest
