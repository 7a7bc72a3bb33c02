/*
 * Checks the set-top-box screens' layout rows and the widget records attached to them: counts, row
 * rules, known exceptions, the order of the widgets and the printed tables. The fixture empties
 * the 74 entries, writes the rows, attaches the widgets and then copies the result, so most tests
 * read that copy. Widget order matters as much as content, because a widget's index is its place
 * among those of its kind on the screen. Other tests go back to the shared UiManager to fill it
 * again, ask for ids outside a set or build a real screen from an entry.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "anime/AnimeManager.h"
#include "engine/scene/Scene.h"
#include "engine/system/FileUtils.h"
#include "engine/testing/Driver.h"
#include "support/LogCapture.h"
#include "ui/BaseUI.h"
#include "ui/UiManager.h"
#include "ui/tables/StbLayoutTable.h"
#include "ui/tables/StbWidgetPathTable.h"

namespace {

// The ids run from 0 to 73.
constexpr int kScreens = UiManager::kSetTopBoxScreenCount;

std::string where(int screen, size_t row) {
    return "set-top-box screen " + std::to_string(screen) + " row " + std::to_string(row) + ": ";
}

// The two sets differ in length, and asking for an id past the end of a set logs a line, so the
// loop's bound has to follow stb. The result holds copies in id order, so two calls can be
// compared with == to see whether a whole set changed.
std::vector<UI_Screen> entries(int stb) {
    const int count = stb == 0 ? UiManager::kPhoneScreenCount : kScreens;
    std::vector<UI_Screen> all;
    for (int id = 0; id < count; ++id) all.push_back(UiManager::getInstance()->getUiInfo(id, stb));
    return all;
}

// Puts a slash before each name but the first: {"Panel_01", "Image_01"} becomes
// "Panel_01/Image_01".
std::string pathOf(const UI_Part& part) {
    std::string path;
    for (const std::string& name : part.path) path += (path.empty() ? "" : "/") + name;
    return path;
}

// Both set-top-box fills, run from empty entries, so no earlier test's state shows.
class StbTablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        UiManager* store = UiManager::getInstance();
        // The store is shared by the whole process, so entries filled by an earlier test have to
        // go first.
        for (int id = 0; id < kScreens; ++id) store->setUiInfo(id, 1, {});
        LogCapture log;
        // The rows come first, as the widget fill attaches its records to rows that are already
        // there.
        store->setUiParamSTB();
        store->setCsbPartsInfoSTB();
        EXPECT_TRUE(log.lines().empty()) << "the fills logged: " << log.lines().front();
        entries_ = entries(1);
    }

    // at() throws on a screen or row that is missing, so a lost row fails the test instead of
    // reading past the end.
    const UI_State& row(int screen, int r) const { return entries_.at(screen).states.at(r); }

    std::vector<UI_Screen> entries_;
};

TEST_F(StbTablesTest, EveryEntryHoldsItsIdAndRowsThatKeepTheTablesRules) {
    int rows = 0, anime = 0, layout = 0, reservedZero = 0, single = 0;
    std::set<std::string> files;
    for (int id = 0; id < kScreens; ++id) {
        const UI_Screen& entry = entries_[id];
        EXPECT_EQ(entry.id, id);
        EXPECT_EQ(entry.partCount, static_cast<int>(entry.states.size())) << "entry " << id;
        ASSERT_FALSE(entry.states.empty()) << "entry " << id;
        single += entry.states.size() == 1;
        for (size_t r = 0; r < entry.states.size(); ++r) {
            const UI_State& s = entry.states[r];
            ++rows;
            reservedZero += s.reserved == 0;
            // Only layout rows may have 0 here; animation rows are held to -1.
            EXPECT_TRUE(s.reserved == -1 || (s.reserved == 0 && s.type == StateLayout)) << where(id, r);
            if (s.type == StateAnime) {
                ++anime;
                EXPECT_TRUE(s.animeId == 12 || s.animeId == 17 || (s.animeId >= 20 && s.animeId <= 49))
                    << where(id, r) << s.animeId;
                EXPECT_EQ(s.x, 0) << where(id, r);
            } else {
                ++layout;
                EXPECT_EQ(s.animeId, 0) << where(id, r);
                // rfind with position 0 can match only at the start, so this tests for a prefix.
                EXPECT_EQ(s.name.rfind("csb/", 0), 0u) << where(id, r) << s.name;
                EXPECT_EQ(s.name.substr(s.name.size() - 4), ".csb") << where(id, r) << s.name;
                files.insert(s.name);
            }
            // A parent is -1, -2 or an earlier animation row; its part name is given exactly then.
            EXPECT_GE(s.parent, -2) << where(id, r);
            // The cast keeps the comparison signed; against a size_t, a parent of -1 would turn
            // into a huge number and fail. For row 0 the two bounds leave -1 and -2.
            EXPECT_LT(s.parent, static_cast<int>(r)) << where(id, r);
            if (s.parent >= 0) {
                EXPECT_EQ(entry.states[s.parent].type, StateAnime) << where(id, r);
                EXPECT_EQ(s.partName.rfind("ray_0", 0), 0u) << where(id, r) << s.partName;
            } else {
                EXPECT_TRUE(s.partName.empty()) << where(id, r) << s.partName;
            }
            const bool guideBar = (id == 2 || id == 68) && r == 1;
            // A background counts here only when it hangs on another row. Screen 17's stands on
            // its own with parent -2, so its y has to be 0.
            const bool background = s.name == "csb/stb_bg.csb" && s.parent >= 0;
            EXPECT_EQ(s.y, guideBar ? -1022 : background ? -1080 : 0) << where(id, r);
        }
    }
    // 91 animation rows and 96 layout rows make 187 in all.
    EXPECT_EQ(rows, StbLayoutTable::kRowCount);
    EXPECT_EQ(anime, 91);
    EXPECT_EQ(layout, 96);
    // Fewer than the 96 layout rows, since some files serve more than one row.
    EXPECT_EQ(files.size(), 81u);
    EXPECT_EQ(reservedZero, 15);
    EXPECT_EQ(single, 38);
}

TEST_F(StbTablesTest, TheSetsShapesAndItsExceptions) {
    EXPECT_EQ(entries_[0].partCount, 2);
    EXPECT_EQ(entries_[73].partCount, 1);
    // On screens 2 and 68 these are two leading rows and the eleven guide files of rows 2 to 12.
    for (int id : {2, 53, 68}) EXPECT_EQ(entries_[id].partCount, 13) << id;

    // Screen 17: the background alone, at (960, 0) on the screen; in a window it sits on the root.
    EXPECT_EQ(row(17, 0).name, "csb/stb_bg.csb");
    EXPECT_EQ(row(17, 0).parent, -2);
    EXPECT_EQ(row(17, 0).x, 960);
    EXPECT_EQ(row(15, 1).name, "csb/stb_bg.csb");
    EXPECT_EQ(row(15, 1).parent, 0);
    EXPECT_EQ(row(15, 1).x, 960);
    // Screen 71 has no root row: its animation is centred, its file half of 400 along.
    EXPECT_EQ(row(71, 0).parent, -1);
    EXPECT_EQ(row(71, 0).animeId, 49);
    EXPECT_EQ(row(71, 0).width, 400);
    EXPECT_EQ(row(71, 1).x, 200);
    // The only false flags of their kinds.
    int falseLayoutFlags = 0;
    for (int id = 0; id < kScreens; ++id) {
        for (size_t r = 0; r < entries_[id].states.size(); ++r) {
            const UI_State& s = entries_[id].states[r];
            if (s.type == StateLayout && !s.touchable) {
                ++falseLayoutFlags;
                EXPECT_EQ(s.name, "csb/stb_title_01.csb") << where(id, r);
            }
            // Picks the screens made of a button animation and one more row; of these, only screen
            // 26 has a body that takes no touches.
            if (s.type == StateAnime && s.name == "stb_button" && r == 0 && entries_[id].partCount == 2) {
                EXPECT_EQ(s.touchable, id != 26) << where(id, r);
            }
        }
    }
    EXPECT_EQ(falseLayoutFlags, 1);
    // Each animation id names one animation across the set.
    std::map<int, std::string> names;
    for (const UI_Screen& entry : entries_) {
        for (const UI_State& s : entry.states) {
            if (s.type != StateAnime) continue;
            // emplace keeps the first name met for an id, so each later row with that id is
            // compared with it.
            auto [it, added] = names.emplace(s.animeId, s.name);
            EXPECT_EQ(it->second, s.name) << "animation " << s.animeId;
        }
    }
    EXPECT_EQ(names.at(21), "stb_command");
    EXPECT_EQ(names.at(33), "stb_temp_anime_02");
    EXPECT_EQ(names.at(38), "stb_button");
    // Screens 2 and 68 differ only in their guide files.
    for (int r = 0; r < 13; ++r) {
        // Copies, so the change of name below doesn't reach entries_.
        UI_State a = row(2, r), b = row(68, r);
        if (r >= 2) {
            // The guide files are numbered from 1, starting at row 2: row 2 gives "01", row 10
            // gives "09", and row 12 gives "11" without a leading zero.
            const std::string number = (r - 1 < 10 ? "0" : "") + std::to_string(r - 1);
            EXPECT_EQ(a.name, "csb/stb_ope_" + number + "_c.csb");
            EXPECT_EQ(b.name, "csb/stb_ope_" + number + "_r.csb");
            // Once both names are checked they are made equal, so the comparison below covers the
            // remaining fields.
            a.name = b.name;
        }
        EXPECT_EQ(a, b) << "row " << r;
    }
}

TEST_F(StbTablesTest, EveryWidgetRecordSitsOnALayoutRowAndTheCountsHold) {
    std::map<int, int> byKind;
    int records = 0, rowsWithRecords = 0, oneName = 0;
    std::set<int> screens;
    for (int id = 0; id < kScreens; ++id) {
        // Counted anew for each screen, because the limit of 32 widgets of one kind applies to a
        // screen and not to the whole set.
        std::map<int, int> perKind;
        for (size_t r = 0; r < entries_[id].states.size(); ++r) {
            const UI_State& s = entries_[id].states[r];
            if (s.widgets.empty()) continue;
            EXPECT_EQ(s.type, StateLayout) << where(id, r);
            ++rowsWithRecords;
            screens.insert(id);
            for (const UI_Part& part : s.widgets) {
                ++records;
                ++byKind[part.kind];
                ++perKind[part.kind];
                ASSERT_FALSE(part.path.empty()) << where(id, r);
                EXPECT_EQ(part.path[0], "Panel_01") << where(id, r) << pathOf(part);
                EXPECT_LE(part.path.size(), 2u) << where(id, r) << pathOf(part);
                // A path of one name is the panel itself, which is filed as a plain node.
                if (part.path.size() == 1) {
                    ++oneName;
                    EXPECT_EQ(part.kind, PartNode) << where(id, r);
                }
            }
        }
        for (const auto& [kind, count] : perKind) EXPECT_LE(count, 32) << "screen " << id << " kind " << kind;
    }
    // The four kinds below add up to the same number: 141 + 36 + 116 + 60 = 353.
    EXPECT_EQ(records, StbWidgetPathTable::kRecordCount);
    EXPECT_EQ(rowsWithRecords, 90);
    EXPECT_EQ(screens.size(), 59u);
    // These are the panels of rows 2 to 12 on screens 2 and 68, eleven on each.
    EXPECT_EQ(oneName, 22);
    EXPECT_EQ(byKind,
              (std::map<int, int>{{PartText, 141}, {PartBMFont, 36}, {PartNode, 116}, {PartImage, 60}}));
    // The 15 screens without records; with the 59 counted above they make up all 74.
    for (int id : {1, 10, 11, 14, 17, 22, 29, 33, 34, 35, 48, 50, 54, 57, 58}) {
        EXPECT_EQ(screens.count(id), 0u) << "screen " << id << " has records";
    }
    // Screens 44 and 45 do have records, but on rows other than row 1.
    EXPECT_TRUE(row(44, 1).widgets.empty());
    EXPECT_TRUE(row(45, 1).widgets.empty());
    for (int id : {15, 42, 55, 59, 61, 63, 72}) {
        // Fatal, because the next line reads the first record.
        ASSERT_EQ(row(id, 1).widgets.size(), 1u) << id;
        EXPECT_EQ(pathOf(row(id, 1).widgets[0]), "Panel_01/Image_01") << id;
    }
}

// The names of one kind on one screen in filing order: the index the screen builder gives each widget.
std::vector<std::string> filed(const UI_Screen& entry, int kind) {
    std::vector<std::string> names;
    for (const UI_State& s : entry.states) {
        for (const UI_Part& part : s.widgets) {
            // Takes the last name of the path, so the path must not be empty. A record for the
            // panel itself gives "Panel_01".
            if (part.kind == kind) names.push_back(part.path.back());
        }
    }
    return names;
}

TEST_F(StbTablesTest, WidgetsAreFiledInTableOrder) {
    using Names = std::vector<std::string>;
    // Indexes count within a kind: the image is image 0, and the two fonts after it are fonts 0
    // and 1, though they stand second and third in the row.
    ASSERT_EQ(row(0, 1).widgets.size(), 3u);
    EXPECT_EQ(row(0, 1).widgets[0], (UI_Part{PartImage, {"Panel_01", "Image_01"}}));
    EXPECT_EQ(row(0, 1).widgets[1], (UI_Part{PartBMFont, {"Panel_01", "BMFont_01"}}));
    EXPECT_EQ(row(0, 1).widgets[2], (UI_Part{PartBMFont, {"Panel_01", "BMFont_02"}}));
    EXPECT_TRUE(row(0, 0).widgets.empty());

    // The number in a name is not its index: Widget_03 is node 0 here. Sorting the records by name
    // would hand the wrong widget to code that asks by index.
    EXPECT_EQ(filed(entries_[8], PartNode), (Names{"Widget_03", "Widget_01", "Widget_02"}));
    EXPECT_EQ(filed(entries_[9], PartImage), (Names{"Image_deco", "Image_01", "Image_02"}));
    // SysFont_16 has index 5 and SysFont_06 only index 8, because the records of an earlier row
    // come before those of a later one.
    EXPECT_EQ(filed(entries_[24], PartText),
              (Names{"SysFont_01", "SysFont_02", "SysFont_03", "SysFont_04", "SysFont_05", "SysFont_16",
                     "SysFont_17", "SysFont_18", "SysFont_06", "SysFont_07", "SysFont_08", "SysFont_09",
                     "SysFont_10", "SysFont_11", "SysFont_12", "SysFont_13", "SysFont_14", "SysFont_15"}));
    EXPECT_EQ(filed(entries_[25], PartText),
              (Names{"SysFont_01", "SysFont_02", "SysFont_03", "SysFont_04", "SysFont_05", "SysFont_13",
                     "SysFont_14", "SysFont_15", "SysFont_16", "SysFont_17", "SysFont_06", "SysFont_07",
                     "SysFont_08", "SysFont_09", "SysFont_10", "SysFont_11", "SysFont_12"}));
    // Screen 53: five button rows of four texts and two images each, numbered across the rows.
    const Names texts = filed(entries_[53], PartText);
    ASSERT_EQ(texts.size(), 20u);
    // The same four names return on each row, so only the index tells them apart: text 5 is
    // SysFont_02 of the second button row, as 5 % 4 + 1 = 2.
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(texts[i], "SysFont_0" + std::to_string(i % 4 + 1)) << i;
    EXPECT_EQ(filed(entries_[53], PartImage).size(), 10u);
    // Four texts and two images on each row.
    for (int r = 8; r <= 12; ++r) EXPECT_EQ(row(53, r).widgets.size(), 6u) << r;
    // Screens 2 and 68: node k is the panel of row k + 2.
    for (int id : {2, 68}) {
        for (int r = 2; r <= 12; ++r) {
            ASSERT_EQ(row(id, r).widgets.size(), 1u) << where(id, r);
            EXPECT_EQ(row(id, r).widgets[0], (UI_Part{PartNode, {"Panel_01"}})) << where(id, r);
        }
    }
}

TEST_F(StbTablesTest, FillingAgainGivesTheSameEntriesAndLeavesThePhoneSetAlone) {
    UiManager* store = UiManager::getInstance();
    // Fills the phone set, so that the comparison at the end has real entries to watch.
    store->init();
    const std::vector<UI_Screen> phone = entries(0);
    const std::vector<UI_Screen> before = entries(1);
    // Run without writing the rows again, so the records are still attached: the fill has to
    // replace them, not append to them.
    store->setCsbPartsInfoSTB();
    EXPECT_EQ(entries(1), before) << "a second widget fill doubled records";
    store->setUiParamSTB();
    store->setCsbPartsInfoSTB();
    EXPECT_EQ(entries(1), before);
    EXPECT_EQ(entries(0), phone);
    // The phone start-up leaves the set-top-box entries as they are.
    store->init();
    EXPECT_EQ(entries(1), before);
}

// Serves the golden file and the printed text alike, so both are split by the same rule. A last
// line without a line end still counts, and an empty stream gives no lines.
std::vector<std::string> linesOf(std::istream& in) {
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Both dumps print the set exactly as the tables list it: each layout row with all its columns (a width,
// a file name, a flag) and each widget record in filing order, which gives the widgets their indexes.
TEST(StbTableDumps, PrintEveryRowAndRecordAsTheGoldenFiles) {
    struct Case {
        const char* golden;
        void (*dump)(std::ostream&);
        size_t lines;
    };
    const Case cases[] = {
        {"stb_layout_rows.tsv", StbLayoutTable::dump, StbLayoutTable::kRowCount},
        {"stb_widget_paths.tsv", StbWidgetPathTable::dump, StbWidgetPathTable::kRecordCount},
    };
    for (const Case& c : cases) {
        // Adds the golden file's name to each failure in this round of the loop, as both tables go
        // through the same checks.
        SCOPED_TRACE(c.golden);
        std::ifstream golden(std::string(TARVESSA_SOURCE_DIR "/tests/tables/stb/") + c.golden);
        ASSERT_TRUE(golden) << "missing golden file";
        const std::vector<std::string> expected = linesOf(golden);
        std::ostringstream out;
        {
            // Lives only for the dump, so the engine's log is back to normal before the
            // comparisons.
            LogCapture quiet;
            c.dump(out);
        }
        std::istringstream printed(out.str());
        const std::vector<std::string> lines = linesOf(printed);
        // Both counts are fatal checks, since the loop below uses one index for the two lists.
        ASSERT_EQ(expected.size(), c.lines);
        ASSERT_EQ(lines.size(), expected.size());
        for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
    }
}

TEST_F(StbTablesTest, IdsOutsideEachSetGiveAnEmptyEntry) {
    struct Case {
        int id;
        int stb;
    };
    // 74 and 145 are the first ids past each set. 218 is the position of the last set-top-box
    // screen, 145 + 73, which must not be reachable as a phone id.
    for (const Case& c : {Case{74, 1}, Case{-1, 1}, Case{145, 0}, Case{218, 0}, Case{1000, 1}}) {
        // A new capture for each case, so the count of one belongs to this lookup alone.
        LogCapture log;
        EXPECT_EQ(UiManager::getInstance()->getUiInfo(c.id, c.stb), UI_Screen{}) << c.id << " " << c.stb;
        EXPECT_EQ(log.count("no screen"), 1) << c.id;
    }
    // The last id that is still valid, one below the 74 refused above.
    EXPECT_EQ(UiManager::getInstance()->getUiInfo(73, 1).id, 73);
    // The loop's captures have ended by now. The end of a capture removes the engine's hook, so
    // two of them must not overlap.
    LogCapture log;
    EXPECT_FALSE(UiManager::getInstance()->setWidgets(0, 1, 0, {UI_Part{}})) << "row 0 is an animation row";
    EXPECT_FALSE(UiManager::getInstance()->setWidgets(74, 1, 0, {UI_Part{}}));
    // Both refusals log the same text, one for the row's type and one for the screen id.
    EXPECT_EQ(log.count("cannot set the widgets of set-top-box screen"), 2);
}

TEST_F(StbTablesTest, AScreenOfAnimationRowsOnlyBuildsWithNoWidgets) {
    // Screen 1: the root and eight command animations, whose ids the fixture catalogue holds.
    engine::testing::Driver driver;
    // The package root has to be set before the animation manager's init, which needs the fixture
    // package's catalogue.
    engine::FileUtils::getInstance()->setPackageRoot(TARVESSA_ASSETS_DIR);
    AnimeManager::getInstance()->resetForTesting();
    AnimeManager::getInstance()->init();
    engine::Scene* scene = engine::Scene::create();
    driver.runScene(scene);
    BaseUI* screen = BaseUI::create();
    screen->setData(1, 1);
    scene->addChild(screen);
    driver.step();
    // Nine parts and nine animations: the root and its eight commands, with no layout row among
    // them.
    EXPECT_EQ(screen->getPartCount(), 9);
    EXPECT_EQ(screen->getAnimeCount(), 9);
    // Goes through the widget kinds by their numbers, from PartButton to PartSlider.
    for (int kind = PartButton; kind <= PartSlider; ++kind)
        EXPECT_EQ(screen->getWidgetCount(kind), 0) << kind;
    // Both are shared by the process, so they are reset to keep the fixture package out of later
    // tests.
    AnimeManager::getInstance()->resetForTesting();
    engine::FileUtils::getInstance()->resetForTesting();
}

}  // namespace
