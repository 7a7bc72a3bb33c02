/*
 * Checks the store that hands out the rows of each UI screen, in a phone set and a set-top-box set
 * chosen by a flag. Entries are read as copies and written back whole, while widget lists are
 * replaced or extended in place on layout rows. Ids and rows out of range must be refused with a
 * log line and leave the rest untouched. All tests share the one store instance, so the fixture
 * fills it before each test and resets it afterwards.
 */
#include "ui/UiManager.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/LogCapture.h"

namespace {

UI_State layoutRow(const std::string& file) {
    UI_State row;
    row.type = StateLayout;
    row.name = file;
    row.parent = -2;
    return row;
}

UI_Part part(int kind, std::vector<std::string> path) {
    return UI_Part{kind, std::move(path)};
}

// Every test starts from the filled store and leaves the set-top-box positions empty again.
class UiManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Catches the lines init logs, so that they stay out of the test output.
        LogCapture quiet;
        store_->init();
    }
    void TearDown() override {
        // Writing an empty row list is how an entry is emptied; the store has no separate call for
        // it in use here.
        for (int id = 0; id < UiManager::kSetTopBoxScreenCount; ++id) store_->setUiInfo(id, 1, {});
        LogCapture quiet;
        store_->init();
    }

    UiManager* store_ = UiManager::getInstance();
};

TEST_F(UiManagerTest, IsOneStoreForEveryCaller) {
    EXPECT_EQ(UiManager::getInstance(), store_);
}

TEST_F(UiManagerTest, InitLogsItsMarkerAndTheTimeInWholeMilliseconds) {
    LogCapture log;
    store_->init();
    const std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "-- Ui Manager Init -- ");
    // Six decimals are printed and the last three must be zero, as in 0.012000sec.
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(\d+\.\d{3}000sec)"))) << lines[1];
}

TEST_F(UiManagerTest, CopiesAreDeepAndLeaveTheStoreUnchanged) {
    const UI_Screen before = store_->getUiInfo(49, 0);
    ASSERT_GE(before.partCount, 5);

    UI_Screen copy = store_->getUiInfo(49, 0);
    copy.states[5].name = "csb/changed.csb";
    copy.states[5].widgets.push_back(part(PartText, {"Panel_01", "SysFont_99"}));
    // The path inside a widget is the deepest level of an entry. Row 4 gets a widget if it has
    // none, so that there is a path to change.
    if (copy.states[4].widgets.empty()) copy.states[4].widgets.push_back(part(PartNode, {"Panel_01"}));
    copy.states[4].widgets.front().path.push_back("Extra");
    copy.states.pop_back();
    copy.partCount = 0;

    EXPECT_EQ(store_->getUiInfo(49, 0), before);
}

TEST_F(UiManagerTest, SetTopBoxEntriesLiveBehindThePhoneSet) {
    store_->setUiInfo(3, 1, {layoutRow("csb/stb_a.csb"), layoutRow("csb/stb_b.csb")});

    const UI_Screen stb = store_->getUiInfo(3, 1);
    EXPECT_EQ(stb.id, 3) << "the id within its set, not the position";
    EXPECT_EQ(stb.partCount, 2);
    EXPECT_EQ(stb.states.at(1).name, "csb/stb_b.csb");
    EXPECT_EQ(store_->getUiInfo(3, 0).states.at(1).name, "csb/button_03.csb") << "phone entry 3 untouched";
    EXPECT_EQ(store_->getUiInfo(4, 1).partCount, 0) << "neighbouring set-top-box entry still empty";
    EXPECT_EQ(store_->getUiInfo(3, 7).id, 3) << "any non-zero flag reads the set-top-box set";
}

TEST_F(UiManagerTest, IdsOutsideTheirSetGiveAnEmptyEntryAndALogLine) {
    struct Case {
        int id, stb;
    };
    // Valid ids are 0 to 144 for the phone and 0 to 73 for the set-top box. Id 144 is therefore
    // good with flag 0 and refused with flag 1.
    const Case cases[] = {{-1, 0}, {145, 0}, {1000, 0}, {-1, 1}, {74, 1}, {144, 1}};
    for (const Case& c : cases) {
        LogCapture log;
        const UI_Screen entry = store_->getUiInfo(c.id, c.stb);
        EXPECT_EQ(entry, UI_Screen{}) << "id " << c.id << " flag " << c.stb;
        EXPECT_EQ(log.lines().size(), 1u) << "id " << c.id << " flag " << c.stb;

        store_->setUiInfo(c.id, c.stb, {layoutRow("csb/x.csb")});
        EXPECT_TRUE(log.contains("cannot write screen")) << "id " << c.id << " flag " << c.stb;
    }
    // The last entry of each set must have survived the refused writes. Since the set-top-box set
    // follows the phone set, its id -1 would otherwise land on phone entry 144.
    EXPECT_EQ(store_->getUiInfo(144, 0).states.at(0).name, "csb/menu_02.csb");
    EXPECT_EQ(store_->getUiInfo(73, 1).partCount, 0);
}

TEST_F(UiManagerTest, AnEntryIsWrittenWholeWithItsRowCount) {
    UI_State odd = layoutRow("csb/odd.csb");
    odd.type = 7;  // creates nothing in the builder, but stays a row
    store_->setUiInfo(5, 0, {layoutRow("csb/a.csb"), odd});

    const UI_Screen entry = store_->getUiInfo(5, 0);
    EXPECT_EQ(entry.id, 5);
    // The caller passes no count; it follows from the two rows given, including the one with the
    // odd type.
    EXPECT_EQ(entry.partCount, 2);
    EXPECT_EQ(entry.states.at(1).type, 7);

    store_->setUiInfo(5, 0, {});
    // An emptied entry keeps its id 5, whereas a refused id gives a default entry.
    EXPECT_EQ(store_->getUiInfo(5, 0), (UI_Screen{5, 0, {}}));
}

TEST_F(UiManagerTest, WidgetListsAreReplacedThenAppendedOnLayoutRowsOnly) {
    const std::vector<UI_Part> list = {part(PartText, {"Panel_01", "SysFont_01"}),
                                       part(PartImage, {"Panel_01", "Panel_02", "Image_01"})};
    // Filled with another widget first, so that replacing can be told from appending: the final
    // list has three widgets, and would have four if this one stayed.
    ASSERT_TRUE(store_->setWidgets(49, 5, {part(PartNode, {"Panel_01"})}));
    ASSERT_TRUE(store_->setWidgets(49, 5, list)) << "a second fill replaces the first";
    ASSERT_TRUE(store_->appendWidget(49, 5, part(PartText, {"Panel_01", "SysFont_05"})));

    std::vector<UI_Part> expected = list;
    expected.push_back(part(PartText, {"Panel_01", "SysFont_05"}));
    EXPECT_EQ(store_->getUiInfo(49, 0).states.at(5).widgets, expected);

    struct Case {
        const char* what;
        int id, row;
    };
    // Entry 49 has six rows, so 5 is the last valid index and 6 the first one refused. Row 3
    // exists but is not a layout row.
    const Case refused[] = {
        {"an animation row", 49, 3},  {"a row past the entry's end", 49, 6},
        {"a negative row", 49, -1},   {"a screen outside the phone set", 145, 0},
        {"a negative screen", -1, 0},
    };
    for (const Case& c : refused) {
        LogCapture log;
        EXPECT_FALSE(store_->setWidgets(c.id, c.row, list)) << c.what;
        EXPECT_FALSE(store_->appendWidget(c.id, c.row, list.front())) << c.what;
        // One line for each of the two refused calls.
        EXPECT_EQ(log.lines().size(), 2u) << c.what;
    }
    EXPECT_TRUE(store_->getUiInfo(49, 0).states.at(3).widgets.empty());
    EXPECT_EQ(store_->getUiInfo(49, 0).partCount, 6) << "no row was added";
}

}  // namespace
