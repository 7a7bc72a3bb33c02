/*
 * Checks the table that lists, for each layout row of each phone screen, the widgets its code
 * addresses. The fixture initialises the shared UiManager before each test and copies its screens,
 * and most tests read those copies. Some tests replay the raw fills and records of
 * PhoneWidgetPathData against them, or compare the committed data with a fresh generator run.
 * Others pin totals and the per-kind indexes, which slotsOf() works out by walking a screen's rows
 * in order. The last two run fill() on a store with altered rows and parse the text of dump(). The
 * expected numbers are tied to one another, so a change to the data usually shows in several
 * tests.
 */
#include "ui/tables/PhoneWidgetPathTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "GeneratorRun.h"
#include "support/LogCapture.h"
#include "ui/UiManager.h"
#include "ui/tables/PhoneWidgetPathData.h"

namespace {

// Kinds are used directly as indexes into KindCounts, so they must run from 0 to 6. Braced counts
// in the tests follow that order: {9, 0, 2, 12, 0, 1, 0} is nine buttons, two texts, twelve
// bitmap-font labels and one image.
constexpr int kKinds = 7;
using KindCounts = std::array<int, kKinds>;

std::string where(int screen, int row) {
    return "screen " + std::to_string(screen) + " row " + std::to_string(row) + ": ";
}

// The separator goes in front of a name once something is already written, so {"Panel_01",
// "Button_06"} gives "Panel_01/Button_06" and an empty path gives an empty string.
std::string joined(const std::vector<std::string>& path) {
    std::string out;
    for (const std::string& name : path) out += (out.empty() ? "" : "/") + name;
    return out;
}

// The kind a record is filed under: a single name reaches no image or slider.
int filedKind(const UI_Part& part) {
    // Buttons, loading bars, texts and bitmap-font labels keep their kind whatever the length of
    // the path.
    if (part.kind >= PartButton && part.kind <= PartBMFont) return part.kind;
    // An image at {"Panel_01", "Image_01"} stays an image, while an image record naming just
    // "Panel_01" falls through to PartNode. So does a value outside the known kinds, which keeps
    // the result a valid index for KindCounts.
    if (part.path.size() >= 2 && (part.kind == PartImage || part.kind == PartSlider)) return part.kind;
    return PartNode;
}

// One filed widget: its row, the kind it is filed under, its index within that kind, and its path.
struct Slot {
    // Position in the screen's states, counting animation rows too, so it matches the row numbers
    // of the fills.
    int row;
    int kind;
    // Zero-based and counted over the whole screen, not restarted at each row.
    int index;
    std::string path;
};

// The numbering every screen's code relies on: per kind over the layout rows in row order, then in
// list order, each record taking an index whether or not its widget exists.
std::vector<Slot> slotsOf(const UI_Screen& screen) {
    std::vector<Slot> slots;
    // Must start at zero and live outside the row loop: on screen 0 row 2 ends with button 5, and
    // the next button, on row 16, gets index 6.
    KindCounts next{};
    for (int r = 0; r < screen.partCount; ++r) {
        const UI_State& row = screen.states[r];
        // Animation rows take no index, but r still counts them.
        if (row.type != StateLayout) continue;
        for (const UI_Part& part : row.widgets) {
            const int kind = filedKind(part);
            // A repeated path gets a fresh index each time: screen 45 lists Panel_01/Widget_03
            // twice on row 4, as nodes 3 and 4. Dropping the duplicate would shift each later node
            // of that screen down by one.
            slots.push_back({r, kind, next[kind]++, joined(part.path)});
        }
    }
    return slots;
}

// Tallies by filed kind, so a one-name image or slider would count as a node here, unlike in
// KindAndPathLengthTotals, which counts the kind as recorded.
KindCounts countsOf(const UI_Screen& screen) {
    KindCounts counts{};
    for (const Slot& slot : slotsOf(screen)) ++counts[slot.kind];
    return counts;
}

class PhoneWidgetPathTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        LogCapture quiet;
        store_->init();
        // Ids are pushed in ascending order from 0, so entries_[id] is the screen with that id;
        // the tests index it that way.
        for (int id = 0; id < UiManager::kPhoneScreenCount; ++id)
            entries_.push_back(store_->getUiInfo(id, 0));
    }
    void TearDown() override {
        LogCapture quiet;
        // The store outlives the test, and RefusesFillsWhoseRowDoesNotMatch leaves altered rows in
        // it, so it is initialised again for whatever runs next.
        store_->init();
    }

    UiManager* store_ = UiManager::getInstance();
    // Copies taken right after init(). They stay as they were when a test edits the store, and so
    // can serve as the expected value afterwards.
    std::vector<UI_Screen> entries_;
};

TEST_F(PhoneWidgetPathTableTest, GeneratedDataMatchesItsSource) {
    widget_tests::GeneratorRun generator;
    // An output of "." puts the generated file straight into the temporary folder, where it is
    // read next. A non-zero status stops the test before any comparison.
    ASSERT_EQ(generator.run("tools/widget_paths/generate.py", "."), 0)
        << "python3 tools/widget_paths/generate.py failed";
    const std::string fresh = widget_tests::readFile(generator.dir() / "PhoneWidgetPathData.cpp");
    const std::string committed =
        widget_tests::readFile(TARVESSA_SOURCE_DIR "/Classes/ui/tables/PhoneWidgetPathData.cpp");
    // readFile() gives an empty string for a file it cannot open, so without this check two
    // unreadable files would compare equal and pass.
    ASSERT_FALSE(fresh.empty());
    // Compared as a plain bool so that a mismatch prints this message and not the full text of
    // both files.
    EXPECT_TRUE(fresh == committed) << "Classes/ui/tables/PhoneWidgetPathData.cpp differs from what "
                                       "tools/widget_paths/generate.py makes of phone_widget_paths.txt";
}

TEST_F(PhoneWidgetPathTableTest, EveryFillMeetsItsLayoutRowAndNothingIsRefused) {
    {
        // The capture covers just this second init(). Messages from other parts of the store are
        // let through; a line naming PhoneWidgetPathTable means a fill was turned down.
        LogCapture log;
        store_->init();
        for (const std::string& line : log.lines()) {
            EXPECT_EQ(line.find("PhoneWidgetPathTable"), std::string::npos) << line;
        }
    }
    for (const PhoneWidgetPathData::Fill& fill : PhoneWidgetPathData::fills()) {
        const std::string at = where(fill.screen, fill.row);
        // The screen and row checks are ASSERTs because the lines below index entries_ and states
        // with these values; the later checks can fail without harm to the loop.
        ASSERT_TRUE(fill.screen >= 0 && fill.screen < UiManager::kPhoneScreenCount) << at;
        const UI_Screen& entry = entries_[fill.screen];
        ASSERT_LT(fill.row, entry.partCount) << at << "the layout table has no such row";
        const UI_State& row = entry.states[fill.row];
        EXPECT_EQ(row.type, StateLayout) << at << "not a layout row";
        // The file name ties a fill to its row: if rows are inserted or reordered in the layout
        // table, the row number may still exist but load another layout.
        EXPECT_EQ(row.name, fill.file) << at << "another layout file";
        EXPECT_GT(fill.count, 0) << at << "an empty fill";
    }
}

TEST_F(PhoneWidgetPathTableTest, EachRowEndsWithExactlyItsListAndOnlyScreen49Row5IsAppendedTo) {
    // Rebuilds the lists from the raw data, independently of fill(), keyed by screen and row.
    std::map<std::pair<int, int>, std::vector<UI_Part>> expected;
    int appends = 0;
    const auto records = PhoneWidgetPathData::records();
    for (const PhoneWidgetPathData::Fill& fill : PhoneWidgetPathData::fills()) {
        // operator[] creates an empty list the first time a row is seen, so emptiness tells
        // whether an earlier fill has already reached it. A plain fill needs it empty, an append
        // needs it non-empty.
        std::vector<UI_Part>& list = expected[{fill.screen, fill.row}];
        if (fill.append) {
            ++appends;
            EXPECT_FALSE(list.empty()) << where(fill.screen, fill.row) << "appended before its fill";
            EXPECT_EQ((std::pair<int, int>{fill.screen, fill.row}), (std::pair<int, int>{49, 5}))
                << "appended";
        } else {
            EXPECT_TRUE(list.empty()) << where(fill.screen, fill.row) << "filled twice";
        }
        // A fill owns the slice of count records starting at first in the shared record array, and
        // each record's path is the first length names of its path array.
        for (const auto& record : records.subspan(fill.first, fill.count)) {
            list.push_back(UI_Part{record.kind, {record.path, record.path + record.length}});
        }
    }
    EXPECT_EQ(appends, 1);
    // The append extends a list that its plain fill must already have set, so it has to stay last
    // in the fills.
    EXPECT_EQ(PhoneWidgetPathData::fills().back().append, true) << "the append runs after every fill";

    for (const UI_Screen& entry : entries_) {
        for (int r = 0; r < entry.partCount; ++r) {
            // Rows without a fill are compared with an empty list, so widgets turning up on an
            // unlisted row or an animation row fail here as well.
            auto it = expected.find({entry.id, r});
            const std::vector<UI_Part> none;
            EXPECT_EQ(entry.states[r].widgets, it == expected.end() ? none : it->second)
                << where(entry.id, r);
        }
    }

    const std::vector<UI_Part>& row4 = entries_[49].states.at(4).widgets;
    const std::vector<UI_Part>& row5 = entries_[49].states.at(5).widgets;
    // The sizes are asserted first because std::equal reads as many elements from row 5 as row 4
    // has, and back() needs a non-empty list. Row 5's 28 records are row 4's 27 plus the appended
    // text.
    ASSERT_EQ(row4.size(), 27u);
    ASSERT_EQ(row5.size(), 28u);
    EXPECT_TRUE(std::equal(row4.begin(), row4.end(), row5.begin())) << "row 5 begins with row 4's list";
    EXPECT_EQ(row5.back(), (UI_Part{PartText, {"Panel_01", "SysFont_05"}}));
}

TEST_F(PhoneWidgetPathTableTest, RecordCountsOfEachScreenRange) {
    struct Range {
        int first, last;
        int records, listedRows, rowsWithoutList;
    };
    // The ranges join without gaps from screen 0 to 144. Their records add up to 1180, the line
    // count of the dump, and their listed rows to 214, the row count in KindAndPathLengthTotals.
    // With the 24 rows without a list that makes 238 layout rows.
    const Range ranges[] = {
        {0, 17, 111, 24, 7},  {18, 37, 128, 20, 2}, {38, 49, 170, 28, 2},  {50, 59, 82, 15, 1},
        {60, 70, 163, 21, 1}, {71, 94, 200, 34, 4}, {95, 116, 156, 29, 5}, {117, 144, 170, 43, 2},
    };
    for (const Range& range : ranges) {
        int records = 0, listed = 0, bare = 0;
        for (int id = range.first; id <= range.last; ++id) {
            for (const UI_State& row : entries_[id].states) {
                // Animation rows count in neither column; they are just checked to hold no
                // widgets.
                if (row.type != StateLayout) {
                    EXPECT_TRUE(row.widgets.empty()) << "screen " << id << ": an animation row has widgets";
                    continue;
                }
                records += static_cast<int>(row.widgets.size());
                (row.widgets.empty() ? bare : listed) += 1;
            }
        }
        const std::string at = "screens " + std::to_string(range.first) + " to " + std::to_string(range.last);
        EXPECT_EQ(records, range.records) << at;
        EXPECT_EQ(listed, range.listedRows) << at;
        EXPECT_EQ(bare, range.rowsWithoutList) << at;
    }
}

TEST_F(PhoneWidgetPathTableTest, KindAndPathLengthTotals) {
    KindCounts kinds{};
    std::map<size_t, int> lengths;
    int names = 0, rows = 0;
    std::set<int> screens;
    std::set<std::pair<int, int>> threeNameRows;
    size_t longest = 0;
    std::pair<int, int> longestAt;
    for (const UI_Screen& entry : entries_) {
        for (int r = 0; r < entry.partCount; ++r) {
            const std::vector<UI_Part>& list = entry.states[r].widgets;
            if (list.empty()) continue;
            ++rows;
            screens.insert(entry.id);
            // Strictly greater, so on a tie the earliest row would be kept.
            if (list.size() > longest) longest = list.size(), longestAt = {entry.id, r};
            for (const UI_Part& part : list) {
                const std::string at = where(entry.id, r) + joined(part.path) + ": ";
                ASSERT_TRUE(part.kind >= 0 && part.kind < kKinds) << at << "kind " << part.kind;
                ASSERT_TRUE(part.path.size() >= 1 && part.path.size() <= 3) << at << "path length";
                EXPECT_EQ(part.path.front(), "Panel_01") << at;
                // With this rule met, the recorded kind and the kind slotsOf() files under agree,
                // because filedKind() changes one-name images and sliders.
                if (part.path.size() == 1) {
                    EXPECT_EQ(part.kind, PartNode) << at << "a one-name path";
                }
                if (part.path.size() == 3) threeNameRows.insert({entry.id, r});
                ++kinds[part.kind];
                ++lengths[part.path.size()];
                names += static_cast<int>(part.path.size());
            }
        }
    }
    // Both breakdowns cover the same 1180 records: the seven kinds add up to it, and so do 67 +
    // 1059 + 54 path lengths. The name total follows from the lengths: 67 + 2 * 1059 + 3 * 54 =
    // 2347.
    EXPECT_EQ(kinds, (KindCounts{91, 2, 402, 154, 336, 192, 3}));
    EXPECT_EQ(lengths, (std::map<size_t, int>{{1, 67}, {2, 1059}, {3, 54}}));
    EXPECT_EQ(names, 2347);
    EXPECT_EQ(rows, 214);
    // The ten screens listed with empty counts in WidgetCountsOfScreensByKind bring this to 145,
    // ids 0 to 144.
    EXPECT_EQ(screens.size(), 135u);
    // Screen 37 has its widgets on this one row: its counts by kind, 8 + 16 + 12 + 3 + 17, also
    // give 56.
    EXPECT_EQ(longest, 56u);
    EXPECT_EQ(longestAt, (std::pair<int, int>{37, 0}));
    EXPECT_EQ(threeNameRows,
              (std::set<std::pair<int, int>>{{37, 0}, {49, 4}, {49, 5}, {56, 0}, {57, 0}, {139, 0}}));
}

TEST_F(PhoneWidgetPathTableTest, EachLastNameCarriesItsKind) {
    // Name stems per kind; a node is a panel, a holder or a scroll view.
    const std::vector<std::vector<std::string>> stems = {
        {"Button_"},
        {"LoadingBar_"},
        {"SysFont_"},
        {"BMFont_"},
        {"Panel_", "Widget_", "ScrollView_"},
        {"Image_", "Null_icon_", "Null_Icon_"},
        {"Slider_"},
    };
    std::set<std::string> capitalIcons;
    for (const UI_Screen& entry : entries_) {
        for (int r = 0; r < entry.partCount; ++r) {
            for (const UI_Part& part : entry.states[r].widgets) {
                const std::string& last = part.path.back();
                bool matches = false;
                for (const std::string& stem : stems.at(part.kind))
                    matches = matches || last.rfind(stem, 0) == 0;
                // rfind with position 0 matches only at the start of the name, so Image_b_05
                // passes as an image but a stem further in would not count. The match is
                // case-sensitive, hence the two spellings of the icon stem.
                EXPECT_TRUE(matches) << where(entry.id, r) << last << " as kind " << part.kind;
                // Visits the names between first and last: one for a three-name path, none for
                // shorter ones. Such a panel must be numbered, so Panel_deco is accepted as a last
                // name but not here.
                for (size_t i = 1; i + 1 < part.path.size(); ++i) {
                    EXPECT_EQ(part.path[i].rfind("Panel_0", 0), 0u)
                        << where(entry.id, r) << joined(part.path);
                }
                if (last.rfind("Null_Icon_", 0) == 0) capitalIcons.insert(where(entry.id, r) + last);
            }
        }
    }
    EXPECT_EQ(capitalIcons,
              (std::set<std::string>{"screen 67 row 0: Null_Icon_01", "screen 67 row 0: Null_Icon_02"}));
}

TEST_F(PhoneWidgetPathTableTest, EveryScreenStaysWithinTheSlotsAndTheFullestAreKnown) {
    KindCounts most{};
    std::array<std::set<int>, kKinds> fullest;
    for (const UI_Screen& entry : entries_) {
        const KindCounts counts = countsOf(entry);
        for (int k = 0; k < kKinds; ++k) {
            EXPECT_LE(counts[k], 32) << "screen " << entry.id << " kind " << k;
            // A higher count discards the screens gathered so far, and the next line then adds the
            // current one. For loading bars screen 87 sets the maximum to 1 and screen 137 ties
            // it, giving {87, 137}. Kinds with a count of 0 add nothing.
            if (counts[k] > most[k]) most[k] = counts[k], fullest[k].clear();
            if (counts[k] == most[k] && counts[k] > 0) fullest[k].insert(entry.id);
        }
    }
    EXPECT_EQ(most, (KindCounts{25, 1, 19, 24, 22, 17, 2}));
    const std::array<std::set<int>, kKinds> expected = {
        std::set<int>{126}, {87, 137}, {60}, {60}, {49}, {37}, {83},
    };
    EXPECT_EQ(fullest, expected);
}

TEST_F(PhoneWidgetPathTableTest, WidgetCountsOfScreensByKind) {
    struct Case {
        int screen;
        KindCounts counts;  // button, loading bar, text, bitmap-font label, node, image, slider
    };
    // An empty brace pair stands for seven zeros. Counts span all layout rows: screen 49's come to
    // 57, of which rows 4 and 5 hold 27 and 28.
    const Case cases[] = {
        {0, {9, 0, 2, 12, 0, 1, 0}},
        {10, {0, 0, 5, 0, 8, 0, 0}},
        {16, {0, 0, 3, 1, 1, 2, 0}},
        {37, {8, 0, 16, 12, 3, 17, 0}},
        {42, {0, 0, 11, 14, 13, 0, 0}},
        {49, {0, 0, 7, 14, 22, 14, 0}},
        {60, {0, 0, 19, 24, 16, 10, 0}},
        {70, {5, 0, 0, 12, 9, 9, 0}},
        {75, {0, 0, 0, 0, 3, 0, 0}},
        {82, {0, 0, 4, 0, 8, 0, 0}},
        {87, {0, 1, 1, 0, 1, 0, 0}},
        {104, {4, 0, 0, 6, 4, 6, 0}},
        {126, {25, 0, 0, 0, 5, 2, 0}},
        {139, {0, 0, 3, 3, 2, 6, 0}},
        // No widget at all: no layout row, or layout rows without a list.
        {2, {}},
        {6, {}},
        {7, {}},
        {21, {}},
        {28, {}},
        {29, {}},
        {79, {}},
        {90, {}},
        {112, {}},
        {123, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(countsOf(entries_[c.screen]), c.counts) << "screen " << c.screen;
}

TEST_F(PhoneWidgetPathTableTest, IndexesThatScreensAddressTheirWidgetsBy) {
    struct Case {
        int screen;
        int kind;
        int index;
        int row;
        const char* path;
    };
    // Each line pins one widget by screen, kind and index, then gives the row and path it must
    // resolve to. Inserting, removing or moving a record shifts later indexes of its kind on that
    // screen, so a failure here means screen code using those indexes would reach another widget.
    const Case cases[] = {
        // Footer and header bar: buttons over two rows, labels over five.
        {0, PartButton, 5, 2, "Panel_01/Button_06"},
        {0, PartButton, 6, 16, "Panel_01/Button_01"},
        {0, PartBMFont, 1, 9, "Panel_01/BMFont_01_b"},
        {0, PartBMFont, 5, 16, "Panel_01/BMFont_03"},
        {0, PartBMFont, 11, 28, "Panel_01/BMFont_01_b"},
        {5, PartImage, 0, 0, "Panel_01/Null_icon_01"},
        {5, PartImage, 3, 0, "Panel_01/Image_03"},
        // Background panels named alone count as nodes.
        {10, PartNode, 1, 2, "Panel_01"},
        {10, PartNode, 2, 4, "Panel_01/Widget_01"},
        {10, PartNode, 7, 4, "Panel_01/Widget_06"},
        {12, PartNode, 3, 3, "Panel_01/ScrollView_01"},
        {13, PartNode, 1, 3, "Panel_01/Widget_01"},
        {15, PartNode, 2, 0, "Panel_01/Panel_deco"},
        {16, PartNode, 0, 0, "Panel_01/Widget_02"},
        {18, PartImage, 2, 0, "Panel_01/Image_01"},
        {22, PartImage, 5, 0, "Panel_01/Image_05"},
        {23, PartText, 2, 4, "Panel_01/SysFont_01"},
        {23, PartNode, 2, 4, "Panel_01/ScrollView_01"},
        {33, PartNode, 1, 3, "Panel_01/Widget_01"},
        {35, PartNode, 0, 3, "Panel_01/Widget_01"},
        {36, PartNode, 2, 3, "Panel_01/Widget_02"},
        {36, PartNode, 5, 3, "Panel_01/ScrollView_01"},
        // One name at two levels, and three stems of images.
        {37, PartText, 0, 0, "Panel_01/SysFont_01"},
        {37, PartText, 13, 0, "Panel_01/Panel_02/SysFont_01"},
        {37, PartText, 15, 0, "Panel_01/Panel_02/SysFont_03"},
        {37, PartImage, 2, 0, "Panel_01/Null_icon_01"},
        {37, PartImage, 10, 0, "Panel_01/Image_03"},
        {37, PartImage, 16, 0, "Panel_01/Image_b_05"},
        {37, PartNode, 2, 0, "Panel_01/Panel_02"},
        {38, PartImage, 4, 0, "Panel_01/Image_01"},
        {42, PartBMFont, 5, 8, "Panel_01/BMFont_01_a"},
        {42, PartBMFont, 12, 14, "Panel_01/BMFont_01_a"},
        {42, PartNode, 8, 9, "Panel_01/Widget_01"},
        // The same child twice.
        {45, PartNode, 3, 4, "Panel_01/Widget_03"},
        {45, PartNode, 4, 4, "Panel_01/Widget_03"},
        {45, PartNode, 5, 4, "Panel_01/Panel_deco"},
        {45, PartImage, 1, 4, "Panel_01/Image_bg_00"},
        {47, PartNode, 2, 4, "Panel_01/ScrollView_01"},
        {47, PartNode, 3, 4, "Panel_01"},
        // The appended text follows the row's own texts.
        {49, PartText, 5, 5, "Panel_01/SysFont_03"},
        {49, PartText, 6, 5, "Panel_01/SysFont_05"},
        {49, PartNode, 12, 5, "Panel_01"},
        {49, PartNode, 21, 5, "Panel_01/Widget_06"},
        {49, PartImage, 13, 5, "Panel_01/Panel_04/Image_03"},
        {49, PartBMFont, 7, 5, "Panel_01/Panel_02/BMFont_01"},
        {50, PartButton, 0, 5, "Panel_01/Button_01"},
        {51, PartNode, 5, 5, "Panel_01/Widget_01"},
        {54, PartNode, 3, 4, "Panel_01/ScrollView_01"},
        {56, PartImage, 2, 0, "Panel_01/Panel_03/Image_01"},
        {56, PartText, 2, 0, "Panel_01/SysFont_04"},
        {57, PartBMFont, 0, 0, "Panel_01/Panel_03/BMFont_02_a"},
        {57, PartBMFont, 4, 0, "Panel_01/BMFont_01"},
        {60, PartNode, 12, 6, "Panel_01"},
        {60, PartText, 14, 6, "Panel_01/SysFont_01"},
        {60, PartImage, 7, 6, "Panel_01/Image_01"},
        {60, PartBMFont, 23, 6, "Panel_01/BMFont_03_b"},
        {62, PartSlider, 0, 0, "Panel_01/Slider_01"},
        {67, PartImage, 0, 0, "Panel_01/Null_Icon_01"},
        // Four copies of one layout on one screen.
        {70, PartButton, 3, 12, "Panel_01/Button_01"},
        {70, PartNode, 5, 12, "Panel_01"},
        {70, PartNode, 6, 12, "Panel_01/Widget_01"},
        {70, PartImage, 8, 14, "Panel_01/Image_02"},
        {70, PartBMFont, 10, 16, "Panel_01/BMFont_01_a"},
        {71, PartBMFont, 3, 4, "Panel_01/BMFont_01_a"},
        {74, PartText, 4, 4, "Panel_01/SysFont_01"},
        {75, PartNode, 2, 3, "Panel_01"},
        {82, PartNode, 4, 4, "Panel_01/Widget_02"},
        {82, PartNode, 5, 5, "Panel_01"},
        {83, PartSlider, 1, 0, "Panel_01/Slider_02"},
        {87, PartLoadingBar, 0, 3, "Panel_01/LoadingBar_01"},
        {89, PartImage, 0, 0, "Panel_01/Image_02"},
        {89, PartImage, 5, 0, "Panel_01/Image_05"},
        {92, PartNode, 3, 0, "Panel_01/Panel_02"},
        {100, PartNode, 4, 4, "Panel_01"},
        {100, PartText, 5, 4, "Panel_01/SysFont_01"},
        {104, PartImage, 3, 6, "Panel_01/Image_02"},
        {104, PartNode, 3, 9, "Panel_01"},
        {104, PartButton, 3, 9, "Panel_01/Button_01"},
        {106, PartNode, 4, 5, "Panel_01/Widget_01"},
        {110, PartImage, 2, 0, "Panel_01/Image_02_bg"},
        {110, PartImage, 4, 0, "Panel_01/Image_03_bg"},
        {126, PartNode, 4, 3, "Panel_01/Widget_04"},
        {126, PartButton, 24, 3, "Panel_01/Button_25"},
        {127, PartNode, 3, 5, "Panel_01/Widget_01"},
        {128, PartNode, 6, 5, "Panel_01/Widget_01"},
        {129, PartNode, 7, 5, "Panel_01"},
        {129, PartNode, 8, 5, "Panel_01/Widget_01"},
        {137, PartLoadingBar, 0, 0, "Panel_01/LoadingBar_01"},
        {138, PartImage, 0, 2, "Panel_01/Image_01"},
        {139, PartText, 2, 0, "Panel_01/SysFont_04"},
        {139, PartImage, 2, 0, "Panel_01/Panel_03/Image_01"},
        {139, PartBMFont, 2, 0, "Panel_01/BMFont_01"},
        {141, PartNode, 1, 4, "Panel_01/Panel_02"},
        {144, PartNode, 0, 0, "Panel_01/Panel_02"},
    };
    std::map<int, std::vector<Slot>> slots;
    for (const Case& c : cases) {
        // Numbered once per screen and kept, since many cases share a screen; found points into
        // this stored list.
        if (!slots.count(c.screen)) slots[c.screen] = slotsOf(entries_[c.screen]);
        const Slot* found = nullptr;
        for (const Slot& slot : slots[c.screen]) {
            // A kind and index pair occurs at most once per screen, so the loop need not stop at
            // the match.
            if (slot.kind == c.kind && slot.index == c.index) found = &slot;
        }
        const std::string at = "screen " + std::to_string(c.screen) + " kind " + std::to_string(c.kind) +
                               " index " + std::to_string(c.index) + ": ";
        ASSERT_NE(found, nullptr) << at << "no such widget";
        EXPECT_EQ(found->row, c.row) << at;
        EXPECT_EQ(found->path, c.path) << at;
    }
}

// Rows the fill cannot meet are left alone and reported; the rest of the table still goes in.
TEST_F(PhoneWidgetPathTableTest, RefusesFillsWhoseRowDoesNotMatch) {
    // Each of the three altered screens breaks one condition: the row is missing, has the wrong
    // type, or loads another file. The lists of the last two are cleared so that the checks below
    // can tell whether fill() wrote to them.
    UI_Screen shortened = entries_[3];  // row 1 gone
    shortened.states.resize(1);
    store_->setUiInfo(3, 0, shortened.states);
    UI_Screen animated = entries_[8];  // row 1 an animation row
    animated.states[1].type = StateAnime;
    animated.states[1].widgets.clear();
    store_->setUiInfo(8, 0, animated.states);
    UI_Screen renamed = entries_[11];  // row 1 another file
    renamed.states[1].name = "csb/other.csb";
    renamed.states[1].widgets.clear();
    store_->setUiInfo(11, 0, renamed.states);
    // A matching row emptied on purpose: finding its list back at the end shows that the refusals
    // did not stop the fill.
    store_->setWidgets(48, 1, {});

    LogCapture log;
    PhoneWidgetPathTable::fill(*store_);
    // Compares the whole log, so a report about any further row, or a different order, fails too.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "PhoneWidgetPathTable: screen 3 row 1: no such row (the screen has 1)",
                               "PhoneWidgetPathTable: screen 8 row 1: not a layout row (type 0)",
                               "PhoneWidgetPathTable: screen 11 row 1: loads \"csb/other.csb\", not "
                               "\"csb/button_06_font.csb\"",
                           }));
    EXPECT_EQ(store_->getUiInfo(3, 0).partCount, 1) << "no row is added";
    EXPECT_TRUE(store_->getUiInfo(8, 0).states[1].widgets.empty());
    EXPECT_TRUE(store_->getUiInfo(11, 0).states[1].widgets.empty());
    EXPECT_EQ(store_->getUiInfo(48, 0).states[1].widgets, entries_[48].states[1].widgets);
}

TEST_F(PhoneWidgetPathTableTest, DumpPrintsEveryRecordByScreenAndRow) {
    std::ostringstream out;
    {
        LogCapture quiet;
        PhoneWidgetPathTable::dump(out);
    }
    std::istringstream lines(out.str());
    std::vector<std::string> all;
    // Starts at the lowest possible pair, and the comparison allows equality because a row prints
    // one line per record. Order within a row is not checked here.
    std::pair<int, int> previous{0, 0};
    for (std::string line; std::getline(lines, line);) {
        all.push_back(line);
        std::istringstream fields(line);
        int screen = -1, row = -1, kind = -1;
        std::string path, rest;
        fields >> screen >> row >> kind >> path;
        // A fifth field would be read successfully, so this holds a line to screen, row, kind and
        // path.
        EXPECT_FALSE(fields >> rest) << line;
        EXPECT_LE(previous, (std::pair<int, int>{screen, row})) << line << ": out of order";
        previous = {screen, row};
    }
    ASSERT_EQ(all.size(), 1180u);
    EXPECT_EQ(all.front(), "0\t2\t0\tPanel_01/Button_01");
    EXPECT_EQ(all.back(), "144\t0\t4\tPanel_01/Panel_02");
    const std::set<std::string> somewhere(all.begin(), all.end());
    for (const char* line : {"10\t1\t4\tPanel_01", "37\t0\t2\tPanel_01/Panel_02/SysFont_01",
                             "49\t5\t2\tPanel_01/SysFont_05", "67\t0\t5\tPanel_01/Null_Icon_02"}) {
        EXPECT_TRUE(somewhere.count(line)) << line;
    }
    // Gives the line's position, or all.size() if it is absent, so two missing lines cannot
    // satisfy the check below either.
    auto at = [&](const std::string& line) { return std::find(all.begin(), all.end(), line) - all.begin(); };
    // Although the append is the last fill, its record must print with its own row, directly
    // before the first record of screen 50, and not at the end of the dump.
    EXPECT_EQ(at("49\t5\t2\tPanel_01/SysFont_05"), at("50\t5\t2\tPanel_01/SysFont_01") - 1)
        << "the appended record ends row 5 of screen 49";
}

}  // namespace
