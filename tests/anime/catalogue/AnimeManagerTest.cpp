/*
 * Checks how the animation catalogue is built from list files, and how the sprites made from it
 * are registered, paused and released. A test writes its projects and lists into a temporary
 * package, calls init on the manager, which reads them, and then compares records, use counts, log
 * lines or reference counts. The manager is a singleton and the expected counts are absolute, so a
 * test relies on starting from an empty catalogue. Ids run on through the lists in load order, so
 * adding a row to one list shifts the ids expected for the lists after it.
 */
#include "anime/AnimeManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "anime/AnimTestPackage.h"
#include "anime/AnimeEffect.h"
#include "anime/AnimeSprite.h"
#include "engine/anim/SS5Manager.h"
#include "engine/scene/Scene.h"
#include "engine/system/FileUtils.h"
#include "engine/testing/Driver.h"
#include "support/Sentinel.h"

using animtest::csv;
using animtest::listCsv;
using animtest::ListRow;
using animtest::nameList;
using animtest::projectJson;
using Strings = std::vector<std::string>;

namespace {

class AnimeManagerTest : public ::testing::Test {
protected:
    AnimeManager* manager() { return AnimeManager::getInstance(); }

    // A project with one 10-frame animation per name, and its kind-0 name list "<file>.csv".
    void addProject(const std::string& file, const Strings& names, const Strings& parts = {"ray_01"}) {
        // The same names go into the project and into its name list, so a record that uses this
        // list names animations the project really holds.
        std::vector<animtest::AnimationSpec> animations;
        for (const std::string& name : names) animations.push_back({name, 10, {}});
        package_.write("res/ssbp/" + file + ".ssbp", projectJson(parts, "", animations));
        package_.write("res/csv/ssbpAnime/" + file + ".csv", nameList(names));
    }
    void addList(const std::string& path, const std::vector<ListRow>& rows) {
        package_.write(path, listCsv(rows));
    }

    std::vector<std::string> testEffectLines() const {
        std::vector<std::string> lines;
        for (const std::string& line : driver_.getLogLines()) {
            // rfind with position 0 can match at the start of the line and nowhere else, so this
            // is a prefix test. The logged size stays in the line, and log order is kept, so
            // callers can compare both.
            if (line == "-- Anime Manager Init -- " || line.rfind("test_effect size ", 0) == 0)
                lines.push_back(line);
        }
        return lines;
    }

    engine::testing::Driver driver_;
    animtest::TempPackage package_;
};

using testsupport::Sentinel;

// The ids run on from list to list: 3 + 5 + 2 + 1 rows give 11 records with ids 0 to 10. The four
// sizes differ, so two lists loaded in the wrong order would change the logged sizes as well as
// the keys.
TEST_F(AnimeManagerTest, IdsAreDenseAcrossTheFourListsInLoadOrder) {
    const char* lists[] = {"csv/ssbpListGlobal.csv", "csv/ssbpList.csv", "csv/ssbpListDungeon.csv",
                           "csv/ssbpListMovie.csv"};
    const int sizes[] = {3, 5, 2, 1};
    Strings expectedFiles;
    for (int l = 0; l < 4; ++l) {
        std::vector<ListRow> rows;
        for (int p = 0; p < sizes[l]; ++p) {
            const std::string file = "l" + std::to_string(l) + "p" + std::to_string(p);
            addProject(file, {file + "/anime"});
            // The type cycles through 0, 1 and 2 by position. List 1 begins at id 3, so its
            // position 2 is id 5 and has type 2, which is checked below.
            rows.push_back({file, "none", p % 3, 0});
            expectedFiles.push_back(file);
        }
        addList(lists[l], rows);
    }

    manager()->init();

    const auto& records = manager()->getAnimeDataList();
    ASSERT_EQ(records.size(), expectedFiles.size());
    for (size_t id = 0; id < records.size(); ++id) {
        SCOPED_TRACE("id " + std::to_string(id));
        EXPECT_EQ(records[id].id, static_cast<int>(id));
        EXPECT_EQ(records[id].dataKey, expectedFiles[id]);
        EXPECT_EQ(records[id].ssbpPath, "res/ssbp/" + expectedFiles[id] + ".ssbp");
        EXPECT_EQ(records[id].animeNames, Strings{expectedFiles[id] + "/anime"});
        EXPECT_EQ(records[id].animeCount, 1);
    }
    // ids 0-2 global, 3-7 main, 8-9 dungeon, 10 movie; the type column is kept as read.
    EXPECT_EQ(records[3].dataKey, "l1p0");
    EXPECT_EQ(records[8].dataKey, "l2p0");
    EXPECT_EQ(records[10].dataKey, "l3p0");
    EXPECT_EQ(records[5].type, 2);
    EXPECT_EQ(testEffectLines(), (Strings{"-- Anime Manager Init -- ", "test_effect size 3",
                                          "test_effect size 5", "test_effect size 2", "test_effect size 1"}));
    EXPECT_EQ(ss::SS5Manager::getInstance()->getEffectBufferSize(), 1024);
    EXPECT_EQ(engine::FileUtils::getInstance()->getSearchPaths().back(), "res/");
    EXPECT_EQ(manager()->getSpriteCount(), 0);
}

// The main and dungeon lists are not written. They still log a size of 0 but take no ids, so the
// single movie row follows the two global rows directly and gets id 2.
TEST_F(AnimeManagerTest, AMissingListAddsNoRecordsAndLaterListsCloseUp) {
    addProject("a", {"a/x"});
    addList("csv/ssbpListGlobal.csv", {{"a"}, {"a"}});
    addList("csv/ssbpListMovie.csv", {{"a"}});

    manager()->init();

    ASSERT_EQ(manager()->getAnimeDataList().size(), 3u);
    EXPECT_EQ(manager()->getAnimeDataList()[2].id, 2);
    EXPECT_EQ(testEffectLines(), (Strings{"-- Anime Manager Init -- ", "test_effect size 2",
                                          "test_effect size 0", "test_effect size 0", "test_effect size 1"}));
}

// Follows the use count of a project through loading, undoing and reloading a list. The count
// rises by one per row, while the project itself is registered once and dropped when its count
// reaches 0.
TEST_F(AnimeManagerTest, ProjectsAreRegisteredOnceAndCountedPerRow) {
    addProject("shared", {"shared/a"});
    addProject("own", {"own/a"});
    addProject("pair", {"pair/a"});
    addList("csv/ssbpListGlobal.csv", {{"shared"}});
    addList("csv/ssbpList.csv", {{"shared"}, {"own"}, {"shared"}});
    auto* resources = ss::ResourceManager::getInstance();

    manager()->init();
    EXPECT_EQ(manager()->getSsbpUseCount("shared"), 3);
    EXPECT_EQ(manager()->getSsbpUseCount("own"), 1);
    EXPECT_TRUE(resources->isDataKeyExists("shared"));

    // Undoing the main list: "shared" keeps the global row's use, "own" is dropped with its project.
    manager()->destroySSBP("csv/ssbpList.csv");
    // The three main rows go and the global one stays. "shared" falls from 3 to 1, since both of
    // its main rows are taken off.
    EXPECT_EQ(manager()->getAnimeDataList().size(), 1u);
    EXPECT_EQ(manager()->getSsbpUseCount("shared"), 1);
    EXPECT_EQ(manager()->getSsbpUseCount("own"), 0);
    EXPECT_TRUE(resources->isDataKeyExists("shared"));
    EXPECT_FALSE(resources->isDataKeyExists("own"));

    // Loading it again registers "own" afresh and counts "shared" on.
    manager()->loadSSBP("csv/ssbpList.csv");
    EXPECT_EQ(manager()->getAnimeDataList().size(), 4u);
    // Ids carry on from the records that stayed: the global row holds 0 and the reloaded rows take
    // 1 to 3.
    EXPECT_EQ(manager()->getAnimeDataList()[3].id, 3);
    EXPECT_EQ(manager()->getSsbpUseCount("shared"), 3);
    EXPECT_EQ(manager()->getSsbpUseCount("own"), 1);
    EXPECT_TRUE(resources->isDataKeyExists("own"));

    // Two rows of one list: one registration counted twice; one destroy takes both uses and the project.
    addList("csv/ssbpListDungeon.csv", {{"pair"}, {"pair"}});
    // This list did not exist when init ran, so it is loaded by hand. Its two rows bring the
    // catalogue to 6 records for a moment, and destroying the list brings it back to 4.
    manager()->loadSSBP("csv/ssbpListDungeon.csv");
    EXPECT_EQ(manager()->getSsbpUseCount("pair"), 2);
    manager()->destroySSBP("csv/ssbpListDungeon.csv");
    EXPECT_EQ(manager()->getSsbpUseCount("pair"), 0);
    EXPECT_FALSE(resources->isDataKeyExists("pair"));
    EXPECT_EQ(manager()->getAnimeDataList().size(), 4u);
}

// A list row gives project, cell list, type, kind and name-list file, so the fourth value picks
// the reader. The rows share project x, which holds just x/x: names are taken from the file as
// they stand, without being looked up in the project.
TEST_F(AnimeManagerTest, NameListsOfEveryKind) {
    package_.write("res/csv/ssbpAnime/k0.csv", nameList({"a/x", "a/y"}));
    package_.write("res/json/ssbpAnime/k1.json",
                   R"([{"ssae": "p", "anime_name": ["s", "t"]}, {"ssae": "q", "anime_name": ["u"]}])");
    Strings floorHeader = {"dungeon_ssae", "num"};
    // The row needs as many fields as the header below: 2 + 10 floors + 10 _clear floors = 22. The
    // 3 is the floor that holds the goal.
    std::vector<std::string> floorRow = {"cave", "3"};
    for (int k = 1; k <= 10; ++k) floorRow.push_back("f" + std::to_string(k));
    for (int k = 1; k <= 10; ++k) floorRow.push_back("c" + std::to_string(k));
    package_.write("res/csv/ssbpAnime/k2.csv",
                   csv({"dungeon_ssae",  "num",           "floor01",       "floor02",       "floor03",
                        "floor04",       "floor05",       "floor06",       "floor07",       "floor08",
                        "floor09",       "floor10",       "floor01_clear", "floor02_clear", "floor03_clear",
                        "floor04_clear", "floor05_clear", "floor06_clear", "floor07_clear", "floor08_clear",
                        "floor09_clear", "floor10_clear"},
                       {floorRow}));
    package_.write("res/csv/ssbpAnime/k3.csv",
                   csv({"normal", "half", "library", "icon_list", "icon_get"},
                       {{"n0", "h0", "l0", "i0", "g0"}, {"n1", "h1", "l1", "i1", "g1"}}));
    package_.write("res/csv/ssbpAnime/k5.csv",
                   csv({"wait", "shake_01", "shake_02", "harvest", "bear"}, {{"w", "s1", "s2", "h", "b"}}));
    // This file exists and has a row, so the empty result expected for kind 9 comes from the kind
    // and not from a missing file.
    package_.write("res/csv/ssbpAnime/k9.csv", nameList({"z/z"}));
    // A button row at position p reads row p - 5 of its file. Position 7 takes row 2, b2, from the
    // four rows of buttons.csv; position 8 needs row 3, and short.csv ends at row 2.
    package_.write("res/csv/ssbpAnime/buttons.csv", csv({"name"}, {{"b0"}, {"b1"}, {"b2"}, {"b3"}}));
    package_.write("res/csv/ssbpAnime/short.csv", csv({"name"}, {{"s0"}, {"s1"}, {"s2"}}));
    addProject("x", {"x/x"});
    // These two rows take ids 0 and 1, so position p of the main list has id p + 2. They also
    // cover positions below 5, where a button row gets no names.
    addList("csv/ssbpListGlobal.csv",
            {{"x", "none", 0, 4, "buttons.csv"}, {"x", "none", 0, 4, "buttons.csv"}});
    addList("csv/ssbpList.csv", {{"x", "none", 0, 0, "k0.csv"},
                                 {"x", "none", 0, 1, "k1.json"},
                                 {"x", "none", 0, 2, "k2.csv"},
                                 {"x", "none", 0, 3, "k3.csv"},
                                 {"x", "none", 0, 5, "k5.csv"},
                                 {"x", "none", 0, 9, "k9.csv"},
                                 {"x", "none", 0, 0, "missing.csv"},
                                 {"x", "none", 0, 4, "buttons.csv"},
                                 {"x", "none", 0, 4, "short.csv"}});

    manager()->init();

    // With the goal at 3, the third floor of both halves gets the goal/ prefix. The other floors
    // take the row's own pack, cave, in the first ten and dungeon_2 in the _clear ten.
    const Strings floors = {"cave/f1",      "cave/f2",      "goal/f3",      "cave/f4",      "cave/f5",
                            "cave/f6",      "cave/f7",      "cave/f8",      "cave/f9",      "cave/f10",
                            "dungeon_2/c1", "dungeon_2/c2", "goal/c3",      "dungeon_2/c4", "dungeon_2/c5",
                            "dungeon_2/c6", "dungeon_2/c7", "dungeon_2/c8", "dungeon_2/c9", "dungeon_2/c10"};
    struct Case {
        int id;
        const char* what;
        Strings names;
    };
    const Case cases[] = {
        {1, "button row below position 5", {}},
        {2, "kind 0: one name per row", {"a/x", "a/y"}},
        {3, "kind 1: pack and name per JSON entry", {"p/s", "p/t", "q/u"}},
        {4, "kind 2: floors, the goal at floor \"num\"", floors},
        {5,
         "kind 3: five fruit columns per row",
         {"n0", "h0", "l0", "i0", "g0", "n1", "h1", "l1", "i1", "g1"}},
        {6, "kind 5: five plant columns per row", {"w", "s1", "s2", "h", "b"}},
        {7, "another kind reads nothing", {}},
        {8, "a missing name list", {}},
        {9,
         "button row at position 7 takes row 2",
         {"b2/anime_1", "b2/tap_hold", "b2/tap_cancel", "b2/tap_fin"}},
        {10, "button row at position 8 without its row", {}},
    };
    const auto& records = manager()->getAnimeDataList();
    ASSERT_EQ(records.size(), 11u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(records[static_cast<size_t>(c.id)].animeNames, c.names);
        EXPECT_EQ(records[static_cast<size_t>(c.id)].animeCount, static_cast<int>(c.names.size()));
    }
    // The message names the catalogue id, 10, and not the position 8 within the list.
    EXPECT_TRUE(driver_.hasLogLine("-- AnimeManager: button animation 10 has no row in short.csv --"));
}

// Places each cell-list layout at a list position that is read that way: choice at position 0 and
// main position 37, cell-map choice at 1 and 2, default at 3, and the button layout for kind 4.
// Fields that a layout does not fill must stay empty.
TEST_F(AnimeManagerTest, CellListFormsByPositionAndKind) {
    // The choice form: cell-map and cell choices per part; a count of 0 keeps the part's index, a count
    // beyond the columns stops at the last column there is.
    package_.write("res/csv/ssbpCellList/choice.csv",
                   csv({"parts", "ssceNum", "ssce1", "ssce2", "cellNum", "cell1", "cell2", "cell3"},
                       {{"head", "2", "m0", "m1", "3", "c0", "c1", "c2"},
                        {"body", "0", "", "", "1", "c9", "", ""},
                        {"legs", "1000000", "m2", "m3", "-1", "", "", ""}}));
    // Here the cell is fixed per part and the map is a choice. ssceNum says how many map columns
    // count: leg has 1, so its blank ssce2 is not taken as a name.
    package_.write("res/csv/ssbpCellList/mapchoice.csv",
                   csv({"parts", "cell", "ssceNum", "ssce1", "ssce2"},
                       {{"arm", "a0", "2", "s0", "s1"}, {"leg", "l0", "1", "s2", ""}}));
    package_.write("res/csv/ssbpCellList/default.csv",
                   csv({"parts", "ssce", "cell"}, {{"p0", "map0", "c0"}, {"p1", "map1", "c1"}}));
    package_.write("res/csv/ssbpCellList/button.csv", csv({"name"}, {{"b_00"}, {"b_01"}, {"b_02"}}));
    package_.write("res/csv/ssbpAnime/buttons.csv", csv({"name"}, {{"bt"}}));
    addProject("x", {"x/x"});
    addList("csv/ssbpListGlobal.csv", {{"x", "choice.csv"},
                                       {"x", "mapchoice.csv"},
                                       {"x", "mapchoice.csv"},
                                       {"x", "default.csv"},
                                       {"x", "none"},
                                       {"x", "button.csv", 0, 4, "buttons.csv"}});
    // 38 rows make position 37 the last one. Six global rows come first, so main position p has id
    // p + 6: position 37 is id 43, and the movie row after it is id 44.
    std::vector<ListRow> main(38, ListRow{"x", "default.csv"});
    main[0] = {"x", "choice.csv"};
    main[1] = {"x", "mapchoice.csv"};
    main[37] = {"x", "choice.csv"};
    addList("csv/ssbpList.csv", main);
    addList("csv/ssbpListMovie.csv", {{"x", "choice.csv"}});

    manager()->init();

    anime_data choice;
    choice.partNames = {"head", "body", "legs"};
    // body has a map count of 0 and keeps an empty entry, so entry 2 still belongs to legs. legs
    // asks for 1000000 maps and gets the two that have columns; its cell count of -1 gives an
    // empty entry in the list below.
    choice.ssceLists = {{"m0", "m1"}, {}, {"m2", "m3"}};
    choice.cellLists = {{"c0", "c1", "c2"}, {"c9"}, {}};
    anime_data mapChoice;
    mapChoice.partNames = {"arm", "leg"};
    mapChoice.partCell = {"a0", "l0"};
    mapChoice.ssceLists = {{"s0", "s1"}, {"s2"}};
    anime_data byDefault;
    byDefault.partNames = {"p0", "p1"};
    byDefault.partSsce = {"map0", "map1"};
    byDefault.partCell = {"c0", "c1"};
    anime_data button;
    button.partNames = {"button_01", "button_01", "button_01"};
    button.partSsce = {"ui_button", "ui_button", "ui_button"};
    button.partCell = {"b_00", "b_01", "b_02"};
    const anime_data none;

    struct Case {
        int id;
        const char* what;
        const anime_data* expected;
    };
    const Case cases[] = {
        {0, "global position 0: choice form", &choice},
        {1, "position 1: cell-map choice form", &mapChoice},
        {2, "position 2: cell-map choice form", &mapChoice},
        {3, "position 3: default form", &byDefault},
        {4, "no cell list", &none},
        {5, "button row: button form", &button},
        {6, "main position 0: choice form", &choice},
        {7, "main position 1", &mapChoice},
        {9, "main position 3: default form", &byDefault},
        {43, "main position 37: choice form", &choice},
        {44, "movie position 0: choice form", &choice},
    };
    const auto& records = manager()->getAnimeDataList();
    ASSERT_EQ(records.size(), 45u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const anime_data& got = records[static_cast<size_t>(c.id)];
        EXPECT_EQ(got.partNames, c.expected->partNames);
        EXPECT_EQ(got.partSsce, c.expected->partSsce);
        EXPECT_EQ(got.partCell, c.expected->partCell);
        EXPECT_EQ(got.ssceLists, c.expected->ssceLists);
        EXPECT_EQ(got.cellLists, c.expected->cellLists);
    }
    // The log names the first column that was asked for and not found: legs wants a third map, and
    // the file ends at ssce2.
    EXPECT_TRUE(driver_.hasLogLine("-- AnimeManager: res/csv/ssbpCellList/choice.csv lacks column ssce3 --"));
}

TEST_F(AnimeManagerTest, BlockAnimationIdsByBlockType) {
    package_.write("json/blockAnimeId.json",
                   R"([{"anime_id": [5, 6, 7]}, {"anime_id": []}, {"other": 1}, {"anime_id": [40]}])");

    manager()->init();

    using Ids = std::vector<int>;
    EXPECT_EQ(manager()->getAnimeBlockListCount(), 4u);
    EXPECT_EQ(manager()->getAnimeBlockId(0), (Ids{5, 6, 7}));
    // An empty or absent list reads as {0}: the chips index the list's first entry.
    EXPECT_EQ(manager()->getAnimeBlockId(1), Ids{0});
    EXPECT_EQ(manager()->getAnimeBlockId(2), Ids{0});
    EXPECT_EQ(manager()->getAnimeBlockId(3), Ids{40});
    // 4 is the first type past the table and -1 lies below it. Both must give the fallback list
    // and not read outside the table.
    for (int beyond : {4, 5, 1000, -1}) EXPECT_EQ(manager()->getAnimeBlockId(beyond), Ids{0}) << beyond;
}

TEST_F(AnimeManagerTest, RegistryTagsPausesAndReleases) {
    addProject("p", {"p/a", "p/b"});
    // The type column decides the class: 1 makes an AnimeEffect, 0 and 2 make a plain sprite.
    addList("csv/ssbpListGlobal.csv", {{"p", "none", 0}, {"p", "none", 1}, {"p", "none", 2}});
    manager()->init();
    engine::Scene* scene = engine::Scene::create();
    driver_.runScene(scene);

    AnimeSprite* plain = manager()->createAnime(0, 0);
    AnimeSprite* effect = manager()->createAnime(1, 1);
    AnimeSprite* other = manager()->createAnime(2, 2);
    ASSERT_TRUE(plain && effect && other);
    EXPECT_EQ(dynamic_cast<AnimeEffect*>(plain), nullptr);
    EXPECT_NE(dynamic_cast<AnimeEffect*>(effect), nullptr);
    EXPECT_EQ(dynamic_cast<AnimeEffect*>(other), nullptr);
    EXPECT_EQ(plain->getTag(), 0);
    EXPECT_EQ(effect->getTag(), 1);
    EXPECT_EQ(other->getTag(), 2);
    EXPECT_EQ(plain->getParent(), nullptr);
    EXPECT_EQ(manager()->getSpriteList(), (std::vector<AnimeSprite*>{plain, effect, other}));
    EXPECT_EQ(manager()->getSpriteCount(), 3);
    scene->addChild(plain);
    scene->addChild(other);
    driver_.step();  // drains the creation references: the registry and the scene remain
    EXPECT_EQ(plain->getReferenceCount(), 2u);
    // effect has no parent, so the registry's reference alone keeps it alive.
    EXPECT_EQ(effect->getReferenceCount(), 1u);

    // The global pause spares exactly the sprites made with flag 1; the indexed one reaches any.
    manager()->setPause(true);
    EXPECT_TRUE(plain->getPlayer()->isAnimePaused());
    EXPECT_FALSE(effect->getPlayer()->isAnimePaused());
    EXPECT_TRUE(other->getPlayer()->isAnimePaused());
    manager()->setPause(false);
    EXPECT_FALSE(plain->getPlayer()->isAnimePaused());
    EXPECT_FALSE(other->getPlayer()->isAnimePaused());
    manager()->setPause(1, true);
    EXPECT_TRUE(effect->getPlayer()->isAnimePaused());
    manager()->setPause(3, true);
    EXPECT_TRUE(driver_.hasLogLine("-- AnimeManager::setPause: no sprite 3 --"));

    manager()->removeSprite(nullptr);
    EXPECT_EQ(manager()->getSpriteCount(), 3);

    // Given back, a sprite lives on while its parent holds it, and goes with its parent's reference.
    bool plainGone = false;
    // The sentinel sets its flag when it is destroyed, which happens together with the sprite that
    // owns it. This shows the end of the sprite without touching a pointer that may be dead.
    plain->addChild(Sentinel::create(&plainGone));
    // Drains the sentinel's creation reference. Otherwise it would outlive the sprite and the flag
    // would stay false.
    driver_.step();
    manager()->removeSprite(plain);
    EXPECT_EQ(manager()->getSpriteList(), (std::vector<AnimeSprite*>{effect, other}));
    EXPECT_EQ(manager()->getSpriteCount(), 2);
    EXPECT_FALSE(plainGone);
    // The parent holds the last reference, so the sprite is destroyed inside this call and plain
    // must not be used after it.
    plain->removeFromParent();
    EXPECT_TRUE(plainGone);

    // clearSprite lets go of every sprite: one without another owner is destroyed.
    bool effectGone = false;
    effect->addChild(Sentinel::create(&effectGone));
    driver_.step();
    manager()->clearSprite();
    // effect had the registry as its one owner and is gone, while other stays in the scene on its
    // parent's reference.
    EXPECT_TRUE(effectGone);
    EXPECT_TRUE(manager()->getSpriteList().empty());
    EXPECT_EQ(manager()->getSpriteCount(), 0);
    EXPECT_TRUE(other->isRunning());
    EXPECT_EQ(other->getReferenceCount(), 1u);
    EXPECT_EQ(manager()->createAnime(0, 0)->getTag(), 0);
}

// The catalogue has the single id 0, so 1 is just past the end and -1 below it. createAnime gives
// a sprite without animations in both cases, not null, and still registers it; setAnime on it
// returns false.
TEST_F(AnimeManagerTest, AnIdOutsideTheCatalogueGivesAnEmptySprite) {
    addProject("p", {"p/a"});
    addList("csv/ssbpListGlobal.csv", {{"p"}});
    manager()->init();

    for (int id : {1, -1}) {
        AnimeSprite* sprite = manager()->createAnime(id, 0);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getAnimeCount(), 0);
        EXPECT_FALSE(sprite->setAnime(0));
        EXPECT_TRUE(
            driver_.hasLogLine("-- AnimeManager::createAnime: no animation " + std::to_string(id) + " --"));
    }
    EXPECT_EQ(manager()->getSpriteCount(), 2);
}

}  // namespace
