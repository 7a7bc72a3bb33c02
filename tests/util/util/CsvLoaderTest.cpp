/*
 * Checks how the CSV loader turns text into a list of maps, one for each row, keyed by the names
 * in the header line. The tables of cases go through parse and split on literal texts, and the
 * last test goes through load, which finds the file under the package root. The two helpers build
 * expected lists in the loader's own value types, so a whole result is compared at once.
 */
#include "Util/CsvLoader.h"

#include <gtest/gtest.h>

#include "engine/system/FileUtils.h"
#include "support/LogCapture.h"

using engine::Variant;
using engine::VariantList;
using engine::VariantMap;

namespace {

VariantList rows(std::initializer_list<VariantMap> maps) {
    VariantList list;
    for (const auto& m : maps) list.emplace_back(m);
    return list;
}

// pieces({""}) is a list holding one empty text, which is not equal to an empty list; the split
// cases depend on that difference.
VariantList pieces(std::initializer_list<const char*> texts) {
    VariantList list;
    for (const char* t : texts) list.emplace_back(t);
    return list;
}

}  // namespace

// Fields pair with header names by position, and the shorter side decides: "3" under "id,name"
// gives a row without "name", and "1,2,3" under "id" keeps only the 1. Values stay text, so "012"
// keeps its zero and quotes are kept. Only line feeds end a line, so a file with carriage returns
// has a last column named "name\r".
TEST(CsvLoaderTest, ParsesLinesIntoTextRowsKeyedByTheHeader) {
    struct Case {
        const char* what;
        std::string text;
        VariantList expected;
    };
    const Case cases[] = {
        {"line feeds", "id,name\n1,abc\n2,def\n",
         rows({{{"id", Variant("1")}, {"name", Variant("abc")}},
               {{"id", Variant("2")}, {"name", Variant("def")}}})},
        {"no final line end", "id,name\n1,abc\n2,def",
         rows({{{"id", Variant("1")}, {"name", Variant("abc")}},
               {{"id", Variant("2")}, {"name", Variant("def")}}})},
        {"empty line skipped", "id,name\n1,abc\n\n2,def\n",
         rows({{{"id", Variant("1")}, {"name", Variant("abc")}},
               {{"id", Variant("2")}, {"name", Variant("def")}}})},
        {"a single space is a row", "id,name\n \n", rows({{{"id", Variant(" ")}}})},
        {"carriage returns stay in the last field", "id,name\r\n1,abc\r\n",
         rows({{{"id", Variant("1")}, {"name\r", Variant("abc\r")}}})},
        {"empty fields are empty texts", "a,b,c\n,,\n1,,3\n",
         rows({{{"a", Variant("")}, {"b", Variant("")}, {"c", Variant("")}},
               {{"a", Variant("1")}, {"b", Variant("")}, {"c", Variant("3")}}})},
        {"short row has only its columns", "id,name\n3\n", rows({{{"id", Variant("3")}}})},
        {"extra fields have no name and are dropped", "id\n1,2,3\n", rows({{{"id", Variant("1")}}})},
        {"no unquoting or conversion", "id,text\n012,\"a b\"\n",
         rows({{{"id", Variant("012")}, {"text", Variant("\"a b\"")}}})},
        {"later column of the same name wins", "x,x\n1,2\n", rows({{{"x", Variant("2")}}})},
        {"header only", "id,name\n", {}},
        {"empty text", "", {}},
        {"Japanese texts", "id,text\n0,XXXランクの「YYY」\n",
         rows({{{"id", Variant("0")}, {"text", Variant("XXXランクの「YYY」")}}})},
    };
    for (const auto& c : cases) EXPECT_EQ(CsvLoader::getInstance()->parse(c.text), c.expected) << c.what;
}

// A text with n delimiters gives n + 1 pieces, empty ones included: "a--b--" on "--" gives "a",
// "b" and "". An empty delimiter gives the whole text as one piece.
TEST(CsvLoaderTest, SplitsOnEveryDelimiter) {
    struct Case {
        const char* text;
        const char* delimiter;
        VariantList expected;
    };
    const Case cases[] = {
        {"abc", ",", pieces({"abc"})},         {"", ",", pieces({""})},
        {"a,,b", ",", pieces({"a", "", "b"})}, {"a,", ",", pieces({"a", ""})},
        {",", ",", pieces({"", ""})},          {"a--b--", "--", pieces({"a", "b", ""})},
        {"abc", "", pieces({"abc"})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CsvLoader::getInstance()->split(c.text, c.delimiter), c.expected)
            << '"' << c.text << "\" on \"" << c.delimiter << '"';
    }
}

TEST(CsvLoaderTest, LoadsPackageFilesThroughTheSearchPaths) {
    auto* files = engine::FileUtils::getInstance();
    files->resetForTesting();
    files->setPackageRoot(TARVESSA_ASSETS_DIR);
    VariantList table = CsvLoader::getInstance()->load("csv/snsTextTable.csv");
    ASSERT_FALSE(table.empty());
    // Compared with the text "0", since the loader converts no numbers.
    EXPECT_EQ(table[0].asVariantMap().at("id"), Variant("0"));

    LogCapture log;
    EXPECT_TRUE(CsvLoader::getInstance()->load("csv/noSuchTable.csv").empty());
    // The file settings are shared by the whole process, so the root set here must not reach the
    // next test.
    files->resetForTesting();
}
