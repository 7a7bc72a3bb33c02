// The phone screens built from the compiled-in tables on the generated layouts and animation fixtures of
// assets/: every path resolves, and the numbering the screens' code relies on holds.
#include "ui/BaseUI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "anime/AnimTestPackage.h"
#include "anime/AnimeManager.h"
#include "engine/scene/Scene.h"
#include "engine/system/FileUtils.h"
#include "engine/testing/Driver.h"
#include "engine/ui/Text.h"
#include "support/DriverFailures.h"
#include "support/LogCapture.h"
#include "ui/UiManager.h"
#include "ui/WidgetIndexDump.h"

namespace {

using Strings = std::vector<std::string>;

// The layout file a widget of a two-name path came from: its root is named after the file.
std::string fileOf(const engine::Node* widget) {
    // A two-name path such as "Panel_01/Button_01" puts the panel one step up and the layout's
    // root two steps up. A null widget, or one with fewer than two ancestors, gives "(none)". For
    // a three-name path the second step lands on the outer panel, not on the root.
    const engine::Node* root = widget && widget->getParent() ? widget->getParent()->getParent() : nullptr;
    return root ? root->getName() : "(none)";
}

// Unlike fileOf() this has no null checks, so callers pass only a filed widget with two ancestors.
// Comparing the returned pointers tells apart copies of one file, whose root names are equal.
const engine::Node* rootOf(const engine::Node* widget) {
    return widget->getParent()->getParent();
}

class PhoneScreensTest : public ::testing::Test {
protected:
    // Both managers are filled before any test builds a screen, since build() hands over only an
    // id and the rows come from the UiManager tables. The capture lasts until SetUp() returns.
    void SetUp() override {
        LogCapture quiet;
        AnimeManager::getInstance()->init();
        UiManager::getInstance()->init();
        scene_ = engine::Scene::create();
        driver_.runScene(scene_);
        driver_.step();
    }
    // The strict flag is static and outlives the fixture, so a test that turns it on would
    // otherwise change the tests after it in the same process.
    void TearDown() override { BaseUI::setStrictPaths(false); }

    // The 0 passed to setData() picks the phone set, the same value the tests give getUiInfo().
    // The screen stays in the scene until the test takes it out.
    BaseUI* build(int id) {
        BaseUI* ui = BaseUI::create();
        ui->setData(id, 0);
        scene_->addChild(ui);
        return ui;
    }

    // A widget in slot i of a kind, with the file it came from and its name: "file:name".
    static std::string where(const BaseUI* ui, int kind, int i) {
        // An empty slot gives plain "(none)", while a widget without two ancestors gives "(none):"
        // and its name, so a failure message shows which case it was.
        const engine::Node* widget = ui->getWidget(kind, i);
        return widget ? fileOf(widget) + ":" + widget->getName() : "(none)";
    }

    // Declared ahead of the driver so that the package exists before the driver is constructed and
    // is destroyed after it.
    animtest::AssetsPackage package_;
    engine::testing::Driver driver_;
    engine::Scene* scene_ = nullptr;
};

TEST_F(PhoneScreensTest, EveryPhoneScreenBuildsWithEveryWidgetPathResolved) {
    BaseUI::setStrictPaths(true);
    LogCapture log;
    size_t filed = 0;
    for (int id = 0; id < UiManager::kPhoneScreenCount; ++id) {
        BaseUI* ui = build(id);
        const UI_Screen entry = UiManager::getInstance()->getUiInfo(id, 0);
        // The expected count is taken from the table's own rows, so this holds for a screen with
        // no animation rows too.
        int animeRows = 0;
        for (const UI_State& row : entry.states) animeRows += row.type == StateAnime ? 1 : 0;
        EXPECT_EQ(ui->getAnimeCount(), animeRows) << "screen " << id;
        // The widgets are counted before the screen leaves the scene; the pointer is not used
        // after that.
        filed += ui->getFiledWidgets().size();
        ui->removeFromParent();
        driver_.step();
    }
    // The two index dump tests expect the same total, so adding or removing a widget record in the
    // table means changing all three.
    EXPECT_EQ(filed, 1180u) << "every widget record of the table, each in a slot";
    Strings faults;
    // rfind() with position 0 matches only at the start of a line. Comparing the collected lines
    // with an empty list makes a failure print the lines themselves.
    for (const std::string& line : log.lines()) {
        if (line.rfind("BaseUI:", 0) == 0 || line.rfind("layout:", 0) == 0) faults.push_back(line);
    }
    EXPECT_EQ(faults, Strings{});
}

TEST_F(PhoneScreensTest, ScreenZeroNumbersItsFooterAndHeaderWidgetsAcrossRows) {
    BaseUI* ui = build(0);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(where(ui, PartButton, i), "footer_base_info:Button_0" + std::to_string(i + 1))
            << "footer button " << i;
    }
    // Numbering runs on from the footer's row: slot 6 is the header's "Button_01" and slot 8 its
    // "Button_03".
    for (int i = 6; i < 9; ++i) {
        EXPECT_EQ(where(ui, PartButton, i), "header_base_info:Button_0" + std::to_string(i - 5))
            << "header button " << i;
        // The tag equals the slot in the whole screen, not the position within the row.
        EXPECT_EQ(ui->getWidget(PartButton, i)->getTag(), i);
    }
    EXPECT_EQ(ui->getWidgetCount(PartButton), 9);
    EXPECT_EQ(where(ui, PartText, 0), "header_base_info:SysFont_01");
    EXPECT_EQ(where(ui, PartText, 1), "header_base_info:SysFont_02");
    EXPECT_EQ(where(ui, PartImage, 0), "info_01_font:Image_01");
    const Strings labels = {
        "info_01_font:BMFont_01_a",     "info_01_font:BMFont_01_b",   "header_base_info:BMFont_01_a",
        "header_base_info:BMFont_01_b", "header_base_info:BMFont_02", "header_base_info:BMFont_03",
        "gauge_01_font:BMFont_01_a",    "gauge_01_font:BMFont_01_b",  "gauge_01_font:BMFont_01_a",
        "gauge_01_font:BMFont_01_b",    "gauge_01_font:BMFont_01_a",  "gauge_01_font:BMFont_01_b"};
    // Fatal on a mismatch, so the loop below does not ask for slots the screen lacks.
    ASSERT_EQ(ui->getWidgetCount(PartBMFont), static_cast<int>(labels.size()));
    for (int i = 0; i < static_cast<int>(labels.size()); ++i)
        EXPECT_EQ(where(ui, PartBMFont, i), labels[i]) << "label " << i;
    // Rows 26 to 28 load one file three times: three trees.
    const std::set<const engine::Node*> gauges = {rootOf(ui->getWidget(PartBMFont, 6)),
                                                  rootOf(ui->getWidget(PartBMFont, 8)),
                                                  rootOf(ui->getWidget(PartBMFont, 10))};
    // Slots 6, 8 and 10 are the first labels of the three copies. Their names are equal, so only
    // distinct root pointers show that no tree is shared.
    EXPECT_EQ(gauges.size(), 3u);
}

TEST_F(PhoneScreensTest, SameNamesAtTwoLevelsAndAppendedPathsGetTheirOwnIndexes) {
    // Screen 37: "SysFont_01" under "Panel_01" (text 0) and under its inner "Panel_02" (text 13).
    BaseUI* list = build(37);
    engine::Node* outer = list->getWidget(PartText, 0);
    engine::Node* inner = list->getWidget(PartText, 13);
    ASSERT_NE(outer, nullptr);
    ASSERT_NE(inner, nullptr);
    EXPECT_NE(outer, inner);
    EXPECT_EQ(outer->getName(), "SysFont_01");
    EXPECT_EQ(inner->getName(), "SysFont_01");
    EXPECT_EQ(outer->getParent()->getName(), "Panel_01");
    // The direct parent is checked here because where() climbs two levels and would report
    // "Panel_01" as this widget's file.
    EXPECT_EQ(inner->getParent()->getName(), "Panel_02");

    // Screen 49: rows 4 and 5 file texts 0 to 2 and 3 to 5; row 5's appended path is text 6.
    BaseUI* popup = build(49);
    ASSERT_EQ(popup->getWidgetCount(PartText), 7);
    EXPECT_EQ(where(popup, PartText, 2), "pop_03_a:SysFont_03");
    EXPECT_EQ(where(popup, PartText, 3), "pop_03_b:SysFont_01");
    EXPECT_EQ(where(popup, PartText, 6), "pop_03_b:SysFont_05");
}

TEST_F(PhoneScreensTest, FourCopiesOfOneLayoutAreFourTrees) {
    // Screen 70: rows 8, 10, 12 and 14 load "csb/ingame_button_02.csb"; buttons 1 to 4.
    BaseUI* ui = build(70);
    std::set<const engine::Node*> buttons, roots;
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE("button " + std::to_string(i));
        const engine::Node* button = ui->getWidget(PartButton, i);
        // Must be fatal: rootOf() below dereferences the button without a check.
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(fileOf(button), "ingame_button_02");
        buttons.insert(button);
        roots.insert(rootOf(button));
    }
    EXPECT_EQ(buttons.size(), 4u);
    // Four distinct buttons could still sit in one tree, so the roots are counted as well.
    EXPECT_EQ(roots.size(), 4u);
}

TEST_F(PhoneScreensTest, ALayoutMissingOneChildKeepsTheLaterIndexes) {
    // Screen 1 row 4: texts "SysFont_01", "SysFont_02", buttons "Button_01", "Button_02"; a copy of its
    // layout without "SysFont_01" is found first.
    const std::string text = engine::FileUtils::getInstance()->getStringFromFile("csb/scene_title_info.csb");
    ASSERT_FALSE(text.empty());
    std::istringstream lines(text);
    std::string kept, line;
    while (std::getline(lines, line)) {
        // Whole lines are dropped, so this relies on the layout keeping that node on a single
        // line. The quotes in the search text keep longer names that begin the same way.
        if (line.find("\"SysFont_01\"") == std::string::npos) kept += line + "\n";
    }
    ASSERT_NE(kept.size(), text.size());
    animtest::TempPackage overlay;  // only for its folder; the package root stays on assets/
    engine::FileUtils::getInstance()->setPackageRoot(TARVESSA_ASSETS_DIR);
    {
        LogCapture quiet;
        AnimeManager::getInstance()->init();
    }
    overlay.write("csb/scene_title_info.csb", kept);
    engine::FileUtils::getInstance()->addSearchPath(overlay.root() + "/", true);

    BaseUI* ui = build(1);
    // The count covers slots, not widgets: the missing text still takes slot 0, which holds null,
    // and "SysFont_02" stays at 1.
    EXPECT_EQ(ui->getWidgetCount(PartText), 2);
    EXPECT_EQ(ui->getWidget(PartText, 0), nullptr);
    EXPECT_EQ(where(ui, PartText, 1), "scene_title_info:SysFont_02");
    EXPECT_EQ(where(ui, PartButton, 0), "scene_title_info:Button_01");
    EXPECT_EQ(where(ui, PartButton, 1), "scene_title_info:Button_02");
    // Strings go to slots by position, so "title" falls on the empty slot 0 and "info" must still
    // reach slot 1.
    ui->setText({"title", "info"});
    EXPECT_EQ(static_cast<engine::ui::Text*>(ui->getWidget(PartText, 1))->getString(), "info");
}

TEST_F(PhoneScreensTest, TheIndexDumpPrintsEveryFiledSlotWithItsPath) {
    std::ostringstream out;
    WidgetIndexDump::print(out);
    Strings lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 1180u);
    // The tab-separated fields are screen, row, widget kind, slot and path: here screen 0, row 2,
    // kind 0 (a button), slot 0.
    EXPECT_EQ(lines.front(), "0\t2\t0\t0\tPanel_01/Button_01");
    // Compares whole lines, so a longer path that merely begins with the expected one does not
    // count.
    const auto has = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has("0\t16\t0\t8\tPanel_01/Button_03"));
    EXPECT_TRUE(has("0\t28\t3\t11\tPanel_01/BMFont_01_b"));
    EXPECT_TRUE(has("37\t0\t2\t13\tPanel_01/Panel_02/SysFont_01"));
    EXPECT_TRUE(has("49\t5\t2\t6\tPanel_01/SysFont_05"));
    EXPECT_TRUE(has("49\t1\t4\t0\tPanel_01")) << "a one-name path is filed as a node";
}

TEST_F(PhoneScreensTest, TheHostDumpKeepsStartUpOutputOffItsLines) {
    std::ostringstream out;
    ::testing::internal::CaptureStdout();
    {
        LogCapture quiet;
        WidgetIndexDump::dump(out);
    }
    // The dump writes to its own stream, so any text captured from standard output is stray.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    const std::string lines = out.str();
    // Counting line ends also shows that the last record is terminated and that no extra line
    // slipped in among the records.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1180);
}

}  // namespace
