// The guardian's figure in its window: the carried animals on the body's parts and the poses, which
// play on while the play itself is paused.
#include "GuardianFixture.h"

#include "engine/scene/LayerColor.h"

namespace guardiantest {
namespace {

// Builds the guardian through setUpRun and reads its sprites straight from the Guardian object:
// which part holds which animal, and which animation index each sprite shows. SetUp installs the
// tables first, because their init provides the guardian that setUpRun then fills. The tests
// trigger poses through the guardian or its manager and step frames past the animation's end to
// see where it settles. A part's index is its animal number times 16 plus a pose offset, with 0
// for idle.
class GuardianFigureTest : public GuardianTest {
protected:
    void SetUp() override {
        GuardianTest::SetUp();
        install({{"a.csv", magicCsv({}), 5, 1}});
        floor(topRow(), 3, 0);
    }
    static int part(int slot) { return guardian()->partSprites[static_cast<size_t>(slot)]->getAnimeIndex(); }
    static AnimeSprite* body() { return guardian()->bodySprite; }
};

// Animal 6 is the support, so it takes slot 3 even though slot 1 is empty. The attributes come
// from the table's a % 4, which gives 6 % 4 = 2 for the support, and avatarId 2 is the unit's
// avatarCategoryId.
TEST_F(GuardianFigureTest, AnimalsSitOnTheirSlotsPartsAndTheSupportTakesTheLast) {
    setUpRun({1, 0, 3}, 6);
    Guardian* g = guardian();
    EXPECT_EQ(g->partAnimalIds, (std::array<int32_t, 4>{1, 0, 3, 6}));
    EXPECT_EQ(g->partPresent, (std::array<bool, 4>{true, false, true, true}));
    EXPECT_EQ(g->partAttributes, (std::array<int32_t, 4>{1, 0, 3, 2}));
    EXPECT_EQ(g->avatarId, 2);
    EXPECT_EQ(g->partSprites[1], nullptr);
    // An empty slot between filled ones leaves the next animal on its own part.
    const char* parts[] = {"animal_head", "animal_neck", "animal_shoulder_back", "animal_shoulder_front"};
    // Slot 1 is left out because its sprite is null and part() would dereference it.
    for (int k : {0, 2, 3}) {
        EXPECT_EQ(g->partSprites[static_cast<size_t>(k)]->getParent(),
                  body()->getPlayer()->getPartSprite(parts[k]))
            << k;
        EXPECT_EQ(part(k), g->partAnimalIds[static_cast<size_t>(k)] * 16) << k;
    }
    EXPECT_EQ(body()->getAnimeIndex(), Guardian::PoseIdle);
    EXPECT_EQ(body()->getPosition(), engine::Vec2(375, 1334 - 600));
    EXPECT_EQ(g->groundSprite->getAnimeIndex(), 7);
    EXPECT_EQ(g->backgroundSprite->getAnimeIndex(), 3);
    for (AnimeSprite* effect : {g->chargeSprite, g->magicLeftSprite, g->magicRightSprite, g->auraSprite})
        EXPECT_FALSE(effect->isVisible());

    // The gradient, the background and the body are the window's; the guardian node holds none of them.
    ASSERT_EQ(window->getChildrenCount(), 3u);
    auto* gradient = dynamic_cast<engine::LayerGradient*>(window->getChildren()[0]);
    ASSERT_NE(gradient, nullptr);
    EXPECT_EQ(gradient->getStartColor(), engine::Color3B(113, 97, 71));
    EXPECT_EQ(gradient->getEndColor(), engine::Color3B(198, 178, 108));
    EXPECT_EQ(gradient->getContentSize(), engine::Size(750, 1434));
    EXPECT_EQ(window->getChildren()[1], g->backgroundSprite);
    EXPECT_EQ(window->getChildren()[2], body());
    EXPECT_EQ(g->getChildrenCount(), 0u);
}

TEST_F(GuardianFigureTest, ANewRunBuildsANewFigureAndGivesTheOldOneBack) {
    setUpRun({1, 2, 3});
    AnimeSprite* oldBody = body();
    // Counted while the first figure still exists. Nine sprites go and seven come; the final + 1
    // is the new run's background, which joins the old one, so the total ends one lower.
    const int registered = AnimeManager::getInstance()->getSpriteCount();
    setUpRun({4});
    EXPECT_NE(body(), oldBody);
    EXPECT_EQ(guardian()->partPresent, (std::array<bool, 4>{true, false, false, false}));
    // Body, three parts and five effects out; body, one part and five effects in (backgrounds stay).
    EXPECT_EQ(AnimeManager::getInstance()->getSpriteCount(), registered - 9 + 7 + 1);
}

// The pause reaches the map layer and its direct children, while the body hangs in the window on
// the UI layer, so the cast pose must still run to its end.
TEST_F(GuardianFigureTest, TheCastPosePlaysOnWhileThePlayIsPaused) {
    setUpRun({1, 2, 3}, 5);
    pausing->setPause(true);
    guardian()->animeMagic(2, 0);
    EXPECT_EQ(body()->getAnimeIndex(), Guardian::PoseCast);
    // Offset 1 marks the caster and offset 2 a helper: animal 1 gives 17, animal 2 gives 34. The
    // support helps as well, with 5 * 16 + 2 = 82.
    const int cast[] = {1 * 16 + 1, 2 * 16 + 2, 3 * 16 + 2, 5 * 16 + 2};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(part(k), cast[k]) << "slot 0 casts, the others help: " << k;
    for (AnimeSprite* side : {guardian()->magicLeftSprite, guardian()->magicRightSprite}) {
        EXPECT_EQ(side->getAnimeIndex(), 2 + 2);
        EXPECT_TRUE(side->isVisible());
    }
    EXPECT_EQ(guardian()->auraSprite->getAnimeIndex(), 2 + 10);
    EXPECT_TRUE(guardian()->auraSprite->isVisible());

    frame(40);  // the cast animation is 30 frames long
    EXPECT_EQ(body()->getAnimeIndex(), Guardian::PoseIdle);
    const int idle[] = {1 * 16, 2 * 16, 3 * 16, 5 * 16};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(part(k), idle[k]) << k;
    for (AnimeSprite* effect :
         {guardian()->magicLeftSprite, guardian()->magicRightSprite, guardian()->auraSprite}) {
        EXPECT_FALSE(effect->isVisible());
        EXPECT_EQ(effect->getAnimeIndex(), 0);
    }
    pausing->setPause(false);
}

TEST_F(GuardianFigureTest, PosesAndWhereTheyEnd) {
    setUpRun({1, 2});
    struct Case {
        const char* name;
        std::function<void()> act;
        int during;
        int after;
        // Part indexes of the two filled slots after 40 frames. Surprise falls back to idle, 1 *
        // 16 and 2 * 16, while joy and sad hold offset 3, giving 19 and 35.
        std::vector<int> partsAfter;
    };
    const Case cases[] = {
        {"surprise",
         [] { guardian()->actionSurprise(); },
         Guardian::PoseSurprise,
         Guardian::PoseIdle,
         {16, 32}},
        {"joy", [] { guardian()->actionJoy(); }, Guardian::PoseJoy, Guardian::PoseJoy, {19, 35}},
        {"sad", [] { guardian()->actionSad(); }, Guardian::PoseSad, Guardian::PoseSad, {19, 35}},
    };
    // All cases share one guardian, so sad has to replace a joy pose that is still being held.
    for (const Case& c : cases) {
        c.act();
        EXPECT_EQ(body()->getAnimeIndex(), c.during) << c.name;
        frame(40);
        EXPECT_EQ(body()->getAnimeIndex(), c.after) << c.name;
        EXPECT_EQ(part(0), c.partsAfter[0]) << c.name;
        EXPECT_EQ(part(1), c.partsAfter[1]) << c.name;
    }
}

TEST_F(GuardianFigureTest, EveryManaGainPlaysTheChargeAgain) {
    setUpRun({1}, 0, 50);
    // setUpRun fills mana to its limit of 50, so it is emptied here to leave room for both gains.
    guardian()->mana = 0;
    AnimeSprite* charge = guardian()->chargeSprite;
    // The second pass proves that the charge restarts after hiding itself, not just that it plays
    // once.
    for (int gain = 1; gain <= 2; ++gain) {
        manager()->setAddMana(5);
        EXPECT_EQ(guardian()->mana, 5 * gain);
        EXPECT_TRUE(charge->isVisible()) << gain;
        EXPECT_EQ(charge->getAnimeIndex(), 1) << gain;
        frame(40);
        EXPECT_FALSE(charge->isVisible()) << gain;
    }
    guardian()->mana = 50;
    manager()->setAddMana(5);
    EXPECT_EQ(guardian()->mana, 50);
    EXPECT_TRUE(charge->isVisible()) << "a gain beyond the limit still charges";
}

TEST_F(GuardianFigureTest, TheIdleBodyBreathesAndSpeaks) {
    setUpRun({1});
    // Drops the sounds made during set-up, so that only those of the 70 idle frames are searched.
    engine::AudioEngine::getInstance()->clearJournal();
    frame(70);
    const std::vector<int> sounds = FloorPackage::sounds();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), 76), sounds.end());
    // Any one of the three ids is enough, since the test does not fix which is played.
    EXPECT_TRUE(std::any_of(sounds.begin(), sounds.end(), [](int id) { return id >= 71 && id <= 73; }));
    EXPECT_FALSE(body()->hasTriggerCallBack(0));
    manager()->setTriggerCallback([](AnimeSprite*) {});
    EXPECT_TRUE(body()->hasTriggerCallBack(0));
}

}  // namespace
}  // namespace guardiantest
