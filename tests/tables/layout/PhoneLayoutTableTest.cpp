/*
 * Checks the phone screens' layout rows held by UiManager against fixed counts, rules for each row
 * type and chosen values, and the printed table against a golden file. The fixture has the table
 * written afresh before each of its tests and copies the 145 entries out, so those tests read a
 * snapshot that later calls on the store can't change. The tests outside the fixture work on the
 * store itself, which is one instance for the whole process, so what they write there stays for
 * the tests that follow. The totals cross-check each other: an added, dropped or retyped row
 * shifts several of them.
 */
#include "ui/tables/PhoneLayoutTable.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "support/LogCapture.h"
#include "ui/UiManager.h"

namespace {

// Rows per phone screen, ids 0 to 144.
constexpr int kRowsPerScreen[UiManager::kPhoneScreenCount] = {
    31, 5, 1, 2, 4, 1, 1, 1, 2, 4, 5, 2, 4,  4,  1, 1, 1, 1,  1, 2, 2, 1, 1, 5, 2, 1, 3, 2, 1,
    2,  2, 1, 2, 4, 1, 4, 4, 1, 1, 1, 1, 2,  17, 1, 3, 5, 5,  5, 2, 6, 7, 6, 5, 2, 5, 4, 1, 1,
    1,  1, 7, 2, 1, 5, 4, 1, 1, 1, 1, 2, 17, 8,  4, 1, 5, 4,  5, 1, 5, 2, 2, 1, 6, 1, 1, 2, 2,
    4,  4, 1, 1, 5, 1, 1, 5, 4, 5, 5, 1, 1,  5,  2, 4, 1, 10, 1, 6, 2, 4, 1, 1, 4, 3, 3, 4, 2,
    2,  1, 2, 4, 5, 2, 2, 2, 5, 1, 4, 6, 6,  6,  1, 1, 1, 1,  1, 1, 1, 1, 8, 1, 4, 5, 1, 2, 1,
};

// Screen 2 has a single row; the other eight have two, a body and the face that hangs on it.
constexpr int kButtonScreens[] = {2, 3, 8, 11, 107, 115, 116, 118, 122};

// Ends in a colon and a space so that a check can stream its own text straight after it.
std::string where(int screen, size_t row) {
    return "screen " + std::to_string(screen) + " row " + std::to_string(row) + ": ";
}

// The second argument of getUiInfo picks the set: 0 is the phone, 1 the set-top box. push_back
// stores copies, so a later fill of the store does not alter the result.
std::vector<UI_Screen> phoneEntries() {
    std::vector<UI_Screen> entries;
    for (int id = 0; id < UiManager::kPhoneScreenCount; ++id)
        entries.push_back(UiManager::getInstance()->getUiInfo(id, 0));
    return entries;
}

// The rows as the layout table alone writes them, before any widget list is attached.
class PhoneLayoutTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must exist before the fill runs, or a line logged by the fill would be missed.
        LogCapture log;
        UiManager::getInstance()->setUiParamNative();
        // gtest evaluates the streamed message only when the check fails, so front() is not
        // reached on an empty list.
        EXPECT_TRUE(log.lines().empty()) << "writing the table logged: " << log.lines().front();
        entries_ = phoneEntries();
    }

    std::vector<UI_Screen> entries_;
};

// Three records of a screen's size must agree: partCount, the length of states and the figure in
// kRowsPerScreen. A row added to the table therefore needs that array and the totals below changed
// as well.
TEST_F(PhoneLayoutTableTest, EveryEntryHoldsItsIdAndItsRows) {
    int rows = 0, anime = 0, layout = 0;
    std::map<size_t, int> screensBySize;
    for (int id = 0; id < UiManager::kPhoneScreenCount; ++id) {
        const UI_Screen& entry = entries_[id];
        EXPECT_EQ(entry.id, id) << "entry " << id;
        EXPECT_EQ(entry.partCount, static_cast<int>(entry.states.size())) << "entry " << id;
        EXPECT_EQ(entry.partCount, kRowsPerScreen[id]) << "entry " << id;
        EXPECT_LE(entry.partCount, 32) << "entry " << id;
        ++screensBySize[entry.states.size()];
        for (const UI_State& state : entry.states) {
            ++rows;
            anime += state.type == StateAnime;
            layout += state.type == StateLayout;
        }
    }
    EXPECT_EQ(rows, PhoneLayoutTable::kRowCount);
    EXPECT_EQ(anime, 218);
    EXPECT_EQ(layout, 238);
    // Maps a row count to the number of screens that have it. Sizes times counts come to 456 rows,
    // the same as 218 animation rows plus 238 layout rows.
    const std::map<size_t, int> expected = {{1, 57}, {2, 28}, {3, 4},  {4, 21}, {5, 20}, {6, 7},
                                            {7, 2},  {8, 2},  {10, 1}, {17, 2}, {31, 1}};
    EXPECT_EQ(screensBySize, expected);
}

// A row's type decides which fields carry meaning: an animation row has an animeId from 10 to 99,
// a layout row has animeId 0 and a file path as its name. Layout rows carry no children, since a
// parent has to be an animation row.
TEST_F(PhoneLayoutTableTest, EveryRowKeepsTheRulesOfItsType) {
    // regex_match has to match the whole string, so a path with a capital letter, a further folder
    // or text after the extension fails.
    const std::regex layoutPath(R"(csb/[a-z0-9_]+\.csb)");
    const std::regex rayPart("ray_0[1-9]");
    // On these screens row 0 names a part although it hangs on no other row.
    const std::set<int> partNameOnRootScreens = {6, 96, 144};
    for (const UI_Screen& entry : entries_) {
        for (size_t r = 0; r < entry.states.size(); ++r) {
            const UI_State& s = entry.states[r];
            const std::string at = where(entry.id, r);
            // Fatal, because the else branch below takes whatever is not an animation row for a
            // layout row.
            ASSERT_TRUE(s.type == StateAnime || s.type == StateLayout) << at << "type " << s.type;
            EXPECT_TRUE(s.widgets.empty()) << at << "widgets before the widget table ran";
            EXPECT_GT(s.width, 0) << at << "width";
            EXPECT_GT(s.height, 0) << at << "height";
            if (s.type == StateAnime) {
                EXPECT_TRUE(s.animeId >= 10 && s.animeId <= 99) << at << "animeId " << s.animeId;
                EXPECT_EQ(s.reserved, -1) << at << "reserved";
                EXPECT_FALSE(s.touchable) << at << "an animation row is never touchable";
            } else {
                EXPECT_EQ(s.animeId, 0) << at << "animeId of a layout row";
                EXPECT_TRUE(std::regex_match(s.name, layoutPath)) << at << "layout path \"" << s.name << "\"";
                EXPECT_TRUE(s.reserved == -1 || s.reserved == 0) << at << "reserved " << s.reserved;
            }
            // Row 0 has no earlier row to hang on, so its parent is one of two negative codes: -1
            // for a centred row, -2 for one placed absolutely.
            if (r == 0) {
                EXPECT_TRUE(s.parent == -1 || s.parent == -2) << at << "row 0's parent " << s.parent;
            } else if (entry.id == 143 && r == 1) {
                EXPECT_EQ(s.parent, -2) << at << "the second absolute row";
            } else {
                // A parent comes before its children, so the rows form a tree that can be built in
                // one pass from row 0. The check is fatal because the next one uses parent as an
                // index.
                ASSERT_TRUE(s.parent >= 0 && s.parent < static_cast<int>(r)) << at << "parent " << s.parent;
                EXPECT_EQ(entry.states[s.parent].type, StateAnime)
                    << at << "hangs on row " << s.parent << ", which is not an animation row";
            }
            if (s.parent >= 0) {
                EXPECT_TRUE(std::regex_match(s.partName, rayPart)) << at << "part \"" << s.partName << "\"";
            } else if (r == 0 && partNameOnRootScreens.count(entry.id)) {
                EXPECT_EQ(s.partName, "ray_01") << at << "root part name";
            } else {
                EXPECT_EQ(s.partName, "") << at << "part name of an unattached row";
            }
        }
    }
}

TEST_F(PhoneLayoutTableTest, FieldTotalsMatchTheTable) {
    int attached = 0, onRay01 = 0, touchableLayouts = 0, reservedZero = 0, fullScreenRoots = 0;
    std::map<std::pair<int, int>, int> roots;  // (type, parent) of row 0
    for (const UI_Screen& entry : entries_) {
        const UI_State& root = entry.states.front();
        ++roots[{root.type, root.parent}];
        // A root with animation 18 covers 750 by 1334 and is centred; only screen 4 is shifted, by
        // 5 in y.
        if (root.type == StateAnime && root.animeId == 18) {
            ++fullScreenRoots;
            EXPECT_EQ(std::make_tuple(root.width, root.height, root.x, root.y, root.parent),
                      std::make_tuple(750, 1334, 0, entry.id == 4 ? 5 : 0, -1))
                << where(entry.id, 0) << "full-screen root";
        }
        for (const UI_State& s : entry.states) {
            attached += s.parent >= 0;
            onRay01 += s.parent >= 0 && s.partName == "ray_01";
            touchableLayouts += s.type == StateLayout && s.touchable;
            reservedZero += s.type == StateLayout && s.reserved == 0;
        }
    }
    // Of the 456 rows, the 145 first rows and the second absolute row of screen 143 hang on
    // nothing, which leaves 310.
    EXPECT_EQ(attached, 310);
    EXPECT_EQ(onRay01, 251);
    EXPECT_EQ(touchableLayouts, 111);
    EXPECT_EQ(reservedZero, 107);
    EXPECT_EQ(fullScreenRoots, 61);
    // Each screen adds one root, so the four counts come to 145: 65 + 1 + 27 + 52.
    const std::map<std::pair<int, int>, int> expectedRoots = {
        {{StateAnime, -1}, 65}, {{StateLayout, -1}, 1}, {{StateAnime, -2}, 27}, {{StateLayout, -2}, 52}};
    EXPECT_EQ(roots, expectedRoots);
}

// A layout file shared by several screens sits at one offset from its part (row 0's width / 2 - x, y)
// and has one size, so one layout asset fits every screen that uses it.
TEST_F(PhoneLayoutTableTest, SharedLayoutFilesSitAtOneOffsetFromTheirPart) {
    struct Placement {
        int screen;
        size_t row;
        int dx, dy, width, height;
    };
    // Keeps the first placement met for each file, going through the screens by id. emplace leaves
    // an existing entry alone, so each later use is compared with that first one.
    std::map<std::string, Placement> first;
    for (const UI_Screen& entry : entries_) {
        const int w0 = entry.states.front().width;
        for (size_t r = 0; r < entry.states.size(); ++r) {
            const UI_State& s = entry.states[r];
            // Only a layout row hung on another row has a part to be measured from.
            if (s.type != StateLayout || s.parent < 0) continue;
            // The close button of the diamond shop frame sits 6 pixels right of the other screens' one.
            const int nudge = entry.id == 51 && s.name == "csb/button_11_temp.csb" ? 6 : 0;
            // With a root 750 wide, an x of 375 gives dx 0 and an x of 369 gives dx 6; on screen
            // 51 the nudge takes that 6 off again, so the close button compares equal with the
            // other screens' one.
            Placement p{entry.id, r, w0 / 2 - s.x - nudge, s.y, s.width, s.height};
            auto [it, added] = first.emplace(s.name, p);
            if (added) continue;
            const Placement& q = it->second;
            EXPECT_EQ(std::make_tuple(p.dx, p.dy, p.width, p.height),
                      std::make_tuple(q.dx, q.dy, q.width, q.height))
                << where(entry.id, r) << s.name << " differs from screen " << q.screen << " row " << q.row;
        }
    }
}

// Rows whose widgets must take touches, and rows given in full for the framework's own screens.
TEST_F(PhoneLayoutTableTest, SpotRowsCarryTheirFields) {
    struct Case {
        int screen;
        size_t row;
        int width, height, x, y;
        bool touchable;
    };
    // A centred frame has minus half its size as position: for row 0 of screen 6, -750 / 2 = -375
    // and -1334 / 2 = -667.
    const Case cases[] = {
        {83, 0, 612, 400, 0, 0, true},        // the music and sound volume sliders
        {62, 0, 612, 80, 0, 0, true},         // the quantity chooser's slider
        {0, 16, 750, 128, 375, -128, false},  // header texts, fonts and buttons
        {6, 0, 750, 1334, -375, -667, true},  // the common frame, centred
        {10, 4, 750, 358, 0, 0, true},        // dialog window content
        {49, 5, 750, 464, 0, 0, false},       // generic popup, second layout
        {87, 3, 750, 1334, 0, 0, false},      // loading cover
        {31, 0, 750, 374, 0, 960, false},     // frame placed low on the screen
        {131, 0, 600, 50, 300, 25, true},     // page holder
        {143, 1, 750, 400, 0, 934, false},    // the second absolute row of screen 143
    };
    for (const Case& c : cases) {
        // at() throws when the screen has no such row, which gtest reports as a failure of this
        // test.
        const UI_State& s = entries_[c.screen].states.at(c.row);
        EXPECT_EQ(std::make_tuple(s.width, s.height, s.x, s.y, s.touchable),
                  std::make_tuple(c.width, c.height, c.x, c.y, c.touchable))
            << where(c.screen, c.row) << s.name;
    }
    // An animation row may have an empty name, as its animeId tells which animation it is. The row
    // rules above check the names of layout rows only.
    EXPECT_EQ(entries_[61].states[0].name, "");
    EXPECT_EQ(entries_[61].states[0].animeId, 37);
}

// Runs the button fill alone on emptied entries, so each row found afterwards was written by that
// fill.
TEST(PhoneLayoutTableButtonScreens, WriteExactlyTheNineButtonEntries) {
    UiManager* store = UiManager::getInstance();
    // Without this, rows left by an earlier full fill would be counted as the button fill's own.
    for (int id = 0; id < UiManager::kPhoneScreenCount; ++id) store->setUiInfo(id, 0, {});
    store->setButtonParamNative();
    const std::set<int> buttons(std::begin(kButtonScreens), std::end(kButtonScreens));
    int rows = 0;
    for (int id = 0; id < UiManager::kPhoneScreenCount; ++id) {
        const UI_Screen entry = store->getUiInfo(id, 0);
        rows += entry.partCount;
        if (!buttons.count(id)) {
            EXPECT_EQ(entry.partCount, 0) << "entry " << id << " is not a button screen";
            continue;
        }
        const UI_State& body = entry.states.at(0);
        EXPECT_EQ(body.type, StateAnime) << "entry " << id;
        if (id == 2) {
            EXPECT_EQ(entry.partCount, 1);
            EXPECT_EQ(body.parent, -1) << "entry 2 is centred";
            continue;
        }
        // Fatal, because the face is read from states[1] below.
        ASSERT_EQ(entry.partCount, 2) << "entry " << id;
        const UI_State& face = entry.states[1];
        EXPECT_EQ(std::make_tuple(body.parent, body.x, body.y), std::make_tuple(-2, 0, 0)) << "entry " << id;
        EXPECT_EQ(std::make_tuple(face.type, face.parent, face.partName, face.reserved, face.touchable),
                  std::make_tuple(int32_t{StateLayout}, 0, std::string("ray_01"), 0, false))
            << "entry " << id;
        EXPECT_EQ(std::make_tuple(face.width, face.height, face.x, face.y),
                  std::make_tuple(body.width, body.height, 0, 0))
            << "entry " << id << ": the face takes the body's size";
    }
    // One row for screen 2 and two for each of the other eight: 1 + 8 * 2 = 17.
    EXPECT_EQ(rows, 17);
    // Puts the full phone table back, as the store outlives this test.
    store->setUiParamNative();
}

// init does not clear the set-top-box entries, so this holds only as long as nothing in the
// process has filled them before.
TEST(PhoneLayoutTableStore, InitLeavesTheSetTopBoxPositionsEmpty) {
    LogCapture log;
    UiManager::getInstance()->init();
    for (int id = 0; id < UiManager::kSetTopBoxScreenCount; ++id) {
        const UI_Screen entry = UiManager::getInstance()->getUiInfo(id, 1);
        // An unfilled entry keeps id 0 as well, whatever its position.
        EXPECT_EQ(std::make_tuple(entry.id, entry.partCount, entry.states.size()),
                  std::make_tuple(0, 0, size_t{0}))
            << "set-top-box entry " << id << " (position " << 145 + id << ")";
    }
}

// The dump prints every column of every row exactly as the table lists them.
TEST(PhoneLayoutTableDump, PrintsEveryRowAsTheGoldenFile) {
    std::ifstream golden(TARVESSA_SOURCE_DIR "/tests/tables/layout/phone_layout_rows.tsv");
    ASSERT_TRUE(golden) << "missing golden file";
    std::vector<std::string> expected;
    // getline drops the line end, so a last line without one would look the same here; the
    // ends_with check below covers that for the dump.
    for (std::string line; std::getline(golden, line);) expected.push_back(line);

    LogCapture log;
    std::ostringstream out;
    PhoneLayoutTable::dump(out);
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);

    // The golden file is held to the table's own row count first, so a dump and a golden file that
    // both lack a row don't pass together.
    ASSERT_EQ(expected.size(), static_cast<size_t>(PhoneLayoutTable::kRowCount));
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        // Fatal, so only the first differing line is reported; one missing row would otherwise
        // make each line after it differ.
        ASSERT_EQ(lines[i], expected[i]) << "line " << i + 1;
    }
    EXPECT_TRUE(out.str().ends_with("\n"));
    EXPECT_TRUE(log.contains("-- Ui Manager Init -- ")) << "the dump runs UiManager::init";
}

}  // namespace
