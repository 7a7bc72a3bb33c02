// The parameter rows of a magic: numbers as the file writes them (fractions kept), rows by kind in file
// order, and files that are empty, missing or reloaded.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "Util/CsvLoader.h"
#include "dungeon/guardian/Magic.h"
#include "dungeon/support/FloorPackage.h"
#include "engine/base/VariantMap.h"

namespace {

using floortest::FloorPackage;

// Tests how a magic's parameter rows are read, from single numbers up to whole files, without a
// guardian or a floor. Text goes through the CSV loader into params, which keeps every row in file
// order, and rows of the kinds 2 to 7 are also copied into a list for their kind. A load replaces
// what the object held before. The last test applies the same reading to the fixture package and
// checks rules that a single file's parser cannot enforce.
const std::string kHeader = "id,iValue1,iValue2,iValue3,iValue4,iValue5,fValue1,fValue2\n";

TEST(MagicTest, NumbersReadAsWrittenWithTheirFractions) {
    struct Case {
        const char* text;
        int asInt;
        float asFloat;
    };
    // The integer parse stops at the first character that is not a digit, so 1e2 is 1 as an
    // integer but 100 as a float, and 2.5 is cut to 2. Integers too large are held at the 32-bit
    // limits while floats keep their size. The words nan and inf and the hexadecimal 0x10 must
    // read 0, although the standard strtof would accept all three.
    const Case cases[] = {
        {"2.5", 2, 2.5f},
        {"1.5", 1, 1.5f},
        {"-3", -3, -3.0f},
        {"+7", 7, 7.0f},
        {"12abc", 12, 12.0f},
        {"abc", 0, 0.0f},
        {"", 0, 0.0f},
        {"0.25", 0, 0.25f},
        {" 4", 4, 4.0f},
        {"nan", 0, 0.0f},
        {"inf", 0, 0.0f},
        {"0x10", 0, 0.0f},
        {"1e2", 1, 100.0f},
        {"99999999999", 2147483647, 99999999999.0f},
        {"-99999999999", -2147483647 - 1, -99999999999.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Magic::parseInt(c.text), c.asInt) << c.text;
        EXPECT_FLOAT_EQ(Magic::parseFloat(c.text), c.asFloat) << c.text;
    }
}

TEST(MagicTest, RowsKeepFileOrderAndEachWalkedKindHasItsOwnList) {
    Magic magic;
    // The kinds are mixed on purpose: the two sounds stand five rows apart, yet must end up next
    // to each other in soundParams as 40, then 41. A cast counts its steps separately per kind, so
    // a list out of order would play the wrong row.
    magic.loadRows(CsvLoader::getInstance()->parse(kHeader + "6,40,0,0,0,0,0,0\n"
                                                             "0,0,0,0,0,0,2.5,0.75\n"
                                                             "9,1,2,3,4,5,6,7\n"
                                                             "4,3,2,-1,2,0,0,0\n"
                                                             "1,0,0,0,0,0,0,0\n"
                                                             "6,41,0,0,0,0,0,0\n"
                                                             "7,0,1,5,0,0,1.5,0\n"
                                                             "5,6,2,0,0,0,0,0\n"
                                                             "3,1,0,0,0,0,0,0\n"
                                                             "2,0,0,0,0,0,0,0\n"));
    ASSERT_EQ(magic.paramCount, 10);
    ASSERT_EQ(magic.params.size(), 10u);
    EXPECT_EQ(magic.params[2], (MagicParam{9, 1, 2, 3, 4, 5, 6.0f, 7.0f})) << "an unknown kind is kept";
    EXPECT_FLOAT_EQ(magic.params[1].fValue1, 2.5f) << "a wait of 2.5 s is not cut to 2";
    EXPECT_FLOAT_EQ(magic.params[1].fValue2, 0.75f);
    EXPECT_EQ(magic.params[3], (MagicParam{4, 3, 2, -1, 2, 0, 0.0f, 0.0f}));

    struct Kind {
        int id;
        const std::vector<MagicParam>* rows;
        std::vector<int> firstValues;
    };
    const Kind kinds[] = {{2, &magic.animeParams, {0}},      {3, &magic.windowParams, {1}},
                          {4, &magic.effectParams, {3}},     {5, &magic.destroyParams, {6}},
                          {6, &magic.soundParams, {40, 41}}, {7, &magic.buffParams, {0}}};
    for (const Kind& k : kinds) {
        std::vector<int> values;
        for (const MagicParam& p : *k.rows) {
            EXPECT_EQ(p.id, k.id);
            values.push_back(p.iValue1);
        }
        EXPECT_EQ(values, k.firstValues) << "kind " << k.id;
        // Compares addresses, so rowsOf must hand out the member list itself and not a copy.
        EXPECT_EQ(&magic.rowsOf(k.id), k.rows) << "kind " << k.id;
    }
    // Waits of kind 0 and the unknown kind 9 stay in params, but rowsOf answers an empty list for
    // them instead of failing.
    for (int unwalked : {0, 1, 8, 9, -1}) EXPECT_TRUE(magic.rowsOf(unwalked).empty()) << unwalked;
    EXPECT_FLOAT_EQ(magic.buffParams[0].fValue1, 1.5f);
    EXPECT_FALSE(magic.active);
    EXPECT_EQ(magic.destroyLevel, 0);
}

TEST(MagicTest, FilesThatAreEmptyMissingOrReadAgain) {
    FloorPackage package;
    package.write("res/csv/magicEffect/header.csv", kHeader);
    package.write("res/csv/magicEffect/two.csv", kHeader + "6,40,0,0,0,0,0,0\n6,41,0,0,0,0,0,0\n");
    package.write("res/csv/magicEffect/odd.csv", "iValue1,id,other\n40,6,x\n");

    // One object serves every load, so rows left over from an earlier file would show up in the
    // later counts.
    Magic magic;
    magic.load("res/csv/magicEffect/header.csv");
    EXPECT_EQ(magic.paramCount, 0);
    EXPECT_TRUE(magic.params.empty());

    magic.load("res/csv/magicEffect/no-such-file.csv");
    EXPECT_EQ(magic.paramCount, 0);

    magic.load("res/csv/magicEffect/two.csv");
    magic.active = true;
    // If rows were appended, this second load would give 4. It must also clear the active flag set
    // just before.
    magic.load("res/csv/magicEffect/two.csv");
    EXPECT_EQ(magic.paramCount, 2) << "a second load replaces the rows";
    EXPECT_EQ(magic.soundParams.size(), 2u);
    EXPECT_FALSE(magic.active);

    // Columns are found by name; missing ones read 0, others are ignored.
    magic.load("res/csv/magicEffect/odd.csv");
    ASSERT_EQ(magic.paramCount, 1);
    EXPECT_EQ(magic.params[0], (MagicParam{6, 40, 0, 0, 0, 0, 0.0f, 0.0f}));
}

// Every magic of the fixture package's magic table has its parameter file, and each file's kinds are ones
// the casting walks, with the window opened before it is closed.
TEST(MagicTest, TheFixturePackageHasAFileForEveryDungeonMagic) {
    std::ifstream in(std::string(TARVESSA_ASSETS_DIR) + "/master/dungeon_magic.json", std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration.
    const std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be opened reads as an empty string, so this is where a wrong assets path
    // shows.
    ASSERT_FALSE(json.empty());
    int files = 0;
    for (size_t at = json.find("\"effect_file\""); at != std::string::npos;
         at = json.find("\"effect_file\"", at + 1)) {
        // Finds the value's opening quote after the colon, then takes the text up to the next
        // quote: "effect_file": "a.csv" gives a.csv. This is a plain text search, so it relies on
        // names without escaped quotes.
        const size_t open = json.find('"', json.find(':', at) + 1);
        const std::string file = json.substr(open + 1, json.find('"', open + 1) - open - 1);
        Magic magic;
        magic.load(std::string(TARVESSA_ASSETS_DIR) + "/res/csv/magicEffect/" + file);
        EXPECT_GT(magic.paramCount, 0) << file;
        for (const MagicParam& p : magic.params) EXPECT_TRUE(p.id >= 0 && p.id <= 7) << file;
        // Stops the test before the two index accesses below if a window row is missing.
        ASSERT_EQ(magic.windowParams.size(), 2u) << file;
        EXPECT_EQ(magic.windowParams[0].iValue1, 0) << file << " opens first";
        EXPECT_NE(magic.windowParams[1].iValue1, 0) << file << " closes last";
        ++files;
    }
    // Without this count the test would also pass if the search found no file at all.
    EXPECT_EQ(files, 9);
}

}  // namespace
