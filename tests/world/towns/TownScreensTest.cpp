// The town screens through the driver against the loopback server: the town list with its cleared towns,
// the town detail's plant and animal pages, and releasing animals (with the quantity chooser) and plants,
// accepted and refused.
#include "Util/CustomMenu.h"
#include "menus/ItemPopLayer.h"
#include "startup/FirstActionLayer.h"
#include "startup/TutorialManager.h"
#include "ui/DialogLayer.h"
#include "ui/SelectNumPopLayer.h"
#include "world/support/TownTestSupport.h"
#include "world/town/TownDetailScene.h"
#include "world/town/TownListScene.h"

namespace worldtest {
namespace {

// Shared ground for the town screen tests. It registers the two scenes under test by id, builds
// server-side plants and animals, and opens the detail on a chosen town and page. Tests prepare
// the loopback account first, fetch it into the client's record with fetchWorld, and only then
// change the record where client and server have to differ.
class TownScreensTest : public TownTest {
protected:
    void SetUp() override {
        TownTest::SetUp();
        // The guide of the detail counts as seen, so it covers nothing.
        TutorialManager::getInstance()->setIsFirstAction(TownDetailScene::kGuide, true);
        // Factories keyed by scene id; the tests then reach both scenes through changeScene with
        // these ids.
        layers_[TownListScene::kSceneId] = [] { return engine::createAutoreleased<TownListScene>(); };
        layers_[TownDetailScene::kSceneId] = [] { return engine::createAutoreleased<TownDetailScene>(); };
    }
    // The tutorial manager is a singleton that outlives each test, and SetUp and the guide test
    // both write its flags, so it is initialised again here before the base tears down.
    void TearDown() override {
        TutorialManager::getInstance()->init();
        TownTest::TearDown();
    }
    // A plant as the server holds it. The town counts from 1 here, while block and position count
    // from 0: plant(3, 2, 3, 0, 3) stands in town 2, in the block titled 第4ブロック.
    static loopback::WorldPlant plant(int id, int town, int block, int position, int plantId) {
        loopback::WorldPlant p;
        p.id = id;
        p.stage = town;
        p.block = block;
        p.position = position;
        p.plantId = plantId;
        return p;
    }
    // One row for each kind of animal in a town, with the number of animals in count. The screens'
    // 15 limit is set against rows, not heads.
    static loopback::WorldAnimal animal(int id, int town, int animalId, int count) {
        loopback::WorldAnimal a;
        a.id = id;
        a.stage = town;
        a.animalId = animalId;
        a.count = count;
        return a;
    }
    // Town index and page go into the record before the scene change, because the detail takes
    // both from there. The index counts from 0, so index 0 is the server's town 1. The result can
    // be null if another scene is current, so callers assert it first.
    TownDetailScene* openDetail(int townIndex, int page) {
        record().townDetailIndex = townIndex;
        record().townDetailTab = page;
        changeScene(19, 0);  // a fresh detail scene each time
        changeScene(TownDetailScene::kSceneId, 0);
        settle();
        return currentAs<TownDetailScene>();
    }
    // The icons the cells show, in list order.
    static std::vector<std::string> cellIcons(const TownDetailScene* detail) {
        std::vector<std::string> icons;
        for (const BaseUI* cell : detail->getCellScreens()) icons.push_back(imageOf(cell, 0));
        return icons;
    }
    // A scene without a cover counts as uncovered, the same as one whose cover is hidden.
    static bool covered(const MultiResolutionLayer* scene) {
        return scene->getLoadingPlainUi() && scene->getLoadingPlainUi()->isVisible();
    }
    static std::string plantIcon(int id) { return PlantManager::getInstance()->getIconName(id); }
    // Waits for the detail to return to its idle state first and for the driver to go idle after
    // that. If the first wait fails, the second is skipped and the result is false, so callers
    // wrap it in ASSERT_TRUE.
    bool released(TownDetailScene* detail) {
        return waitUntil([detail] { return detail->getWaitState() == TownDetailScene::kIdle; }) && waitIdle();
    }
};

TEST_F(TownScreensTest, TheTownListShowsEachOpenedTownWithItsProgressAndCountsAndOpensItsDetail) {
    const int floors3 = StageManager::getInstance()->getFloorNum(3);
    // With the last cleared floor one short of zone 3's floor count, the list still reaches to
    // zone 4. Town 1 gets two plants and one animal kind, town 2 one plant.
    account([floors3](loopback::Account& a) {
        a.clearStage = 3;
        a.clearFloor = floors3 - 1;  // four towns open
        a.worldPlants = {plant(1, 1, 0, 0, 1), plant(2, 1, 2, 1, 2), plant(3, 2, 3, 0, 3)};
        a.worldAnimals = {animal(1, 1, 2, 4)};
    });
    fetchWorld();
    // stageClearFloor is indexed by the town number itself, while townAnimals and townPlants count
    // from 0: town 2 is stageClearFloor[2] but townAnimals[1].
    for (int town : {1, 2}) record().stageClearFloor[static_cast<size_t>(town)] = 10;
    record().stageClearFloor[3] = 1;
    record().stageClearFloor[4] = 0;
    // Sixteen kinds in town 2: the counter shows the true number over the limit.
    for (int id = 1; id <= 16; ++id)
        record().townAnimals[1].push_back(VariantMap{{"animal_id", id}, {"count", 1}});
    changeScene(TownListScene::kSceneId, 0);
    TownListScene* list = currentAs<TownListScene>();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(covered(list)) << "covered while the frame opens";
    StageManager* stages = StageManager::getInstance();
    // The title and icon follow the progress. Ten cleared floors give the town name and icon 47 +
    // 2 * town, so 49 and 51; one cleared floor gives the zone name and 48 + 2 * 3 = 54; none
    // gives the zone name and plain 48. Town 1's four animals are of one kind, hence 1/15.
    const struct {
        std::string title;
        int icon;
        std::string plants, animals;
    } rows[] = {{stages->getTownName(1), 47 + 2, "2/45", "1/15"},
                {stages->getTownName(2), 47 + 4, "1/45", "16/15"},
                {stages->getZoneName(3), 48 + 6, "0/45", "0/15"},
                {stages->getZoneName(4), 48, "0/45", "0/15"}};
    // Asserted rather than expected, since the loop below indexes four rows.
    ASSERT_EQ(list->getRows().size(), 4u);
    for (size_t n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        const BaseUI* row = list->getRows()[n];
        EXPECT_EQ(textOf(row, PartText, 0), rows[n].title);
        EXPECT_EQ(imageOf(row, 0), icon(rows[n].icon));
        EXPECT_EQ(labelOf(row, 0), rows[n].plants);
        EXPECT_EQ(labelOf(row, 1), rows[n].animals);
        EXPECT_EQ(textOf(list->getRowButtons()[n], PartText, 0), "詳細");
    }
    settle();
    EXPECT_TRUE(list->getIsOpened());
    EXPECT_FALSE(covered(list)) << "the cover goes once the frame is open";

    // A press that slides off the button must leave the list in place; the two steps give a
    // wrongly started scene change time to show.
    BaseUI* second = list->getRowButtons()[1];
    reach(button(second));
    slideOff(button(second));
    EXPECT_EQ(animeOf(second, 0), 2);
    driver().step(2);
    EXPECT_EQ(currentId(), TownListScene::kSceneId) << "a cancelled press opens nothing";
    // Set to the animal page beforehand, so that the 0 checked at the end proves that the list
    // itself resets the page.
    record().townDetailTab = 1;
    clearSounds();
    tapButton(second);
    EXPECT_EQ(playCount(TownListScene::kButtonSound), 1);
    driver().step(3);
    EXPECT_EQ(currentId(), TownDetailScene::kSceneId);
    // The second row is town 2, which is index 1 in the record.
    EXPECT_EQ(record().townDetailIndex, 1);
    EXPECT_EQ(record().townDetailTab, 0) << "the plant page";
}

// Undoes the fixture's seen flag, then follows the guide through its life: opening it reports
// nothing, tapping it away sends one SetWordTutorial and sets the flag, and a later opening shows
// and sends nothing.
TEST_F(TownScreensTest, TheDetailsGuideShowsAtItsFirstOpeningAndIsReportedOnce) {
    TutorialManager::getInstance()->setIsFirstAction(TownDetailScene::kGuide, false);
    ASSERT_NE(openDetail(0, TownDetailScene::kPlantPage), nullptr);
    FirstActionLayer* guide = driver().findFirst<FirstActionLayer>();
    ASSERT_NE(guide, nullptr) << "the guide opens with the detail's window";
    EXPECT_EQ(count("SetWordTutorial"), 0);
    tapButton(guide->getLayout());
    ASSERT_TRUE(waitIdle());
    settle();
    EXPECT_EQ(count("SetWordTutorial"), 1);
    EXPECT_TRUE(TutorialManager::getInstance()->getFirstAction(TownDetailScene::kGuide));
    EXPECT_EQ(driver().findFirst<FirstActionLayer>(), nullptr);

    // Opened on the other page this time: the one flag covers the plant page and the animal page
    // alike.
    ASSERT_NE(openDetail(0, TownDetailScene::kAnimalPage), nullptr);
    EXPECT_EQ(driver().findFirst<FirstActionLayer>(), nullptr) << "a seen guide stays away";
    EXPECT_EQ(count("SetWordTutorial"), 1);
}

// No account setup here, so the server's default player applies. The single row carries the zone
// name and icon 48, the same look as the unstarted zone 4 in the list test.
TEST_F(TownScreensTest, ANewPlayerSeesOneTownNotYetStarted) {
    fetchWorld();
    changeScene(TownListScene::kSceneId, 0);
    TownListScene* list = currentAs<TownListScene>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getRows().size(), 1u);
    EXPECT_EQ(imageOf(list->getRows()[0], 0), icon(48));
    EXPECT_EQ(textOf(list->getRows()[0], PartText, 0), StageManager::getInstance()->getZoneName(1));
}

TEST_F(TownScreensTest, ThePlantPageShowsOneBlockAtATimeAndPagesRound) {
    account([](loopback::Account& a) {
        // Plants in blocks 0, 3 and 6 of town 1. The two in block 0 stand at positions 0 and 4 but
        // fill the first two cells, as cells are filled in list order and not by position.
        a.worldPlants = {plant(1, 1, 0, 0, 1), plant(2, 1, 0, 4, 2), plant(3, 1, 3, 1, 3),
                         plant(4, 1, 6, 2, 4)};
    });
    fetchWorld();
    TownDetailScene* detail = openDetail(0, 0);
    ASSERT_NE(detail, nullptr);
    // The frame counts the whole town, four plants over all blocks, while the panel's counter
    // below covers just the block on show.
    EXPECT_EQ(labelOf(detail->getFrame(), 0), "4/45");
    const std::string empty = icon(TownDetailScene::kEmptyIcon);
    // Each step starts from the block the one before it left, so their order matters: 0, back
    // round to 6, on round to 0, then straight to 3 and 1. Block 3 has three slots, the other
    // blocks visited here have seven.
    const struct {
        const char* how;
        std::function<void()> step;
        int block;
        std::vector<std::string> icons;
        const char* counter;
    } steps[] = {
        {"at first", [] {}, 0, {plantIcon(1), plantIcon(2), empty, empty, empty, empty, empty}, "配置数…2/7"},
        {"back from 0",
         [&] { tapButton(detail->getArrow(0)); },
         6,
         {plantIcon(4), empty, empty, empty, empty, empty, empty},
         "配置数…1/7"},
        {"on from 6",
         [&] { tapButton(detail->getArrow(1)); },
         0,
         {plantIcon(1), plantIcon(2), empty, empty, empty, empty, empty},
         "配置数…2/7"},
        {"block button 4",
         [&] { tapButton(detail->getPanel(), 3); },
         3,
         {plantIcon(3), empty, empty},
         "配置数…1/3"},
        {"block button 2",
         [&] { tapButton(detail->getPanel(), 1); },
         1,
         {empty, empty, empty, empty, empty, empty, empty},
         "配置数…0/7"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.how);
        s.step();
        EXPECT_EQ(detail->getBlock(), s.block);
        EXPECT_EQ(cellIcons(detail), s.icons);
        // Titles count blocks from 1, so block 6 reads 第7ブロック.
        EXPECT_EQ(textOf(detail->getPanel(), PartText, 0), "第" + std::to_string(s.block + 1) + "ブロック");
        EXPECT_EQ(textOf(detail->getPanel(), PartText, 1), s.counter);
        // The picture index is the block plus one, which leaves 0 for the animal page, as checked
        // after the toggle below.
        EXPECT_EQ(detail->getBlockPicture()->getAnimeIndex(), s.block + 1);
    }
    // An empty slot takes no tap (the middle cell: the outer ones reach past the panel's list holder).
    reach(itemOf(detail->getCellScreens()[1]));
    tap(itemOf(detail->getCellScreens()[1]));
    EXPECT_EQ(detail->getDetailPopup(), nullptr);

    // The other page and back: the block stays.
    tapButton(detail->getToggle());
    EXPECT_EQ(detail->getPage(), TownDetailScene::kAnimalPage);
    EXPECT_EQ(detail->getBlockPicture()->getAnimeIndex(), 0);
    EXPECT_EQ(textOf(detail->getFrame(), PartText, 0), "タウン内のどうぶつの数");
    settle(30);
    tapButton(detail->getToggle());
    EXPECT_EQ(detail->getPage(), TownDetailScene::kPlantPage);
    // Block 1 is where the last step of the table ended; the visit to the animal page must not
    // reset it to 0.
    EXPECT_EQ(detail->getBlock(), 1);
    EXPECT_EQ(textOf(detail->getFrame(), PartText, 0), "タウン内のしょくぶつの数");
}

TEST_F(TownScreensTest, WhileAnArrowIsHeldTheToggleAndTheOtherArrowDoNotReact) {
    fetchWorld();
    TownDetailScene* detail = openDetail(0, 0);
    ASSERT_NE(detail, nullptr);
    // The first finger stays down on the back arrow until the release below, while finger 1 does
    // the other taps.
    press(button(detail->getArrow(0)));
    // A second finger on the toggle and on the other arrow.
    driver().tap(engine::testing::Driver::centreOf(button(detail->getToggle())), 1);
    driver().tap(engine::testing::Driver::centreOf(button(detail->getArrow(1))), 1);
    EXPECT_EQ(detail->getPage(), TownDetailScene::kPlantPage);
    // Still block 0: neither the press alone nor the second finger's tap has paged.
    EXPECT_EQ(detail->getBlock(), 0);
    driver().release(engine::testing::Driver::centreOf(button(detail->getArrow(0))));
    EXPECT_EQ(detail->getBlock(), 6) << "the held arrow pages when let go";
}

TEST_F(TownScreensTest, TheAnimalPageListsTheFirstFifteenKindsAndCountsThemAll) {
    fetchWorld();
    for (int id = 1; id <= 16; ++id)
        record().townAnimals[0].push_back(VariantMap{{"animal_id", id}, {"count", id + 1}});
    // Opened after the rows are added, as the page builds its cells from the record. Kind n has n
    // + 1 animals, so cell 0 shows kind 1 with x2 and cell 14 shows kind 15 with x16. Kind 16 gets
    // no cell but still counts in 16/15.
    TownDetailScene* detail = openDetail(0, 1);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(labelOf(detail->getFrame(), 0), "16/15");
    ASSERT_EQ(detail->getCellScreens().size(), 15u);
    for (size_t i = 0; i < 15; ++i) {
        SCOPED_TRACE(i);
        const BaseUI* cell = detail->getCellScreens()[i];
        EXPECT_EQ(imageOf(cell, 0), AnimalManager::getInstance()->getAnimalIconName(static_cast<int>(i) + 1));
        EXPECT_EQ(labelOf(cell, 0), "x" + std::to_string(i + 2));
    }
}

// Follows one release from popup to chooser to server answer. Three animals are held and two
// released, so the record must read 3 until the answer is in and 1 afterwards.
TEST_F(TownScreensTest, ReleasingAnimalsChangesTheRecordOnlyWithTheServersAnswer) {
    account([](loopback::Account& a) {
        a.worldAnimals = {animal(1, 1, 1, 3), animal(2, 1, 3, 3), animal(3, 1, 2, 3)};
    });
    fetchWorld();
    TownDetailScene* detail = openDetail(0, 1);
    ASSERT_NE(detail, nullptr);
    ASSERT_EQ(detail->getEntries().size(), 3u);
    // The middle cell of the row: the outer ones reach past the panel's list holder.
    const int picked = detail->getEntries()[2].id;
    // Looks the kind up anew on each call instead of keeping a row, because the release fetches
    // the world again. A kind that is gone reads as 0.
    const auto countOf = [picked]() {
        for (const Variant& row : record().townAnimals[0])
            if (valueOf(row.asVariantMap(), "animal_id").asInt() == picked)
                return valueOf(row.asVariantMap(), "count").asInt();
        return 0;
    };
    // The package's stand-in layout puts the animal list under the footer bar, out of a finger's reach:
    // the cell's own callback stands in for the tap.
    detail->selectItem(itemOf(detail->getCellScreens()[2]));
    ItemPopLayer* popup = detail->getDetailPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->kind, 1);
    EXPECT_EQ(popup->id, picked);
    EXPECT_EQ(popup->buttonNames, (std::vector<std::string>{"図鑑", "逃がす", "とじる"}));
    // Index 1 is the 逃がす button from the names above.
    popup->buttonCallbacks[1](popup);
    SelectNumPopLayer* chooser = detail->getChooser();
    ASSERT_NE(chooser, nullptr);
    settle();
    tapButton(chooser->getPlusButton());
    tapButton(chooser->getPlusButton());
    ASSERT_EQ(chooser->_sliderNum, 2);
    // Cleared right before the confirmation, so the counts below hold only what the release itself
    // sends.
    server_->clearRequests();
    chooser->_decideCallback(chooser);  // the chooser's confirmation accepted
    EXPECT_EQ(countOf(), 3) << "nothing changes before the answer";
    ASSERT_TRUE(released(detail));
    EXPECT_EQ(count("ReleaseAnimal"), 1);
    EXPECT_EQ(count("GetUserWorld"), 1);
    // An animal release fetches only the world again; the plant release further down also expects
    // one GetUserAnimalPlant.
    EXPECT_EQ(count("GetUserAnimalPlant"), 0);
    EXPECT_EQ(countOf(), 1);
    ASSERT_EQ(detail->getEntries().size(), 3u);
    // 3 - 2 = 1: one animal is left, so the kind keeps its cell and the list still has three
    // entries.
    EXPECT_EQ(detail->getEntries()[2].count, 1);
    EXPECT_TRUE(PlayerManager::getInstance()->isWorldRefresh);
    EXPECT_NE(chooser->getDialogLayer(), nullptr) << "the chooser's completion";
    EXPECT_FALSE(covered(current()));
}

TEST_F(TownScreensTest, ARefusedReleaseShowsThePagesErrorKeepsThePlayerHereAndFetchesTheWorldAgain) {
    // The record holds more than the server: the server refuses the release.
    account([](loopback::Account& a) {
        a.worldAnimals = {animal(1, 1, 1, 1), animal(2, 1, 3, 1), animal(3, 1, 2, 1)};
        a.worldPlants = {plant(1, 1, 0, 0, 1)};
    });
    fetchWorld();
    // The record now claims three of each kind against the server's one, so a release of two
    // passes the chooser but not the server.
    for (Variant& row : record().townAnimals[0]) row.asVariantMap()["count"] = 3;
    // The client in review mode, as the title's review check leaves it: the refusal must not end it.
    ServerApiCalls* api = ServerApiCalls::getInstance();
    // The server has to be in review before the client asks, since the client takes its own mode
    // from that answer.
    server_->setReview(true);
    ASSERT_TRUE(api->serverApi_CheckReview());
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(api->getIsReview());

    // The animal case has to come first: its refusal fetches the world again and brings the raised
    // counts back to 1, which the check after the loop relies on. The code only labels the trace;
    // the dialog's title tells the two errors apart.
    const struct {
        int page;
        int code;
        const char* title;
        size_t cell;  // the middle cell of the row
    } cases[] = {{1, 50, "どうぶつエラー", 2}, {0, 80, "しょくぶつエラー", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // A plant the server does not have (the refusal before fetched the world again).
        if (c.page == 0)
            record().townPlants[0].push_back(
                VariantMap{{"id", 9}, {"plant_id", 5}, {"stage", 0}, {"block_no", 0}, {"position", 3}});
        TownDetailScene* detail = openDetail(0, c.page);
        ASSERT_NE(detail, nullptr);
        // Guards the cell index. On the plant page the entries are the server's plant and the
        // added one, so cell 1 is the plant the server will refuse.
        ASSERT_GT(detail->getEntries().size(), c.cell);
        if (c.page == 1) {
            // Under the footer bar in the package's stand-in layout (see above).
            detail->selectItem(itemOf(detail->getCellScreens()[c.cell]));
        } else {
            reach(itemOf(detail->getCellScreens()[c.cell]));
            tap(itemOf(detail->getCellScreens()[c.cell]));
        }
        ItemPopLayer* popup = detail->getDetailPopup();
        ASSERT_NE(popup, nullptr);
        server_->clearRequests();
        if (c.page == 1) {
            popup->buttonCallbacks[1](popup);
            settle();
            // Sets the number directly instead of tapping plus twice, then confirms through the
            // callback.
            detail->getChooser()->_sliderNum = 2;
            detail->getChooser()->_decideCallback(detail->getChooser());
        } else {
            popup->buttonCallbacks[1](popup);
            settle();
            // The second button accepts, as in the plant release test below.
            tapButton(detail->getConfirmationDialog()->getButtons()[1]);
        }
        ASSERT_TRUE(released(detail));
        ASSERT_NE(detail->getErrorDialog(), nullptr);
        EXPECT_EQ(textOf(detail->getErrorDialog()->getFrame(), PartText, 0), c.title);
        EXPECT_EQ(count("GetUserWorld"), 1) << "the world again after a refusal";
        // The refusal's code and data must be gone from the shared api object, with the page's own
        // dialog left as the only trace of the error.
        EXPECT_EQ(api->apiResultCode, 0);
        EXPECT_TRUE(api->connectResultData.empty());
        EXPECT_TRUE(api->getIsReview()) << "the refusal clears only the release's own error";
        // Covers the release and the world fetch after it, as the list was cleared just before the
        // popup's button.
        for (const auto& request : server_->requests())
            EXPECT_TRUE(request.review) << request.command << " left the review path";
        EXPECT_FALSE(covered(current()));
        settle();
        EXPECT_EQ(currentId(), TownDetailScene::kSceneId) << "no alert sends the player to the title";
        tapButton(detail->getErrorDialog()->getButtons()[0]);
        settle();
        EXPECT_EQ(driver().findFirst<ItemPopLayer>(current()->getUiLayer()), nullptr)
            << "closing the error closes the detail popup";
    }
    for (const Variant& row : record().townAnimals[0])
        EXPECT_EQ(valueOf(row.asVariantMap(), "count").asInt(), 1) << "the server's numbers";
}

TEST_F(TownScreensTest, ReleasingAPlantAsksNamesItAndRedrawsTheBlockFromTheWorld) {
    account([](loopback::Account& a) {
        // Two plants in block 3 and one in block 0, so the town's count of 3 and the block's count
        // of 2 cannot be mistaken for each other.
        a.worldPlants = {plant(1, 1, 3, 0, 2), plant(3, 1, 3, 1, 3), plant(2, 1, 0, 0, 1)};
    });
    fetchWorld();
    record().townDetailIndex = 0;
    TownDetailScene* detail = openDetail(0, 0);
    ASSERT_NE(detail, nullptr);
    tapButton(detail->getPanel(), 3);
    ASSERT_EQ(detail->getEntries().size(), 2u);
    ASSERT_EQ(detail->getEntries()[1].id, 3);
    EXPECT_EQ(labelOf(detail->getFrame(), 0), "3/45");
    reach(itemOf(detail->getCellScreens()[1]));
    tap(itemOf(detail->getCellScreens()[1]));
    ItemPopLayer* popup = detail->getDetailPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->kind, 0);
    popup->buttonCallbacks[1](popup);
    DialogLayer* ask = detail->getConfirmationDialog();
    ASSERT_NE(ask, nullptr);
    // The same name must appear in the question and in the completion dialog, which comes up after
    // the plant has left the record.
    const std::string name = PlantManager::getInstance()->getName(3);
    EXPECT_EQ(textOf(ask->getFrame(), PartText, 1), name + "を売りますか？");
    settle();
    server_->clearRequests();
    // Taken before the confirmation, to show that the tap alone removes nothing from the record.
    const size_t placed = record().townPlants[0].size();
    tapButton(ask->getButtons()[1]);
    EXPECT_EQ(record().townPlants[0].size(), placed) << "nothing changes before the answer";
    ASSERT_TRUE(released(detail));
    EXPECT_EQ(count("ReleasePlant"), 1);
    EXPECT_EQ(count("GetUserWorld"), 1);
    EXPECT_EQ(count("GetUserAnimalPlant"), 1);
    const std::string empty = icon(TownDetailScene::kEmptyIcon);
    // The remaining plant keeps the first of block 3's three cells and the freed one turns empty.
    // The frame drops from 3/45 to 2/45 and the block stays open.
    EXPECT_EQ(cellIcons(detail), (std::vector<std::string>{plantIcon(2), empty, empty}));
    EXPECT_EQ(labelOf(detail->getFrame(), 0), "2/45");
    EXPECT_EQ(textOf(detail->getPanel(), PartText, 1), "配置数…1/3");
    DialogLayer* done = detail->getCompletionDialog();
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(textOf(done->getFrame(), PartText, 1), name + "を売りました");
    settle();
    tapButton(done->getButtons()[0]);
    settle();
    EXPECT_EQ(driver().findFirst<ItemPopLayer>(current()->getUiLayer()), nullptr);
    EXPECT_TRUE(PlayerManager::getInstance()->isWorldRefresh);
}

TEST_F(TownScreensTest, OverAVisitedWorldTheDetailReleasesNothing) {
    account([](loopback::Account& a) { a.worldPlants = {plant(1, 1, 0, 0, 1)}; });
    fetchWorld();
    // The friend's world: ours stands in for it.
    PlayerManager::getInstance()->visitUserId = 77;
    // The map is entered with visitUserId already set, and its visit mode is asserted before going
    // on, as the read-only detail depends on it.
    changeScene(WorldMapScene::kSceneId, 0);
    auto* map = currentAs<WorldMapScene>();
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(map->getIsVisitMode());
    // The friend's plants, as the record holds them during the visit.
    record().townPlants[0] = {VariantMap{{"plant_id", 1}, {"stage", 0}, {"block_no", 0}, {"position", 0}},
                              VariantMap{{"plant_id", 2}, {"stage", 0}, {"block_no", 0}, {"position", 1}}};
    record().townDetailIndex = 0;
    record().townDetailTab = 0;
    // Goes straight from the map to the detail; openDetail would pass through scene 19 first.
    changeScene(TownDetailScene::kSceneId, 3);
    settle();
    TownDetailScene* detail = currentAs<TownDetailScene>();
    ASSERT_NE(detail, nullptr);
    EXPECT_TRUE(detail->getIsReadOnly());
    ASSERT_EQ(detail->getEntries().size(), 2u);
    reach(itemOf(detail->getCellScreens()[1]));
    tap(itemOf(detail->getCellScreens()[1]));
    ItemPopLayer* popup = detail->getDetailPopup();
    ASSERT_NE(popup, nullptr) << "the detail is still shown";
    // The popup still has a slot for the release button, but its callback is empty, so calling it
    // as the other tests do would throw.
    EXPECT_FALSE(popup->buttonCallbacks[1]) << "no release offered";
    server_->clearRequests();
    // Calls the selling steps directly, past the missing button: the detail itself must refuse
    // them, with no question shown and no ReleasePlant sent within the 30 steps.
    detail->showSell();
    detail->dumpPlant();
    driver().step(30);
    EXPECT_EQ(detail->getConfirmationDialog(), nullptr);
    EXPECT_EQ(count("ReleasePlant"), 0);
}

}  // namespace
}  // namespace worldtest
