// The encyclopedia's entry and grids through the driver against the loopback server: the entry's command
// and its two buttons, the held-button rule and guide 9; the grids' counters, collected and unseen
// entries, rows of five, the favourite mark that follows the record, and the taps that open a page.
#include "Util/CustomScrollNode.h"
#include "engine/scene/MenuItem.h"
#include "menus/LibraryListScene.h"
#include "menus/LibraryScene.h"
#include "menus/support/LibraryTestSupport.h"
#include "startup/FirstActionLayer.h"

namespace librarytest {
namespace {

// Walks from the encyclopedia's entry page to its grids and on to the page a tap opens. The entry
// fetches animals and plants from the loopback server, and its buttons store the chosen kind in
// the player parameters, where the grid reads it. A tap on a collected cell stores the id next to
// it for the page. Many tests open a grid directly, with the record filled locally, and so bypass
// the entry's command. The helpers read a grid's cells, its favourite marks and its empty places.
class LibrarySceneTest : public LibraryServerTest {
protected:
    static constexpr int kBelowId = 10;
    static constexpr int kPageId = 28;

    void SetUp() override {
        LibraryServerTest::SetUp();
        putLayer<LibraryScene>(LibraryScene::kSceneId);
        putLayer<LibraryListScene>(LibraryListScene::kSceneId);
        showWorld(3, false, kBelowId);
    }
    // The kind must be in the player parameters before the scene change, 0 for animals and 1 for
    // plants. Going straight to the grid keeps the command list empty, because the entry page
    // would send a request.
    LibraryListScene* openGrid(int type) {
        player()->playerParam.libraryMode = type;
        changeScene(LibraryListScene::kSceneId, SceneManager::GO_TO);
        auto* grid = currentAs<LibraryListScene>();
        driver().step(30);
        return grid;
    }
    // The pictures come out in cell order, so a test compares both the content and the place of
    // each entry.
    static std::vector<std::string> pictures(const LibraryListScene* grid) {
        std::vector<std::string> out;
        for (const auto& cell : grid->getCells()) out.push_back(pictureOf(cell.get(), 0));
        return out;
    }
    // Returns the tags of the cells whose favourite image is visible. A tag is the entry's id, so
    // the result can be compared with the record directly, and a list catches a second mark left
    // behind.
    static std::vector<int> marked(const LibraryListScene* grid) {
        std::vector<int> out;
        for (const auto& cell : grid->getCells())
            if (shown(cell.get(), PartImage, LibraryListScene::kFavoriteImage)) out.push_back(cell->getTag());
        return out;
    }
    // The menu item that takes a cell's tap.
    static engine::Node* target(const LibraryListScene* grid, int id) {
        // Ids start at 1 and cells at 0, so id 6 is found at index 5. An id outside the grid makes
        // at() throw instead of tapping a wrong node.
        return grid->getCells().at(static_cast<size_t>(id - 1))->getParent();
    }
    // Places of the grid: (all, without a cell).
    static std::pair<int, int> places(const LibraryListScene* grid) {
        int all = 0;
        int empty = 0;
        // A place is recognised as a menu item of exactly the cell width, and one without children
        // is an empty place at the end of a row. The walk does not go below a place, so nothing
        // inside a cell is counted.
        const auto walk = [&](auto&& self, engine::Node* node) -> void {
            if (auto* item = dynamic_cast<engine::MenuItem*>(node);
                item && item->getContentSize().width == LibraryListScene::kCellWidth) {
                ++all;
                empty += item->getChildren().empty() ? 1 : 0;
                return;
            }
            for (engine::Node* child : node->getChildren()) self(self, child);
        };
        // Needs a grid that has a scroll. An empty table has none, so callers must not ask for its
        // places.
        walk(walk, grid->getListScroll());
        return {all, empty};
    }
};

TEST_F(LibrarySceneTest, TheEntryAsksForAnimalsAndPlantsOnceAndAppliesTheReplyBehindItsCover) {
    // Only the server knows these animals at this point. If animals 2 and 5 are present
    // afterwards, they can only have come from the reply.
    serverAnimals({{2, 3}, {5, 1}});
    fault("GetUserAnimalPlant:delay=400,times=1");  // the cover stays while the reply is on its way
    changeScene(LibraryScene::kSceneId, SceneManager::GO_TO);
    auto* entry = currentAs<LibraryScene>();
    ASSERT_NE(entry, nullptr);
    // The cover has to be checked before settle(), which lets the delayed reply arrive and the
    // cover disappear.
    EXPECT_TRUE(shown(entry->getLoadingPlainUi()));
    settle();
    EXPECT_EQ(commands(), Strings{"GetUserAnimalPlant"});
    EXPECT_FALSE(shown(entry->getLoadingPlainUi()));
    EXPECT_TRUE(player()->getAnimalExtant(2));
    EXPECT_TRUE(player()->getAnimalExtant(5));
    EXPECT_FALSE(player()->getAnimalExtant(1));
    ASSERT_EQ(entry->getButtons().size(), 2u);
    EXPECT_EQ(textOf(entry->getButtons()[0], PartText, 0), "どうぶつ");
    EXPECT_EQ(textOf(entry->getButtons()[1], PartText, 0), "しょくぶつ");
}

TEST_F(LibrarySceneTest, EachEntryButtonOpensTheGridOfItsKind) {
    struct Case {
        int button;
        int type;
        size_t cells;
    };
    // The cell counts are the sizes of the test tables, three plants and six animals. They do not
    // depend on holdings, since nothing is held here.
    const Case cases[] = {{1, 1, 3}, {0, 0, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // 7 is the kind of neither button, so the value read after the tap must have been written
        // by that tap and not left over from the previous case.
        player()->playerParam.libraryMode = 7;
        changeScene(LibraryScene::kSceneId, SceneManager::GO_TO);
        auto* entry = currentAs<LibraryScene>();
        ASSERT_NE(entry, nullptr);
        settle();
        clearSounds();
        tapButton(entry->getButtons()[static_cast<size_t>(c.button)]);
        driver().step(2);
        EXPECT_EQ(currentId(), LibraryListScene::kSceneId);
        EXPECT_EQ(player()->playerParam.libraryMode, c.type);
        EXPECT_EQ(playCount(LibraryScene::kButtonSound), 1);
        auto* grid = currentAs<LibraryListScene>();
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->getListType(), c.type);
        EXPECT_EQ(grid->getCells().size(), c.cells);
        changeScene(kBelowId, SceneManager::GO_TO);
    }
}

TEST_F(LibrarySceneTest, ACancelledPressOpensNothingAndASecondFingerIsIgnoredWhileOneIsHeld) {
    changeScene(LibraryScene::kSceneId, SceneManager::GO_TO);
    auto* entry = currentAs<LibraryScene>();
    ASSERT_NE(entry, nullptr);
    settle();
    BaseUI* animals = entry->getButtons()[0];
    BaseUI* plants = entry->getButtons()[1];
    // The finger goes down on the button and leaves it before the release, which ends the press as
    // a cancel.
    slideOff(button(animals));
    driver().step(2);
    EXPECT_EQ(currentId(), LibraryScene::kSceneId) << "a cancel opens nothing";
    EXPECT_EQ(animeOf(animals, 0), 2);

    // Finger 0 holds the animal button while finger 1 presses and releases the plant button. The
    // second finger must neither open the plants nor break the first press, so releasing finger 0
    // still opens the grid with kind 0.
    ASSERT_TRUE(driver().pressNode(button(animals), 0));
    ASSERT_TRUE(driver().pressNode(button(plants), 1));
    driver().release(engine::testing::Driver::centreOf(button(plants)), 1);
    driver().step(2);
    EXPECT_EQ(currentId(), LibraryScene::kSceneId) << "the second finger's button is not the held one";
    driver().release(engine::testing::Driver::centreOf(button(animals)), 0);
    driver().step(2);
    EXPECT_EQ(currentId(), LibraryListScene::kSceneId);
    EXPECT_EQ(player()->playerParam.libraryMode, 0);
}

TEST_F(LibrarySceneTest, GuideNineOpensOnceTheFrameHasOpenedAndItsTapEndsIt) {
    // Resetting the flag makes the guide due; it has to happen before the scene change, as the
    // entry decides about the guide after it opens.
    TutorialManager::getInstance()->setIsFirstAction(LibraryScene::kFirstAction, false);
    changeScene(LibraryScene::kSceneId, SceneManager::GO_TO);
    auto* entry = currentAs<LibraryScene>();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->getFirstActionLayer(), nullptr) << "not before the frame has opened";
    settle();
    FirstActionLayer* guide = entry->getFirstActionLayer();
    ASSERT_NE(guide, nullptr);
    // The tap removes the guide from the scene, yet the wait below keeps asking it for its parent.
    // Without this reference the pointer could dangle by then.
    engine::RefPtr<FirstActionLayer> keep(guide);
    driver().step(40);
    tapButton(guide->getLayout());
    ASSERT_TRUE(waitUntil([&] { return guide->getParent() == nullptr; }));
    // The end of the guide is recorded in two places: the local flag is set again, and one command
    // tells the server.
    EXPECT_TRUE(TutorialManager::getInstance()->getFirstAction(LibraryScene::kFirstAction));
    EXPECT_EQ(entry->getFirstActionLayer(), nullptr);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(count("SetWordTutorial"), 1);
}

TEST_F(LibrarySceneTest,
       TheAnimalGridCountsEveryHeldKindShowsUnseenOnesAsThePlaceholderAndMarksTheFavourite) {
    holdAnimal(2, 3);
    holdAnimal(4, 1);
    holdAnimal(6, 0);  // no heads left: still collected
    setInfo({{"friend_animal_id", 4}});
    LibraryListScene* grid = openGrid(0);
    ASSERT_NE(grid, nullptr);
    // The counter counts kinds and not heads: the three held kinds give 3, while the heads would
    // add up to 4.
    EXPECT_EQ(textOf(grid->getFrame(), PartBMFont, 0), "3/6");
    EXPECT_EQ(pictures(grid), (Strings{"icon_104.png", "animal_2.png", "icon_104.png", "animal_4.png",
                                       "icon_104.png", "animal_6.png"}));
    EXPECT_EQ(marked(grid), (std::vector<int>{4}));
    EXPECT_EQ(places(grid), (std::pair<int, int>{10, 4}))
        << "six entries: a full row and one with four empty places";
    EXPECT_FALSE(shown(grid->getFrame(), PartText, 1));
    EXPECT_TRUE(commands().empty()) << "the grid sends nothing";

    clearSounds();
    tap(target(grid, 6));
    driver().step(2);
    EXPECT_EQ(currentId(), kPageId) << "a kind without heads still has its page";
    EXPECT_EQ(player()->playerParam.libraryId, 6);
    EXPECT_EQ(player()->playerParam.libraryMode, 0);
    EXPECT_EQ(playCount(LibraryListScene::kButtonSound), 1);
}

TEST_F(LibrarySceneTest, AnUnseenEntryPlaysTheSoundAndOpensNothing) {
    holdAnimal(2, 3);
    LibraryListScene* grid = openGrid(0);
    ASSERT_NE(grid, nullptr);
    // No entry has the id 0, so the value shows afterwards whether the tap on the unseen entry
    // stored anything.
    player()->playerParam.libraryId = 0;
    clearSounds();
    tap(target(grid, 3));
    driver().step(2);
    EXPECT_EQ(currentId(), LibraryListScene::kSceneId);
    EXPECT_EQ(player()->playerParam.libraryId, 0);
    EXPECT_EQ(playCount(LibraryListScene::kButtonSound), 1);
    // The same grid must still answer a tap on a collected entry, so the ignored one has not
    // blocked it.
    tap(target(grid, 2));
    driver().step(2);
    EXPECT_EQ(currentId(), kPageId);
    EXPECT_EQ(player()->playerParam.libraryId, 2);
}

TEST_F(LibrarySceneTest, ThePlantGridCountsHeldPlantsAndNeverShowsTheFavouriteMark) {
    holdPlant(3, 2);
    // The favourite animal's id is the same number as the held plant's. The plant grid must not
    // confuse the two and mark plant 3.
    setInfo({{"friend_animal_id", 3}});
    LibraryListScene* grid = openGrid(1);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(textOf(grid->getFrame(), PartBMFont, 0), "1/3");
    EXPECT_EQ(pictures(grid), (Strings{"icon_104.png", "icon_104.png", "plant_3.png"}));
    EXPECT_TRUE(marked(grid).empty());
    setInfo({{"friend_animal_id", 1}});
    // Forty steps are longer than the half second in which the animal grid follows a change, so a
    // mark that came late would be visible by now.
    driver().step(40);
    EXPECT_TRUE(marked(grid).empty());
    tap(target(grid, 3));
    driver().step(2);
    EXPECT_EQ(currentId(), kPageId);
    EXPECT_EQ(player()->playerParam.libraryMode, 1) << "the page learns its kind from the grid";
    EXPECT_EQ(player()->playerParam.libraryId, 3);
}

TEST_F(LibrarySceneTest, RowsOfFiveFollowTheTableSizeAndAnEmptyTableShowsItsText) {
    struct Case {
        int kinds;
        int places;
        int empty;
    };
    // The places are the kinds rounded up to full rows of five, and the empty ones are what is
    // left: 6 kinds need 2 rows, which is 10 places with 4 empty. No kinds give no row.
    const Case cases[] = {{5, 5, 0}, {6, 10, 4}, {1, 5, 4}, {0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kinds);
        VariantList table = animalTable();
        // Row 0 of the table is not an entry, because ids start at 1. Six kinds therefore need
        // seven rows, and a table without kinds still keeps one.
        table.resize(static_cast<size_t>(c.kinds) + 1);
        MasterDataManager::getInstance()->setMasterData(AnimalManager::kAnimalTable, table);
        // The manager has to load the replaced table before the grid opens, or the grid would be
        // built from the former kinds.
        AnimalManager::getInstance()->init();
        LibraryListScene* grid = openGrid(0);
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(static_cast<int>(grid->getCells().size()), c.kinds);
        EXPECT_EQ(textOf(grid->getFrame(), PartBMFont, 0), "0/" + std::to_string(c.kinds));
        EXPECT_EQ(shown(grid->getFrame(), PartText, 1), c.kinds == 0);
        if (c.kinds > 0) {
            EXPECT_EQ(places(grid), (std::pair<int, int>{c.places, c.empty}));
        }
        // An empty table gets a text in place of the scroll, so exactly one of the two is present.
        EXPECT_EQ(grid->getListScroll() == nullptr, c.kinds == 0);
        changeScene(kBelowId, SceneManager::GO_TO);
    }
}

TEST_F(LibrarySceneTest, TheFavouriteMarkMovesWithinHalfASecondOfTheRecordChanging) {
    holdAnimal(1, 1);
    holdAnimal(3, 1);
    setInfo({{"friend_animal_id", 1}});
    LibraryListScene* grid = openGrid(0);
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(marked(grid), (std::vector<int>{1}));
    // The record changes while the grid stays open, so the grid has to notice it by itself; no
    // scene change or tap helps it.
    setInfo({{"friend_animal_id", 3}});
    driver().step(31);  // a little over half a second at 60 frames a second
    EXPECT_EQ(marked(grid), (std::vector<int>{3}));
    EXPECT_EQ(grid->getFavoriteId(), 3);
    EXPECT_EQ(textOf(grid->getFrame(), PartBMFont, 0), "2/6") << "the grid itself is not rebuilt";
    // With 0 as the favourite no entry matches, so the old mark has to go without a new one taking
    // its place.
    setInfo({{"friend_animal_id", 0}});
    driver().step(31);
    EXPECT_TRUE(marked(grid).empty());
}

}  // namespace
}  // namespace librarytest
