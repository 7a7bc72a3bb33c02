// Casting a magic on a seeded floor: the mana it spends, the order and effect of its steps, the three
// seconds of pause beside it, and the presses it refuses.
#include "GuardianFixture.h"

#include "anime/AnimeEffect.h"
#include "anime/EffectManager.h"

namespace guardiantest {
namespace {

// Every kind once, two sounds around the others, a wait of 2.5 s and a kind that makes no step.
const std::string kSteps = magicCsv({
    "3,0,0,0,0,0,0,0",    // open the window
    "6,40,0,0,0,0,0,0",   // first sound
    "0,0,0,0,0,0,2.5,0",  // wait 2.5 s
    "2,0,0,0,0,0,0,0",    // cast pose
    "4,3,2,1,0,0,0,0",    // effect of magic 3, shown, one tile right
    "4,3,1,0,0,0,0,0",    // effect row that shows nothing
    "5,6,2,0,0,0,0,0",    // tree destruction, damage 2
    "7,0,1,0,0,0,3,0",    // power up by 3
    "9,0,0,0,0,0,0,0",    // no step
    "6,41,0,0,0,0,0,0",   // second sound
    "3,1,0,0,0,0,0,0",    // close the window
});

class MagicCastTest : public GuardianTest {
protected:
    void SetUp() override {
        GuardianTest::SetUp();
        install({{"steps.csv", kSteps, 25, 2},
                 {"empty.csv", magicCsv({}), 5, 1},
                 {"bind.csv", magicCsv({"7,1,0,0,0,0,0,0"}), 5, 3},
                 {"missing.csv", "", 5, 0}});
        // Road on row 0, eight rows of blocks below; the avatar on (3, 0).
        floor(topRow(filled(1, kRoad), 8), 3, 0);
        setUpRun({animalOf(0), animalOf(1)});
    }
    // Frames of 1/60 s until `condition` holds; the frames it took.
    int framesUntil(const std::function<bool()>& condition, int limit = 600) {
        return frameUntil(condition, limit);
    }
    // The sounds played since the journal was cleared, without the guardian's idle voice and breath.
    static std::vector<int> magicSounds() {
        std::vector<int> ids;
        for (int id : FloorPackage::sounds())
            if (id != 71 && id != 72 && id != 73 && id != 76) ids.push_back(id);
        return ids;
    }
    static int playingEffects() {
        int n = 0;
        for (int k = 0; k < EffectManager::kPoolSize; ++k) {
            const AnimeEffect* effect = EffectManager::getInstance()->getGameEffect(k);
            n += effect && effect->isPlaying();
        }
        return n;
    }
};

TEST_F(MagicCastTest, TheStepsRunInFileOrderWithTheirEffectsOnTheFloor) {
    engine::AudioEngine::getInstance()->clearJournal();
    const engine::Vec2 tile = maker->getTargetMapChipPoint(3);
    cast(animalOf(0), 2);
    EXPECT_EQ(guardian()->mana, 100 - 10) << "the animal's cost, not the magic's 25";
    EXPECT_TRUE(manager()->isCasting);
    EXPECT_TRUE(manager()->getIsMagicActive(0));

    frame(2);
    EXPECT_EQ(window->states, (std::vector<int>{GuardianWindow::ClipOpening}));
    EXPECT_EQ(magicSounds(), (std::vector<int>{40}));
    EXPECT_EQ(pausing->calls, (std::vector<bool>{true}));
    EXPECT_EQ(starts, 1);

    // The wait holds the rest for 2.5 s, not 2.
    frame(139);
    EXPECT_EQ(guardian()->bodySprite->getAnimeIndex(), Guardian::PoseIdle);
    EXPECT_EQ(log.count("-- treeDestroyBlock --"), 0);
    const int more = framesUntil([] { return !GuardianManager::getInstance()->isCasting; });
    EXPECT_GE(more, 9);
    EXPECT_LE(more, 12);

    EXPECT_EQ(guardian()->bodySprite->getAnimeIndex(), Guardian::PoseCast);
    EXPECT_EQ(window->states, (std::vector<int>{GuardianWindow::ClipOpening, GuardianWindow::ClipClosing}));
    EXPECT_EQ(magicSounds(), (std::vector<int>{40, 41}));
    ASSERT_EQ(playingEffects(), 1) << "only the row whose second value is above 1 shows";
    for (int k = 0; k < EffectManager::kPoolSize; ++k) {
        const AnimeEffect* effect = EffectManager::getInstance()->getGameEffect(k);
        if (!effect || !effect->isPlaying()) continue;
        EXPECT_EQ(effect->getAnimeIndex(), 3 * 3 + 2 + 1) << "magic 3 at the cast's level 2";
        EXPECT_EQ(effect->getPosition(), tile + engine::Vec2(106, 0));
    }
    // The tree goes five cells down at destroy level 1, whatever the cast's level.
    EXPECT_EQ(log.count("-- treeDestroyBlock --"), 1);
    for (int cell : {10, 17, 24, 31, 38})
        EXPECT_EQ(log.count("destroyBlock:" + std::to_string(cell)), 1) << cell;
    EXPECT_EQ(log.count("destroyBlock:45"), 0) << "level 2 would reach ten cells";
    EXPECT_TRUE(avatar()->isPoweredUp);
    EXPECT_EQ(avatar()->power, 3);
    EXPECT_FALSE(manager()->getIsMagicActive(0));
    EXPECT_EQ(manager()->animeStep, 1);
    EXPECT_EQ(manager()->effectStep, 2);
    EXPECT_EQ(manager()->soundStep, 2);
    EXPECT_EQ(manager()->windowStep, 2);
    EXPECT_EQ(manager()->destroyStep, 1);
    EXPECT_EQ(manager()->buffStep, 1);
    EXPECT_EQ(pausing->calls, (std::vector<bool>{true})) << "the pause lasts its three seconds";
    frame(180 - 141 - more + 1);
    EXPECT_EQ(pausing->calls, (std::vector<bool>{true, false}));
    EXPECT_EQ(ends, 1);
}

TEST_F(MagicCastTest, TheBuffLastsTheMagicLevelsSecondsOfTheCastsLevel) {
    // Magic 0 reads column 0 of magic_level: (level + 1) * 2 seconds. The avatar's buff timer stands
    // still while the play is paused and runs from the pause's end.
    for (int level : {0, 1, 2}) {
        manager()->initPiku(window, uiLayer, pausing.get(), 0, 0);
        guardian()->mana = 100;
        pausing->calls.clear();
        cast(animalOf(0), level);
        frameUntil([this] { return pausing->calls.size() == 2; });
        ASSERT_TRUE(avatar()->isPoweredUp) << level;
        const int lasted =
            frameUntil([] { return !CharacterManager::getInstance()->avatar->isPoweredUp; }, 800);
        EXPECT_NEAR(lasted, (level + 1) * 2 * 60, 2) << level;
    }
}

TEST_F(MagicCastTest, ManaDecidesWhetherTheCastHappens) {
    struct Case {
        int mana;
        int animal;
        bool casts;
        int manaAfter;
    };
    const Case cases[] = {
        {10, animalOf(0), true, 0},    // exactly the cost
        {9, animalOf(0), false, 9},    // one short
        {100, animalOf(1), true, 80},  // animal 2 costs 20
        {0, 0, true, 0},               // the empty kind costs nothing and casts magic 0
    };
    for (const Case& c : cases) {
        manager()->initPiku(window, uiLayer, pausing.get(), 0, 0);
        guardian()->mana = c.mana;
        starts = ends = 0;
        pausing->calls.clear();
        cast(c.animal);
        EXPECT_EQ(manager()->isCasting, c.casts) << c.mana;
        EXPECT_EQ(guardian()->mana, c.manaAfter) << c.mana;
        frame(2);
        EXPECT_EQ(starts, c.casts ? 1 : 0) << c.mana;
        EXPECT_EQ(pausing->calls.size(), c.casts ? 1u : 0u) << c.mana;
    }
}

TEST_F(MagicCastTest, PressesDuringACastAreIgnoredUntilItsLastStep) {
    cast(animalOf(0));
    frame(10);
    int lateStarts = 0;
    manager()->triggerOnMagic(
        animalOf(1), 0, [&lateStarts] { ++lateStarts; }, nullptr);
    EXPECT_EQ(guardian()->mana, 90) << "the second press spent nothing";
    frameUntil([] { return !GuardianManager::getInstance()->isCasting; });
    frame(200);
    EXPECT_EQ(lateStarts, 0) << "its callbacks were not even stored";
    EXPECT_EQ(ends, 1);

    cast(animalOf(1));
    EXPECT_TRUE(manager()->isCasting);
    EXPECT_EQ(guardian()->mana, 70);
}

TEST_F(MagicCastTest, AMagicWithoutRowsSpendsAndPausesOnly) {
    for (int animal : {animalOf(1), animalOf(3)}) {  // a file with only its header, and no file at all
        manager()->initPiku(window, uiLayer, pausing.get(), 0, 0);
        guardian()->mana = 100;
        pausing->calls.clear();
        window->states.clear();
        starts = ends = 0;
        cast(animal);
        EXPECT_EQ(guardian()->mana, 100 - 10 * animal) << animal;
        frame();
        EXPECT_FALSE(manager()->isCasting) << animal << ": only the final step";
        EXPECT_TRUE(window->states.empty()) << animal;
        frame(178);
        EXPECT_EQ(pausing->calls, (std::vector<bool>{true})) << animal;
        frame(2);
        EXPECT_EQ(pausing->calls, (std::vector<bool>{true, false})) << animal;
        EXPECT_EQ(starts, 1) << animal;
        EXPECT_EQ(ends, 1) << animal;
    }
}

// A cast that starts inside an earlier cast's three seconds keeps the play paused for its own three.
TEST_F(MagicCastTest, OverlappingPausesHoldUntilTheLastEnds) {
    cast(animalOf(1));  // no rows: casting again is possible at once
    frame(60);
    ASSERT_FALSE(manager()->isCasting);
    cast(animalOf(1));
    frame(125);  // 3.1 s after the first cast
    EXPECT_EQ(pausing->calls, (std::vector<bool>{true})) << "the first cast's end does not resume";
    EXPECT_EQ(ends, 0);
    frame(60);  // 4.1 s
    EXPECT_EQ(pausing->calls, (std::vector<bool>{true, false}));
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(manager()->pauseHolds, 0);
}

TEST_F(MagicCastTest, ARunAlwaysStartsAbleToCast) {
    cast(animalOf(0));
    frame(30);
    ASSERT_TRUE(manager()->isCasting);
    // The run ends mid-cast; the next run's set-up leaves nothing casting, paused or pending.
    manager()->initPiku(window, uiLayer, pausing.get(), 0, 0);
    guardian()->mana = 100;
    EXPECT_FALSE(manager()->isCasting);
    EXPECT_EQ(manager()->pauseHolds, 0);
    pausing->calls.clear();
    frame(400);
    EXPECT_TRUE(pausing->calls.empty()) << "the old run's sequence does not go on";
    for (const auto& magic : manager()->magics) EXPECT_EQ(magic->destroyLevel, 1);
    cast(animalOf(1));
    EXPECT_TRUE(pausing->calls.empty() && guardian()->mana == 80);
}

TEST_F(MagicCastTest, TheGuardianNodeRunsOnTheUiLayerWhileTheMapIsPaused) {
    EXPECT_EQ(guardian()->getParent(), uiLayer);
    cast(animalOf(0));
    frame(2);
    ASSERT_EQ(pausing->calls, (std::vector<bool>{true}));
    // The sequence goes on under the pause: its last step comes after the 2.5 s wait.
    EXPECT_GT(frameUntil([] { return !GuardianManager::getInstance()->isCasting; }), 140);
}

}  // namespace
}  // namespace guardiantest
