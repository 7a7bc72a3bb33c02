// The guide overlay on a probe screen: its pointing arrows in each form, refills in place, the order of
// its end (arrows given back, close callback once, then gone) and the one-tap guide every screen shows.
#include "startup/FirstActionLayer.h"

#include "startup/TutorialManager.h"
#include "ui/support/UiTestSupport.h"

namespace {

using engine::Vec2;
using uitest::Strings;

// Shows guide overlays on a launched probe screen, with a guide table made up by the fixture. The
// tests fill a layer directly or let showGuide build it from that table. They then compare its
// arrows, text lines and place in the scene tree with the animation manager's list, which must
// hold an arrow just as long as its guide uses it.
class FirstActionLayerTest : public uitest::UiServerTest {
protected:
    void SetUp() override {
        UiServerTest::SetUp();
        engine::VariantList guides;
        for (int id = 0; id < TutorialManager::kFirstActionCount; ++id) {
            // Each row's first text carries its index, so a test can tell from the screen which
            // row was read: guide 25 shows "guide25".
            guides.emplace_back(engine::VariantMap{{"navi_position", 0},
                                                   {"navi_anime", 1},
                                                   {"back_ground", 1},
                                                   {"text1", "guide" + std::to_string(id)},
                                                   {"text2", "two"},
                                                   {"text3", "three"},
                                                   {"text4", "four"}});
        }
        // The table has to be in place before the tutorial manager is initialised, and both before
        // the screen launches.
        MasterDataManager::getInstance()->setMasterData(TutorialManager::kFirstActionTable, guides);
        TutorialManager::getInstance()->init();
        launch();
    }
    // The screen ends first, while its tables still stand. Resetting both managers then keeps the
    // made-up rows from later tests in the same run.
    void TearDown() override {
        UiServerTest::TearDown();
        MasterDataManager::getInstance()->init();
        TutorialManager::getInstance()->init();
    }

    // A guide on the current screen's UI layer, faded in and held open.
    FirstActionLayer* openGuide() {
        auto* layer = engine::createAutoreleased<FirstActionLayer>();
        // An EXPECT, because gtest's ASSERT macros can only be used in functions that return void.
        EXPECT_NE(layer, nullptr);
        current()->addChildUi(layer, FirstActionLayer::kGuideZ);
        layer->setIsActive(true);
        driver().step(40);
        return layer;
    }
    // Keeps the order in which the layer lists its arrows, so comparing the result checks order as
    // well as position.
    static std::vector<Vec2> arrowPlaces(const FirstActionLayer* layer) {
        std::vector<Vec2> places;
        for (const AnimeSprite* arrow : layer->getArrows()) places.push_back(arrow->getPosition());
        return places;
    }
    // Compares addresses only and never reads through the pointer, so it may be asked about an
    // arrow that has already been destroyed.
    static bool registered(const AnimeSprite* sprite) {
        const auto& list = AnimeManager::getInstance()->getSpriteList();
        return std::find(list.begin(), list.end(), sprite) != list.end();
    }
    static std::string line(const FirstActionLayer* layer, int i) {
        return engine::testing::Driver::textOf(layer->getLayout()->getWidget(PartText, i));
    }
};

TEST_F(FirstActionLayerTest, EachFormAddsItsArrowsAroundTheVisibleCentre) {
    const Strings texts = {"a", "b"};
    struct Case {
        const char* name;
        std::function<void(FirstActionLayer*)> fill;
        std::vector<Vec2> arrows;
    };
    // Half of 750 by 1334. For slots 1 and 3 the arrows are then expected at (185, 1307), (575,
    // 1117) and (60, 1167).
    const float cx = 375.0f, cy = 667.0f;
    const Case cases[] = {
        {"slots 1 and 3",
         [&](FirstActionLayer* l) {
             // The first expected arrow belongs to the form itself. Flag 1 adds the one at +200,
             // +450 and flag 3 the one at -315, +500.
             l->initParam(6, {false, true, false, true}, 1, 0, 0, texts);
         },
         {{cx - 190, cy + 640}, {cx + 200, cy + 450}, {cx - 315, cy + 500}}},
        {"no slot",
         [&](FirstActionLayer* l) {
             l->initParam(6, {false, false, false, false}, 1, 0, 0, texts);
         },
         {{cx - 190, cy + 640}}},
        {"every slot and more flags than places",
         [&](FirstActionLayer* l) {
             // There are four slot places, so the fifth flag adds nothing: one fixed arrow and
             // four for the slots make five.
             l->initParam(6, {true, true, true, true, true}, 1, 0, 0, texts);
         },
         {{cx - 190, cy + 640},
          {cx - 205, cy + 450},
          {cx + 200, cy + 450},
          {cx + 310, cy + 500},
          {cx - 315, cy + 500}}},
        {"guide 25", [&](FirstActionLayer* l) { l->initParam(25, 1, 0, 0, texts); }, {{cx + 90, cy + 580}}},
        {"guide 24", [&](FirstActionLayer* l) { l->initParam(24, 1, 0, 0, texts); }, {}},
        {"plain", [&](FirstActionLayer* l) { l->initParam(1, 0, 0, texts); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* layer = engine::createAutoreleased<FirstActionLayer>();
        // The layer is given no parent here, so this reference is what holds it until the round
        // ends.
        engine::RefPtr<FirstActionLayer> keep(layer);
        c.fill(layer);
        EXPECT_EQ(arrowPlaces(layer), c.arrows);
        for (const AnimeSprite* arrow : layer->getArrows()) {
            EXPECT_EQ(arrow->getParent(), layer);
            EXPECT_EQ(arrow->getAnimeIndex(), FirstActionLayer::kArrowAnime);
            EXPECT_EQ(arrow->getNoPause(), 1) << "the arrows keep moving through a pause";
            EXPECT_TRUE(registered(arrow));
        }
        EXPECT_EQ(line(layer, 0), "a");
        EXPECT_EQ(line(layer, 1), "b");
    }
}

TEST_F(FirstActionLayerTest, ARefillChangesOnlyWhatItNames) {
    FirstActionLayer* layer = openGuide();
    layer->initParam(3, 2, 1, {"one", "two", "three", "four"});
    // No text is shared with the first fill, so a line that was wrongly kept or wrongly cleared
    // shows up.
    layer->initParam(4, 1, 2, {"five", "six"});
    EXPECT_EQ(line(layer, 0), "five");
    EXPECT_EQ(line(layer, 1), "six");
    EXPECT_EQ(line(layer, 2), "three") << "a shorter list leaves the later lines";
    EXPECT_EQ(line(layer, 3), "four");
    EXPECT_EQ(uitest::UiTest::animeOf(layer->getLayout(), FirstActionLayer::kNaviRow), 4);
    EXPECT_EQ(uitest::UiTest::animeOf(layer->getLayout(), FirstActionLayer::kPositionRow), 1);
    // The count is 2 for two fills, so opening the layer without filling it plays no guide sound.
    EXPECT_EQ(playCount(FirstActionLayer::kGuideSound), 2) << "each fill plays the guide sound";
}

TEST_F(FirstActionLayerTest, TheEndGivesTheArrowsBackRunsTheCloseCallbackOnceAndThenLeaves) {
    FirstActionLayer* layer = openGuide();
    // Keeps the layer alive after it leaves the screen, since its parent is still read then.
    engine::RefPtr<FirstActionLayer> keep(layer);
    // One flag set gives two arrows: the fixed one and that of slot 0.
    layer->initParam(6, {true, false, false, false}, 1, 0, 0, {"x"});
    // A copy, so the addresses can still be looked up once the layer has given its arrows back.
    const std::vector<AnimeSprite*> arrows = layer->getArrows();
    ASSERT_EQ(arrows.size(), 2u);
    int closes = 0;
    bool arrowsGiven = false, stillOnScreen = false;
    layer->setCloseCallback([&](engine::Ref* sender) {
        ++closes;
        EXPECT_EQ(sender, layer);
        // Both states are recorded inside the callback, because afterwards the guide is gone and
        // the order could no longer be seen.
        arrowsGiven = !registered(arrows[0]) && !registered(arrows[1]);
        stillOnScreen = layer->getParent() != nullptr;
    });
    layer->setTouchCallback(nullptr, nullptr, [layer](engine::Ref*) { layer->closeLayer(); });
    driver().step(60);
    EXPECT_NE(layer->getParent(), nullptr) << "the frame holds until it is closed";
    tapButton(layer->getLayout());
    layer->closeLayer();  // again while closing
    ASSERT_TRUE(waitUntil([layer] { return layer->getParent() == nullptr; }));
    // Gives a second close callback time to arrive before the count is checked.
    driver().step(30);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(arrowsGiven) << "the arrows leave the animation manager before the callback";
    EXPECT_TRUE(stillOnScreen) << "the callback runs before the guide leaves";
}

TEST_F(FirstActionLayerTest, AScreensGuideEndsAtTheFirstTapAndTellsTheServerOnce) {
    // Dismissing the guide sends a command to the server, so the player's account is created
    // first.
    createAccount();
    int dismissed = 0;
    FirstActionLayer* layer = FirstActionLayer::showGuide(current(), 25, [&dismissed] { ++dismissed; });
    ASSERT_NE(layer, nullptr);
    engine::RefPtr<FirstActionLayer> keep(layer);
    EXPECT_EQ(layer->getParent(), current()->getUiLayer());
    EXPECT_EQ(layer->getLocalZOrder(), FirstActionLayer::kGuideZ);
    EXPECT_EQ(layer->getGlobalZOrder(), FirstActionLayer::kGuideGlobalZ);
    EXPECT_EQ(layer->getArrows().size(), 1u) << "guide 25 points";
    driver().step(40);
    EXPECT_EQ(line(layer, 0), "guide25");
    tapButton(layer->getLayout());
    // Two frames let the first tap take effect but are too few for the frame to close, so the next
    // tap falls within the closing.
    driver().step(2);
    // A second tap before the frame has closed.
    ASSERT_NE(layer->getParent(), nullptr);
    tapButton(layer->getLayout());
    ASSERT_TRUE(waitUntil([layer] { return layer->getParent() == nullptr; }));
    EXPECT_EQ(dismissed, 1);
    EXPECT_TRUE(TutorialManager::getInstance()->getFirstAction(25));
    // Lets the command finish before the list is compared. The comparison is exact, so a repeat
    // caused by the second tap would fail it.
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(commands(), (Strings{"SetWordTutorial"}));
}

// A finger quick enough to tap the guide while its frame is still opening, before it holds on its open
// pose: the guide still closes and goes, and a screen behind it is not left covered.
TEST_F(FirstActionLayerTest, AGuideTappedWhileItsFrameOpensStillClosesAndGoes) {
    createAccount();
    // All of these fall well inside the 40 frames that the other tests allow for opening; several
    // values are tried so the tap meets different moments of it.
    for (const int frames : {1, 3, 5, 7, 9}) {
        SCOPED_TRACE(frames);
        int dismissed = 0;
        FirstActionLayer* layer = FirstActionLayer::showGuide(current(), 12, [&dismissed] { ++dismissed; });
        ASSERT_NE(layer, nullptr);
        engine::RefPtr<FirstActionLayer> keep(layer);
        driver().step(frames);
        tapButton(layer->getLayout());
        // Bounded at 300 frames, so a guide that never leaves fails its round and the loop goes
        // on.
        EXPECT_TRUE(driver().runUntil([layer] { return layer->getParent() == nullptr; }, 300))
            << "the guide stays up after its tap";
        EXPECT_EQ(dismissed, 1);
        // The tap marked guide 12 as seen; clearing the mark starts the next round from the same
        // state.
        TutorialManager::getInstance()->setIsFirstAction(12, false);
    }
}

TEST_F(FirstActionLayerTest, AGuideTornDownWithItsScreenGivesItsArrowsBack) {
    AnimeSprite* arrow = nullptr;
    {
        auto* layer = engine::createAutoreleased<FirstActionLayer>();
        engine::RefPtr<FirstActionLayer> keep(layer);
        layer->addArrow(10, 20);
        // A plain pointer that does not keep the arrow alive. After the block it serves only as an
        // address to look up.
        arrow = layer->getArrows().front();
        EXPECT_TRUE(registered(arrow));
    }
    // Leaving the block drops the test's own reference, but the autorelease pool may still hold
    // the layer; a frame lets it go, and its arrow must leave the list with it.
    driver().step();
    EXPECT_FALSE(registered(arrow));
}

}  // namespace
