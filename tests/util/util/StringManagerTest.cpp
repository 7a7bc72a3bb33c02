/*
 * Checks table lookups in three settings: small fixture files with known cells, master tables
 * handed over in code, and the package's own assets. The first two pin exact values, fallbacks and
 * log lines, while the last checks presence, length and cross-references of cells. The tests share
 * one StringManager instance, so the fixtures reload it in SetUp and the master test clears its
 * tables before expecting them to be empty. The static text helpers are tried on input and output
 * pairs and need no tables.
 */
#include "Util/StringManager.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "engine/system/FileUtils.h"
#include "support/LogCapture.h"

using engine::Color4B;
using engine::Variant;
using engine::VariantList;
using engine::VariantMap;
using Strings = std::vector<std::string>;
using Ints = std::vector<int>;

namespace {

StringManager* texts() {
    return StringManager::getInstance();
}

// Reads a package root into the shared instance and then resets the file utilities, so the tables
// outlive the root setting they were read through. The capture opens before init because init logs
// at least its marker line.
void loadPackage(const std::string& root) {
    auto* files = engine::FileUtils::getInstance();
    files->resetForTesting();
    files->setPackageRoot(root);
    LogCapture quiet;
    texts()->init();
    files->resetForTesting();
}

// One row as setMasterTables takes it, with each column a list even when it holds a single entry.
// The button cells are doubles, so getButtonCell has to turn 2.0 and 1.0 into the integers 2 and
// 1.
VariantMap popupRow(const char* title) {
    return VariantMap{{"title", Variant(VariantList{Variant(title)})},
                      {"text", Variant(VariantList{Variant("XXX を使いますか？")})},
                      {"button", Variant(VariantList{Variant("いいえ"), Variant("はい")})},
                      {"button_cell", Variant(VariantList{Variant(2.0), Variant(1.0)})}};
}

}  // namespace

class StringManagerFixtureTest : public ::testing::Test {
protected:
    void SetUp() override { loadPackage(TARVESSA_SOURCE_DIR "/tests/util/util/fixtures/package"); }
};

TEST_F(StringManagerFixtureTest, InitLogsItsMarkerAndFillsTheNinePackageTables) {
    auto* files = engine::FileUtils::getInstance();
    // Loads the package again by hand, because the capture inside loadPackage would take the
    // marker line. The root has to be set once more since SetUp ended with a reset.
    files->setPackageRoot(TARVESSA_SOURCE_DIR "/tests/util/util/fixtures/package");
    LogCapture log;
    texts()->init();
    files->resetForTesting();
    ASSERT_FALSE(log.lines().empty());
    EXPECT_EQ(log.lines().front(), "-- String Manager Init -- ");

    EXPECT_EQ(texts()->getAlertTitle(0), "通信エラー");
    EXPECT_EQ(texts()->getAlertText(0), (Strings{"一行目", "二行目"}));
    EXPECT_EQ(texts()->getAlertButtonName(0), (Strings{"タイトルへ", "OK"}));
    EXPECT_EQ(texts()->getAlertButtonCell(0), (Ints{1, 2}));
    EXPECT_EQ(texts()->getAlertButtonType(0), (Ints{0, 3}));
    EXPECT_EQ(texts()->getLocalTitle(0), Strings{});  // an empty array is an empty list
    EXPECT_EQ(texts()->getLocalPopupText(0), Strings{"本文"});
    EXPECT_EQ(texts()->getLocalButtonName(0), Strings{"とじる"});
    EXPECT_EQ(texts()->getLocalButtonCell(0), Ints{2});
    EXPECT_EQ(texts()->getLocalAccessURL(0), " https://www.tarvessa.example/a?b=1 ");  // the cell as written
    EXPECT_EQ(texts()->getLocalSimpleText(0), "設定");
    EXPECT_EQ(texts()->getNaviAnime(0), 5);
    EXPECT_EQ(texts()->getCommandButtonName(0), (Strings{"設定", "とじる"}));
    EXPECT_EQ(texts()->getCommandButtonCell(0), (Ints{0, 3}));
    EXPECT_EQ(texts()->getFontOutLineFlag(0), 1);
    EXPECT_EQ(texts()->getListTitle(0), Strings{"ダイヤZZZ個"});
    EXPECT_EQ(texts()->getListText(0), Strings{});
    EXPECT_EQ(texts()->getListButton(0), Strings{"¥ZZZ"});
    EXPECT_EQ(texts()->getListButtonCell(0), Ints{1});  // numbers from JSON truncate to integers
}

TEST_F(StringManagerFixtureTest, NavigatorPagesReadTextOneToFour) {
    // Pages count from zero while columns count from one: page 3 reads text4, and page 4 asks for
    // text5, which gives an empty list and a log line naming the column.
    EXPECT_EQ(texts()->getNaviText(0, 0), Strings{"一枚目"});
    EXPECT_EQ(texts()->getNaviText(0, 1), (Strings{"二枚目の一行", "二枚目の二行"}));
    EXPECT_EQ(texts()->getNaviText(0, 2), Strings{});
    EXPECT_EQ(texts()->getNaviText(0, 3), Strings{"四枚目"});
    LogCapture log;
    EXPECT_EQ(texts()->getNaviText(0, 4), Strings{});
    EXPECT_TRUE(log.contains("no column text5"));
}

TEST_F(StringManagerFixtureTest, ColoursKeepTheLowEightBitsAndAreOpaque) {
    // Only the low eight bits of a channel count, so a value of 300 would come out as 300 - 256 =
    // 44. Alpha is expected to be 255 in each result, including the two fallbacks below.
    EXPECT_EQ(texts()->getFontColorIn(0), Color4B(44, 0, 255, 255));
    EXPECT_EQ(texts()->getFontColorIn(1), Color4B(255, 0, 128, 255));
    LogCapture log;
    EXPECT_EQ(texts()->getFontColorOut(0), Color4B(1, 2, 0, 255));  // too few channels
    EXPECT_EQ(texts()->getFontColorOut(1), Color4B(0, 0, 0, 255));  // not an array
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST_F(StringManagerFixtureTest, RowsOutsideATableOrMissingFilesGiveEmptyValuesAndALogLine) {
    // Each lambda reduces a getter's own return type to one question, whether it gave its empty
    // value, so strings, lists, numbers and colours share the loop below. The name is searched for
    // in the log line and must match what the getter logs.
    const std::vector<std::pair<const char*, std::function<bool(int)>>> getters = {
        {"getAlertTitle", [](int r) { return texts()->getAlertTitle(r).empty(); }},
        {"getAlertButtonType", [](int r) { return texts()->getAlertButtonType(r).empty(); }},
        {"getLocalTitle", [](int r) { return texts()->getLocalTitle(r).empty(); }},
        {"getLocalAccessURL", [](int r) { return texts()->getLocalAccessURL(r).empty(); }},
        {"getNaviAnime", [](int r) { return texts()->getNaviAnime(r) == 0; }},
        {"getSnsText", [](int r) { return texts()->getSnsText(r).empty(); }},
        {"getCommandButtonCell", [](int r) { return texts()->getCommandButtonCell(r).empty(); }},
        {"getFontColorIn", [](int r) { return texts()->getFontColorIn(r) == Color4B::BLACK; }},
        {"getListButton", [](int r) { return texts()->getListButton(r).empty(); }},
    };
    for (const auto& [name, emptyAt] : getters) {
        // Covers both ends of int, the nearest negative row and the first row after two. The
        // fixture tables used here must therefore hold at most two rows; a third would make row 2
        // valid.
        for (int row : {-1, 2, INT_MIN, INT_MAX}) {
            LogCapture log;
            EXPECT_TRUE(emptyAt(row)) << name << " row " << row;
            // Must stop on failure, because the next check reads lines()[0]. The capture is new
            // for each call, so the count belongs to that call alone.
            ASSERT_EQ(log.lines().size(), 1u) << name << " row " << row;
            EXPECT_NE(log.lines()[0].find(name), std::string::npos) << log.lines()[0];
        }
    }
}

TEST(StringManagerMasterTest, MasterTablesAreEmptyUntilCopiedAndEachCopyReplacesThem) {
    // Another test may have left master tables in the shared instance, so they are cleared before
    // the empty lookups.
    texts()->loadMasterData();
    {
        LogCapture log;
        EXPECT_EQ(texts()->getTitle(0), Strings{});
        EXPECT_EQ(texts()->getAccessURL(0), "");
        EXPECT_EQ(texts()->getSimpleText(0), "");
        EXPECT_EQ(log.lines().size(), 3u);
    }
    VariantList popup{Variant(popupRow("確認")), Variant(popupRow("完了"))};
    VariantList urls{Variant(VariantMap{{"commercial_url", Variant("https://www.tarvessa.example/notice")}})};
    VariantList simple{Variant(VariantMap{{"text", Variant("火")}}),
                       Variant(VariantMap{{"text", Variant("水")}})};
    texts()->setMasterTables(popup, urls, simple);
    EXPECT_EQ(texts()->getTitle(1), Strings{"完了"});
    EXPECT_EQ(texts()->getPopupText(0), Strings{"XXX を使いますか？"});
    EXPECT_EQ(texts()->getButtonName(0), (Strings{"いいえ", "はい"}));
    EXPECT_EQ(texts()->getButtonCell(0), (Ints{2, 1}));
    EXPECT_EQ(texts()->getAccessURL(0), "https://www.tarvessa.example/notice");
    EXPECT_EQ(texts()->getSimpleText(1), "水");

    // An empty list clears its table instead of leaving the old rows, so the popups vanish while
    // the urls passed again remain.
    texts()->setMasterTables({}, urls, {});
    LogCapture log;
    EXPECT_EQ(texts()->getTitle(0), Strings{});
    EXPECT_EQ(texts()->getAccessURL(0), "https://www.tarvessa.example/notice");
    texts()->loadMasterData();
    EXPECT_EQ(texts()->getAccessURL(0), "");
}

TEST(StringManagerTextTest, ChangeStringReplacesEveryOccurrenceOnce) {
    struct Case {
        const char* text;
        const char* from;
        const char* to;
        const char* expected;
    };
    // Matches are taken left to right without overlap, and inserted text is not searched again:
    // ZZZ becomes ZZZZ once instead of growing without end. YYYYYY holds two matches and gives YY,
    // while XXXX holds one and keeps its last X. An empty search string matches nothing, so the
    // text comes back unchanged.
    const Case cases[] = {
        {"XXX and XXX", "XXX", "5", "5 and 5"},
        {"ZZZ", "ZZZ", "ZZZZ", "ZZZZ"},
        {"no placeholder", "XXX", "5", "no placeholder"},
        {"XXXX", "XXX", "", "X"},
        {"年齢XXX", "XXX", "16〜19", "年齢16〜19"},
        {"YYYYYY", "YYY", "Y", "YY"},
        {"text", "", "x", "text"},
        {"", "XXX", "5", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StringManager::changeString(c.text, c.from, c.to), c.expected)
            << c.text << " / " << c.from << " -> " << c.to;
    }
}

TEST(StringManagerTextTest, ConvertNumericTextGroupsDigitsByThree) {
    struct Case {
        const char* digits;
        const char* expected;
    };
    // Commas are counted from the right, so 1234567 splits into 1, 234 and 567. A minus sign is
    // not a digit: -123 has four characters yet gets no comma, and -1234 gets one after the 1.
    // Empty text and a lone minus pass through unchanged.
    const Case cases[] = {
        {"", ""},
        {"1", "1"},
        {"999", "999"},
        {"1000", "1,000"},
        {"12345", "12,345"},
        {"123456", "123,456"},
        {"1234567", "1,234,567"},
        {"-123", "-123"},
        {"-1234", "-1,234"},
        {"-", "-"},
        {"-1234567", "-1,234,567"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringManager::convertNumericText(c.digits), c.expected) << c.digits;
}

// The package's own tables against what the screens read from them by fixed row number.
class StringManagerPackageTest : public ::testing::Test {
protected:
    void SetUp() override { loadPackage(TARVESSA_ASSETS_DIR); }

    // Reads the raw cell without the getters, which turn a missing row into an ordinary empty
    // value. Variant::Null for a row out of range lets the caller report it as missing.
    static const Variant& cellOf(StringManager::Table table, int row, const std::string& column) {
        const VariantList& rows = texts()->getTable(table);
        if (row < 0 || static_cast<size_t>(row) >= rows.size()) return Variant::Null;
        return engine::valueOf(rows[static_cast<size_t>(row)].asVariantMap(), column);
    }
};

TEST_F(StringManagerPackageTest, EveryRowTheScreensNameCarriesWhatTheyRead) {
    using T = StringManager;
    struct Need {
        StringManager::Table table;
        // Both ends are included, so 0 to 15 covers sixteen rows.
        int firstRow, lastRow;
        const char* column;
        size_t minEntries;        // for list columns; 0 for a text that must not be empty
        const char* placeholder;  // must occur in the first entry (or the text); "" for none
    };
    // A cell that needs two placeholders takes two entries, as the SNS text does for XXX and YYY.
    // Navigator row 0 is listed for text1 and text2 only, so nothing is demanded of its later
    // pages.
    const Need needs[] = {
        {T::ALERT, 0, 15, "title", 0, ""},
        {T::ALERT, 0, 15, "text", 1, ""},
        {T::ALERT, 0, 15, "button_name", 1, ""},
        {T::LOCAL_POPUP, 1, 1, "title", 1, ""},
        {T::LOCAL_POPUP, 1, 1, "text", 1, ""},
        {T::LOCAL_POPUP, 1, 1, "button", 3, ""},
        {T::LOCAL_POPUP, 1, 1, "button_cell", 3, ""},
        {T::LOCAL_POPUP, 2, 2, "title", 1, ""},
        {T::LOCAL_POPUP, 3, 3, "title", 2, ""},
        {T::LOCAL_POPUP, 3, 3, "text", 4, ""},
        {T::LOCAL_POPUP, 3, 3, "button", 3, ""},
        {T::LOCAL_ACCESS_URL, 0, 2, "commercial_url", 0, "https://"},
        {T::LOCAL_SIMPLE_TEXT, 0, 0, "text", 0, ""},
        {T::NAVI, 0, 3, "navi_anime", 0, ""},
        {T::NAVI, 0, 3, "text1", 1, ""},
        {T::NAVI, 0, 3, "text2", 1, ""},
        {T::NAVI, 1, 3, "text3", 1, ""},
        {T::NAVI, 1, 3, "text4", 1, ""},
        {T::SNS_TEXT, 0, 0, "text", 0, "XXX"},
        {T::SNS_TEXT, 0, 0, "text", 0, "YYY"},
        {T::COMMAND_BUTTON, 0, 0, "name", 4, ""},
        {T::COMMAND_BUTTON, 0, 0, "cell", 4, ""},
        {T::COMMAND_BUTTON, 3, 4, "name", 5, ""},
        {T::BUTTON_FONT, 0, 3, "font_in", 3, ""},
        {T::BUTTON_FONT, 0, 3, "font_out", 3, ""},
        {T::LIST_TEXT, 0, 16, "title", 0, ""},  // present, possibly empty, in every row
        {T::LIST_TEXT, 0, 0, "button", 1, ""},
        {T::LIST_TEXT, 2, 2, "button", 2, ""},
        {T::LIST_TEXT, 2, 2, "button_cell", 2, ""},
        {T::LIST_TEXT, 3, 4, "button", 1, ""},
        {T::LIST_TEXT, 5, 5, "title", 1, "ZZZ"},
        {T::LIST_TEXT, 5, 5, "text", 2, "YYY"},
        {T::LIST_TEXT, 5, 5, "button", 1, "ZZZ"},
        {T::LIST_TEXT, 7, 8, "button_cell", 1, ""},
        {T::LIST_TEXT, 9, 9, "button", 2, ""},
        {T::LIST_TEXT, 11, 11, "button", 1, ""},
        {T::LIST_TEXT, 12, 12, "button", 2, ""},
        {T::LIST_TEXT, 13, 13, "title", 1, "ZZZ"},
        {T::LIST_TEXT, 13, 13, "text", 1, "ZZZ"},
        {T::LIST_TEXT, 15, 16, "button", 3, ""},
        {T::LIST_TEXT, 15, 16, "button_cell", 3, ""},
    };
    for (const auto& need : needs) {
        for (int row = need.firstRow; row <= need.lastRow; ++row) {
            const Variant& cell = cellOf(need.table, row, need.column);
            std::string where = "table " + std::to_string(need.table) + " row " + std::to_string(row) +
                                " \"" + need.column + "\"";
            ASSERT_FALSE(cell.isNull()) << where << " is missing";
            // Stays empty for number cells and for LIST_TEXT cells with minEntries 0, so a
            // placeholder on such an entry would always fail.
            std::string first;
            if (need.minEntries > 0) {
                // Stops the test when a plain text stands where a list is expected, before the
                // cell is read as a list.
                ASSERT_EQ(cell.getType(), Variant::Type::VECTOR) << where;
                EXPECT_GE(cell.asVariantList().size(), need.minEntries) << where;
                first = engine::valueAt(cell.asVariantList(), 0).asString();
            } else if (!cell.isNumber() && need.table != T::LIST_TEXT) {
                first = cell.asString();
                EXPECT_FALSE(first.empty()) << where << " is empty";
            }
            // Looks at the first character, so an empty string skips the search; the pointer
            // itself must not be null.
            if (*need.placeholder) {
                EXPECT_NE(first.find(need.placeholder), std::string::npos) << where;
            }
        }
    }
}

TEST_F(StringManagerPackageTest, ButtonListsMatchAndEveryCellNamesAFontRow) {
    // Button cells are row numbers in this table, so with 4 rows the cells 0 to 3 pass and 4
    // fails.
    const size_t fontRows = texts()->getTable(StringManager::BUTTON_FONT).size();
    auto checkCells = [&](const Ints& cells, const std::string& where) {
        for (int cell : cells) {
            EXPECT_TRUE(cell >= 0 && static_cast<size_t>(cell) < fontRows)
                << where << " names font row " << cell;
        }
    };
    // Walks the rows the table really has, so added rows are checked too. An empty table passes
    // without a single check; the test above is the one that demands rows.
    for (int row = 0; row < static_cast<int>(texts()->getTable(StringManager::ALERT).size()); ++row) {
        std::string where = "alert row " + std::to_string(row);
        size_t buttons = texts()->getAlertButtonName(row).size();
        EXPECT_EQ(texts()->getAlertButtonCell(row).size(), buttons) << where;
        EXPECT_EQ(texts()->getAlertButtonType(row).size(), buttons) << where;
        EXPECT_LE(texts()->getAlertText(row).size(), 3u) << where << ": the error-code line would not show";
        checkCells(texts()->getAlertButtonCell(row), where);
    }
    for (int row = 0; row < static_cast<int>(texts()->getTable(StringManager::LOCAL_POPUP).size()); ++row) {
        std::string where = "local popup row " + std::to_string(row);
        // Two empty lists agree as well, so a popup without buttons passes.
        EXPECT_EQ(texts()->getLocalButtonCell(row).size(), texts()->getLocalButtonName(row).size()) << where;
        checkCells(texts()->getLocalButtonCell(row), where);
    }
    for (int row = 0; row < static_cast<int>(texts()->getTable(StringManager::LIST_TEXT).size()); ++row) {
        std::string where = "list row " + std::to_string(row);
        EXPECT_EQ(texts()->getListButtonCell(row).size(), texts()->getListButton(row).size()) << where;
        checkCells(texts()->getListButtonCell(row), where);
    }
    for (int row = 0; row < static_cast<int>(texts()->getTable(StringManager::COMMAND_BUTTON).size());
         ++row) {
        std::string where = "command row " + std::to_string(row);
        // EXPECT lets the range check below and the remaining rows run after a mismatch, so one
        // run can report several bad rows.
        EXPECT_EQ(texts()->getCommandButtonCell(row).size(), texts()->getCommandButtonName(row).size())
            << where;
        checkCells(texts()->getCommandButtonCell(row), where);
    }
}
