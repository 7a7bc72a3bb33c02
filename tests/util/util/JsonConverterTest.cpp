/*
 * Checks the JSON converter in both directions: text into maps and lists of variants, and variants
 * back into text. Reading is tried with a text the caller keeps, passed as a pointer, and with a
 * string given up to the converter, and both ways must agree. The reading tests cover numbers,
 * names, escapes, limits, bad input and how long the parts of a result live; the writing tests
 * cover number forms, escaping and order of members. All tests share one converter instance, so
 * traces of an earlier read would show in a later one, and some tests provoke exactly that. The
 * last fixture loads tables from files and so sets the package root.
 */
#include "Util/JsonConverter.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/base/VariantArena.h"
#include "engine/system/FileUtils.h"
#include "support/LogCapture.h"

using engine::Variant;
using engine::VariantList;
using engine::VariantMap;

namespace {

JsonConverter* json() {
    return JsonConverter::getInstance();
}

// The lines that tell of a fault: the converter also announces every conversion.
std::vector<std::string> faultLines(const LogCapture& log) {
    std::vector<std::string> faults;
    // Only a line that begins with the announcement is dropped; a fault line that has the phrase
    // further along is kept.
    for (const std::string& line : log.lines())
        if (line.rfind("JsonConvert from ", 0) != 0) faults.push_back(line);
    return faults;
}

// nested(3, "[", "]") gives "[[[]]]". The innermost array is empty, which is where the walk in the
// nesting limit test stops.
std::string nested(int depth, const char* open, const char* close) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += open;
    for (int i = 0; i < depth; ++i) text += close;
    return text;
}

}  // namespace

TEST(JsonConverterReadTest, MapsEveryJsonKindAndEveryNumberToADouble) {
    VariantMap map = json()->convertToValueMap(
        R"({"int":5,"neg":-5,"real":5.0,"exp":5e2,"uint":4294967295,"big":18446744073709551615,)"
        R"("min":-9223372036854775808,"t":true,"f":false,"n":null,"s":"abc",)"
        R"("list":[1,"x",[2]],"obj":{"inner":-2.5}})");
    struct Case {
        const char* key;
        double value;
    };
    // Values past 2^53 are compared with the nearest double: 18446744073709551615 has no exact
    // double and reads as 2^64, as the literal here does.
    const Case numbers[] = {{"int", 5.0},
                            {"neg", -5.0},
                            {"real", 5.0},
                            {"exp", 500.0},
                            {"uint", 4294967295.0},
                            {"big", 18446744073709551615.0},
                            {"min", -9223372036854775808.0}};
    for (const auto& c : numbers) {
        const Variant& v = engine::valueOf(map, c.key);
        // The type is checked apart from the value, so a number kept as an integer fails even if
        // it converts to the right double.
        EXPECT_EQ(v.getType(), Variant::Type::DOUBLE) << c.key;
        EXPECT_EQ(v.asDouble(), c.value) << c.key;
    }
    EXPECT_EQ(map["t"], Variant(true));
    EXPECT_EQ(map["f"], Variant(false));
    // The count comes first because the subscript adds a null entry for an absent name; looking up
    // first would make a dropped member look like a null one.
    EXPECT_TRUE(map.count("n") == 1 && map["n"].isNull());
    EXPECT_EQ(map["s"], Variant("abc"));
    EXPECT_EQ(map["list"],
              Variant(VariantList{Variant(1.0), Variant("x"), Variant(VariantList{Variant(2.0)})}));
    EXPECT_EQ(map["obj"], Variant(VariantMap{{"inner", Variant(-2.5)}}));
}

TEST(JsonConverterReadTest, NumbersAreCorrectlyRounded) {
    struct Case {
        const char* text;
        double value;  // the double nearest to the text
    } cases[] = {
        {"1.7976931348623158e308", 1.7976931348623157e308},  // rounds down to the largest double
        {"-1.7976931348623158e308", -1.7976931348623157e308},
        {"0.047923208584560110e-55", 4.792320858456011e-57},
        {"0.95035340362620773355e-25", 9.503534036262077e-26},
        {"0.24055642850578664240e295", 2.4055642850578665e+294},
        {"0.6045324444167093620e269", 6.0453244441670933e+268},
        {"0.121542888000997108e-8", 1.215428880009971e-09},
        {"2.2250738585072011e-308", 2.2250738585072011e-308},
        {"4.9e-324", 4.9406564584124654e-324},  // the smallest subnormal
        {"1e-400", 0.0},                        // below every subnormal: zero, as before
        {"-0", 0.0},
        {"999999999999999", 999999999999999.0},  // the longest integer read digit by digit
        {"-999999999999999", -999999999999999.0},
        {"1000000000000000", 1e15},
        {"-7", -7.0},
        {"9007199254740993", 9007199254740992.0},  // 2^53 + 1: ties to even
        {"123456789012345678901234567890", 1.2345678901234568e+29},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LogCapture log;
        VariantMap map = json()->convertToValueMap((std::string(R"({"n":)") + c.text + "}").c_str());
        // A text that failed to parse gives an empty map, and the subscripts below would then add
        // a null entry and hide the cause.
        ASSERT_EQ(map.size(), 1u);
        EXPECT_EQ(map["n"].getType(), Variant::Type::DOUBLE);
        EXPECT_EQ(map["n"].asDouble(), c.value);
        // -0.0 and 0.0 compare equal, so the sign has to be looked at separately: "-0" must read
        // as plus zero.
        EXPECT_FALSE(std::signbit(map["n"].asDouble()) && c.value == 0.0);
        EXPECT_TRUE(faultLines(log).empty());
    }
}

// Decimals of every shape a reply carries, short ones (read with one exact operation) and long ones or
// ones with large powers (the full conversion), each as the C library reads it, bit for bit.
TEST(JsonConverterReadTest, DecimalsReadAsTheCLibraryReadsThem) {
    // The seed is fixed and the generator's sequence is set by the C++ standard. Taking
    // remainders, not library distributions, keeps the literals the same on every platform, so a
    // failure can be repeated.
    std::mt19937_64 random(20261228);
    std::string text = "{\"n\":[";
    std::vector<std::string> literals;
    for (int i = 0; i < 20000; ++i) {
        std::string literal = random() % 4 == 0 ? "-" : "";
        const int intDigits = 1 + static_cast<int>(random() % 12);
        // The first digit is 1 to 9, as JSON allows no leading zero in a longer number.
        literal += std::to_string(1 + random() % 9);
        for (int d = 1; d < intDigits; ++d) literal += static_cast<char>('0' + random() % 10);
        // Swaps all the integer digits for a single 0 and keeps the sign: "-4821" with four digits
        // becomes "-0". This is how numbers such as "0.37" and "-0.5" get into the sample.
        if (random() % 8 == 0) literal = literal.substr(0, literal.size() - intDigits) + "0";
        if (random() % 4 != 0) {
            literal += '.';
            const int fracDigits = 1 + static_cast<int>(random() % 9);
            for (int d = 0; d < fracDigits; ++d) literal += static_cast<char>('0' + random() % 10);
        }
        if (random() % 3 == 0) {
            literal += random() % 2 ? "e" : "E";
            // Gives -30 to 30. std::to_string writes the minus itself, and the line below
            // sometimes adds the optional plus.
            const int exponent = static_cast<int>(random() % 61) - 30;
            if (exponent >= 0 && random() % 2) literal += '+';
            literal += std::to_string(exponent);
        }
        if (i) text += ',';
        text += literal;
        literals.push_back(literal);
    }
    text += "]}";
    // The text is given up here, so the check below works from the separate list of literals.
    VariantMap map = json()->convertToValueMap(std::move(text));
    const VariantList& read = map["n"].asVariantList();
    ASSERT_EQ(read.size(), literals.size());
    for (size_t i = 0; i < literals.size(); ++i) {
        const double expected = std::strtod(literals[i].c_str(), nullptr);
        const double got = read[i].asDouble();
        // (An integer zero reads as +0 whatever its sign, as the test above holds.)
        if (expected == 0.0) {
            ASSERT_EQ(got, 0.0) << literals[i];
        } else {
            // Compares the bytes, so a result one unit off in the last place fails even where both
            // print alike.
            ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0)
                << literals[i] << ": " << got << " vs " << expected;
        }
    }
}

TEST(JsonConverterReadTest, FirstOfDuplicateNamesWinsAndTextsEndAtNul) {
    VariantMap map = json()->convertToValueMap(R"({"a":1,"a":2,"s":"left\u0000right"})");
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(map["a"].asDouble(), 1.0);
    EXPECT_EQ(map["s"].asString(), "left");
    // Only a spelt NUL cuts a text: an escaped backslash before "u0000" is a backslash and five letters,
    // wherever the NUL escapes stand around it, in names as in texts.
    const VariantMap spelt = json()->convertToValueMap(
        R"({"plain":"a\\u0000b","cut":"c\u0000d","k\u0000ey":1,"again":"\\\u0000e","\\u0000":2})");
    EXPECT_EQ(spelt, VariantMap({{"plain", Variant("a\\u0000b")},
                                 {"cut", Variant("c")},
                                 {"k", Variant(1.0)},
                                 {"again", Variant("\\")},
                                 {"\\u0000", Variant(2.0)}}));
    // The same text with no real NUL escape anywhere near, so the lookalike has to be told apart
    // by itself.
    EXPECT_EQ(json()->convertToValueMap(R"({"plain":"a\\u0000b"})"),
              VariantMap({{"plain", Variant("a\\u0000b")}}));
    // A whole text ends at its first NUL too, given up or kept.
    const std::string withNul("{\"a\":1}\0{\"b\":", 13);
    // The string holds all 13 bytes: 7 of the first object, the NUL and 5 of a broken second one.
    // The converter has to stop at the NUL itself here, whereas a pointer to the same text ends
    // there anyway.
    EXPECT_EQ(json()->convertToValueMap(std::string(withNul)), VariantMap({{"a", Variant(1.0)}}));
    EXPECT_EQ(json()->convertToValueMap(withNul.c_str()), VariantMap({{"a", Variant(1.0)}}));
}

TEST(JsonConverterReadTest, DuplicateNamesKeepTheFirstValueOfAnyKind) {
    VariantMap map =
        json()->convertToValueMap(R"({"obj":{"x":1},"obj":[1,2],"list":[{"a":1}],"list":{"b":2},)"
                                  R"("k\u0000tail":"first","k":"second","deep":{"d":[1],"d":{"e":3}}})");
    EXPECT_EQ(map.size(), 4u);
    EXPECT_EQ(map["obj"], Variant(VariantMap{{"x", Variant(1.0)}}));
    EXPECT_EQ(map["list"], Variant(VariantList{Variant(VariantMap{{"a", Variant(1.0)}})}));
    EXPECT_EQ(map["k"], Variant("first"));  // names end at a NUL as texts do
    EXPECT_EQ(map["deep"], Variant(VariantMap{{"d", Variant(VariantList{Variant(1.0)})}}));
}

// Callers keep parts of a reply and drop the rest, perhaps on another thread, so a kept part must
// hold on to whatever storage it stands in. Here the reply is read on one thread that ends, taken
// apart on this one and freed on a third, and the parts are then compared and changed.
TEST(JsonConverterReadTest, PartsOfAReplyOutliveTheReplyAndTheThreadThatReadIt) {
    // Rows enough for many of the reader's storage chunks, objects on both sides of the size where names
    // are indexed (with a repeated name in each), long texts and lists.
    std::string text = R"({"result_code":0,"result":{"user_item":[)";
    for (int i = 0; i < 3000; ++i) {
        const std::string id = std::to_string(i);
        // Every row names "id" twice, and the first one has to win. A row therefore has four
        // members: id, name, rate and tags.
        text += (i ? "," : "") + std::string(R"({"id":)") + id + R"(,"name":"a long name for item )" + id +
                R"(","rate":0.25,"tags":[)" + id + R"(,"t",{"k":"v"}],"id":-1})";
    }
    text += R"(],"big":{)";
    for (int i = 0; i < 40; ++i)
        text += "\"m" + std::to_string(i) + "\":\"text of member " + std::to_string(i) + "\",";
    text += R"("m0":"repeated"},"note":"a note long enough to be kept apart"}})";
    // The same text read the library's way into values of the heap's own: what every part must equal.
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    ASSERT_FALSE(doc.HasParseError());
    const VariantMap expected = json()->AssigneDataFromObject(doc);

    VariantMap reply;
    std::thread([&] { reply = json()->convertToValueMap(text.c_str()); }).join();
    // Holds for the repeated names as well, so the library path and the reader must choose the
    // same one of two members.
    ASSERT_EQ(reply, expected);
    VariantMap record;
    VariantMap& result = reply["result"].asVariantMap();
    // Three ways of keeping a part: moved into another map, copied, and moved into a variable. The
    // reference named result points into the reply and must not be used once the reply has been
    // handed to the thread below.
    record["user_item"] = std::move(result["user_item"]);
    Variant big = result["big"];  // a copy
    Variant note = std::move(result["note"]);
    // The rest of the reply goes on another thread again.
    std::thread([taken = std::move(reply)]() mutable { taken.clear(); }).join();
    const VariantMap& expectedResult = expected.at("result").asVariantMap();
    EXPECT_EQ(record.at("user_item"), expectedResult.at("user_item"));
    EXPECT_EQ(big, expectedResult.at("big"));
    EXPECT_EQ(big.asVariantMap().at("m0"), Variant("text of member 0"));
    EXPECT_EQ(note, expectedResult.at("note"));
    // They change as any value does.
    VariantList& items = record["user_item"].asVariantList();
    items.erase(items.begin());
    items.front().asVariantMap()["extra"] = Variant(1);
    EXPECT_EQ(items.size(), 2999u);
    // The four members read for the row and the one just added.
    EXPECT_EQ(items.front().asVariantMap().size(), 5u);
}

// A kept row that stands in a chunk keeps that whole chunk alive, so memory can grow far beyond
// the rows kept. The test counts living chunks: rows from 50 short replies must add none, and a
// row from a long reply may hold one only as long as it lives.
TEST(JsonConverterReadTest, RowsKeptFromShortRepliesKeepNoStorageChunk) {
    // A record takes a row from each of many short replies: were they read into chunks, each row would
    // keep one. Long texts are read into chunks, which go with the last of their parts.
    auto rowsText = [](int rows) {
        std::string text = R"({"result":{"user_item":[)";
        for (int i = 0; i < rows; ++i)
            text += (i ? "," : "") + std::string(R"({"id":)") + std::to_string(i) +
                    R"(,"name":"a long name for the item of this row"})";
        return text + "]}}";
    };
    const std::string shortText = rowsText(20);
    const std::string longText = rowsText(5000);
    // The first half of the test depends on this text counting as short; more or longer rows would
    // change what it checks.
    ASSERT_LT(shortText.size(), 4096u);
    // Other values may already hold chunks, so the checks compare with this count and not with
    // zero.
    const size_t before = engine::VariantArena::chunksAlive();
    VariantList record;
    // Joined before the count is taken, so the replies and anything tied to the reading thread are
    // gone and just the kept rows remain.
    std::thread([&] {
        for (int i = 0; i < 50; ++i) {
            VariantMap reply = json()->convertToValueMap(shortText.c_str());
            record.push_back(std::move(reply["result"].asVariantMap()["user_item"].asVariantList()[5]));
        }
    }).join();
    EXPECT_EQ(engine::VariantArena::chunksAlive(), before);
    ASSERT_EQ(record.size(), 50u);
    EXPECT_EQ(record.back().asVariantMap().at("name"), Variant("a long name for the item of this row"));

    std::thread([&] {
        VariantMap reply = json()->convertToValueMap(longText.c_str());
        record.push_back(std::move(reply["result"].asVariantMap()["user_item"].asVariantList()[4999]));
    }).join();
    EXPECT_GT(engine::VariantArena::chunksAlive(), before);  // the kept row's chunk
    EXPECT_EQ(record.back().asVariantMap().at("id"), Variant(4999.0));
    // The 50 short rows are still held at this point, so the count can return to its start only if
    // they hold no chunk.
    record.pop_back();
    EXPECT_EQ(engine::VariantArena::chunksAlive(), before);
}

TEST(JsonConverterReadTest, EscapesAreDecodedInNamesAndTexts) {
    VariantMap map = json()->convertToValueMap(
        R"({"q\"uo\\te":"a\"b\\c\/d\b\f\n\r\t","u":"\u3042\u00e9\ud83d\ude00x","":"",)"
        R"("long":"ダンジョンで見つかる\"めずらしい\"宝箱"})");
    EXPECT_EQ(map["q\"uo\\te"], Variant("a\"b\\c/d\b\f\n\r\t"));
    EXPECT_EQ(map["u"], Variant("あé\xF0\x9F\x98\x80x"));
    EXPECT_EQ(map[""], Variant(""));
    EXPECT_EQ(map["long"], Variant("ダンジョンで見つかる\"めずらしい\"宝箱"));
    // The lookups above would have added an entry for any name that was missing, so a size of 4
    // also shows that all four names were decoded as expected.
    EXPECT_EQ(map.size(), 4u);
}

// The reader scans texts many bytes at a time: every length, with an escape at every place, and a text
// that runs to the very end of the input.
TEST(JsonConverterReadTest, TextsOfEveryLengthWithAnEscapeAnywhere) {
    for (size_t length = 0; length <= 40; ++length) {
        // When escape equals length there is no escape at all, so each length is also read plain.
        // With length 3 and escape 1, the text x"x is expected from the input x\"x.
        for (size_t escape = 0; escape <= length; ++escape) {
            std::string plain(length, 'x');
            std::string quoted = plain;
            if (escape < length) {
                plain[escape] = '"';
                quoted.replace(escape, 1, "\\\"");
            }
            // The second member shows that reading goes on right behind the closing quote; a scan
            // that ran too far would lose it.
            const std::string text = R"({"k":")" + quoted + R"(","after":1})";
            VariantMap map = json()->convertToValueMap(text.c_str());
            ASSERT_EQ(map["k"], Variant(plain)) << text;
            ASSERT_EQ(map["after"], Variant(1.0)) << text;
            // Given up, the text is read in its own buffer: one with no room past its end is read alike.
            std::string given = text;
            given.shrink_to_fit();
            ASSERT_EQ(json()->convertToValueMap(std::move(given)), map) << text;
        }
        LogCapture log;
        const std::string open = R"({"k":")" + std::string(length, 'y');  // the text never closes
        EXPECT_TRUE(json()->convertToValueMap(open.c_str()).empty()) << open;
        std::string given = open;
        given.shrink_to_fit();
        EXPECT_TRUE(json()->convertToValueMap(std::move(given)).empty()) << open;
    }
}

// Callers get no error code, so an unusable text shows only as an empty map and a log line. Valid
// JSON whose root is not an object counts as unusable too, since an array or a lone number has no
// names to fill a map with.
TEST(JsonConverterReadTest, UnusableTextGivesAnEmptyMapAndALogLine) {
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"empty", ""},
        {"open object", "{"},
        {"missing value", R"({"a":})"},
        {"open array", "[1,2"},
        {"bad literal", "nul"},
        {"trailing garbage", R"({"a":1}x)"},
        {"not UTF-8 at all", "\xff\xfe{"},
        {"number beyond double", R"({"a":1e400})"},
        {"long number beyond double", R"({"a":4294967296407271595061e308})"},
        {"NaN is not JSON", R"({"a":NaN})"},
        {"unterminated string", R"({"a":"abc)"},
        {"bad escape", R"({"a":"\q"})"},
        {"lone surrogate", R"({"a":"\ud800"})"},
        {"root is an array", "[1,2]"},
        {"root is a number", "3"},
        {"root is a string", R"("abc")"},
        {"arrays nested past the limit", nested(JsonConverter::kMaxDepth + 1, "[", "]")},
        {"objects nested past the limit", nested(100000, R"({"a":)", "}")},
        {"a million open brackets", std::string(1000000, '[')},
    };
    for (const auto& c : cases) {
        // Each text is read both as a pointer and as a string given up, as the two ways must
        // refuse the same input. The string is a fresh copy, so the table of cases stays whole.
        for (const bool given : {false, true}) {
            LogCapture log;
            VariantMap map = given ? json()->convertToValueMap(std::string(c.text))
                                   : json()->convertToValueMap(c.text.c_str());
            EXPECT_TRUE(map.empty()) << c.what << (given ? ", given up" : "");
            // The line that announces each conversion is filtered out first, otherwise it would
            // satisfy this check for any input.
            EXPECT_FALSE(faultLines(log).empty()) << c.what << ": no log line";
        }
    }
}

// The root object takes one level of the limit, which leaves kMaxDepth - 1 for the arrays. With a
// limit of 4 the text would be {"a":[[[]]]} and the walk would count 3.
TEST(JsonConverterReadTest, NestingUpToTheLimitIsRead) {
    std::string text = R"({"a":)" + nested(JsonConverter::kMaxDepth - 1, "[", "]") + "}";
    VariantMap map = json()->convertToValueMap(text.c_str());
    ASSERT_EQ(map.count("a"), 1u);
    const Variant* v = &map["a"];
    // Starts at 1 for the array v already points to; the loop adds one for each array inside it
    // and stops at the empty one.
    int depth = 1;
    while (!v->asVariantList().empty()) {
        v = &v->asVariantList().front();
        ++depth;
    }
    EXPECT_EQ(depth, JsonConverter::kMaxDepth - 1);  // every array below the root object
}

TEST(JsonConverterReadTest, HugeInputIsRefusedWithoutParsing) {
    // Well formed and 8 bytes over the limit: six before the filler and two after it. Only its
    // size can be the reason for refusing it.
    std::string text = R"({"a":")" + std::string(JsonConverter::kMaxInputBytes, 'x') + R"("})";
    LogCapture log;
    EXPECT_TRUE(json()->convertToValueMap(text.c_str()).empty());
    EXPECT_TRUE(log.contains("refused"));
    // The text is given up in this second call because the first one read through a pointer and
    // still needed it whole.
    EXPECT_TRUE(json()->convertToValueMap(std::move(text)).empty());
    EXPECT_EQ(log.count("refused"), 2);
}

// The list holds one zero more than kMaxValues and is otherwise well formed, so the number of
// values alone causes the refusal. The limit on bytes would not catch such a text if it is short
// enough, yet each value costs far more memory than its two characters.
TEST(JsonConverterReadTest, TooManyValuesAreRefused) {
    std::string text = "{\"a\":[";
    for (size_t i = 0; i < JsonConverter::kMaxValues; ++i) text += "0,";
    text += "0]}";
    LogCapture log;
    EXPECT_TRUE(json()->convertToValueMap(text.c_str()).empty());
    EXPECT_TRUE(log.contains("values refused"));
}

// Each read after another on the same thread reads its own text only: nothing of a longer text read
// before it, nor of a read that failed half way (its values and names left unfinished), shows in it.
TEST(JsonConverterReadTest, AReadAfterAnotherSeesOnlyItsOwnText) {
    const std::string longText = R"({"rows":[)" + std::string(40000, ' ') + R"({"id":1,"name":")" +
                                 std::string(30000, 'n') + R"("}],"tail":"kept"})";
    struct Case {
        const char* what;
        std::string before;  // read first, its result dropped
        std::string text;
        VariantMap expected;
    };
    // The result of each first text is thrown away; it is read only for what it might leave
    // behind. In the last case the expected map is itself made by a read, while the table is being
    // built.
    const Case cases[] = {
        {"shorter after longer", longText, R"({"b":1})", VariantMap{{"b", Variant(1.0)}}},
        // The longer text's bytes still lie after this one's end in the reader's copy.
        {"cut short after longer", longText, R"({"rows":[{"id":1,"name":"nnn)", VariantMap{}},
        {"after a failed read", R"({"a":[1,2,{"x":"y",)", R"({"c":[3]})",
         VariantMap{{"c", Variant(VariantList{Variant(3.0)})}}},
        {"after a read too deep", std::string(300, '['), R"({"d":"e"})", VariantMap{{"d", Variant("e")}}},
        {"longer after shorter", R"({"b":1})", longText, json()->convertToValueMap(longText.c_str())},
    };
    LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json()->convertToValueMap(c.before.c_str());
        EXPECT_EQ(json()->convertToValueMap(c.text.c_str()), c.expected);
        // There is no fixed list to expect here: the point is that reading the kept text and
        // reading a given up copy agree, also for the texts that are cut short.
        EXPECT_EQ(json()->convertToValueVector(c.text.c_str()),
                  json()->convertToValueVector(std::string(c.text).c_str()));
    }
    // Shows that the long text reads properly at all; two empty maps would have passed the last
    // case above.
    EXPECT_EQ(json()->convertToValueMap(longText.c_str())["tail"], Variant("kept"));
}

// A null pointer must end like a text that fails to parse, with an empty result from both the map
// and the list form.
TEST(JsonConverterReadTest, NullTextReadsAsUnparsable) {
    LogCapture log;
    EXPECT_TRUE(json()->convertToValueMap(nullptr).empty());
    EXPECT_TRUE(json()->convertToValueVector(nullptr).empty());
}

// Unlike the map form, the list form looks at the last member of the root: {"x":[1],"x":[2]} gives
// 2, not 1. Below the root the usual rule holds and the first of two equal names wins. If the last
// member is not an array the result is empty; an array in an earlier member is not used instead.
TEST(JsonConverterVectorTest, TakesTheArrayOfTheLastMemberOrABareArray) {
    struct Case {
        const char* what;
        const char* text;
        VariantList expected;
    };
    const Case cases[] = {
        {"one member",
         R"({"rows":[{"id":1},{"id":2}]})",
         {Variant(VariantMap{{"id", Variant(1.0)}}), Variant(VariantMap{{"id", Variant(2.0)}})}},
        {"last of two members", R"({"x":[1],"y":[2,3]})", {Variant(2.0), Variant(3.0)}},
        {"bare array", R"([{"id":1},"x"])", {Variant(VariantMap{{"id", Variant(1.0)}}), Variant("x")}},
        {"last member not an array", R"({"x":[1],"y":2})", {}},
        {"last of duplicate names", R"({"x":[1],"x":[2]})", {Variant(2.0)}},
        {"nested duplicates keep the first",
         R"({"t":[{"a":1,"a":2}]})",
         {Variant(VariantMap{{"a", Variant(1.0)}})}},
        {"empty object", "{}", {}},
        {"empty array", "[]", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(json()->convertToValueVector(c.text), c.expected) << c.what;
}

TEST(JsonConverterVectorTest, ParseErrorLogsItsLine) {
    LogCapture log;
    EXPECT_TRUE(json()->convertToValueVector(R"({"rows":[)").empty());
    // The yen sign and the n are two ordinary characters of the message and not a line break, so
    // they have to match as they stand.
    EXPECT_TRUE(log.contains("Parse Error ¥n"));
}

TEST(JsonConverterWriteTest, WritesEveryKindInTheStreamForms) {
    struct Case {
        const char* what;
        Variant value;
        const char* expected;
    };
    // Doubles are written with six significant digits, so 1234567 becomes 1.23457e+06 and the last
    // digits are lost. The exponent form starts at a million and below 0.0001. Integers keep all
    // their digits, as 2147483647 shows, so an id should be held as an integer before it is
    // written. Infinity becomes null, which keeps the output valid JSON.
    const Case cases[] = {
        {"none", Variant(), "null"},
        {"negative integer", Variant(-2), "-2"},
        {"integer", Variant(2147483647), "2147483647"},
        {"integral double", Variant(3.0), "3"},
        {"fraction", Variant(0.25), "0.25"},
        {"one tenth", Variant(0.1), "0.1"},
        {"below a million", Variant(100000.0), "100000"},
        {"a million", Variant(1000000.0), "1e+06"},
        {"six significant digits", Variant(1234567.0), "1.23457e+06"},
        {"small", Variant(0.00001), "1e-05"},
        {"just above the exponent form", Variant(0.0001), "0.0001"},
        {"negative double", Variant(-12.5), "-12.5"},
        {"float widened", Variant(0.5f), "0.5"},
        {"true", Variant(true), "true"},
        {"false", Variant(false), "false"},
        {"text", Variant("abc"), "\"abc\""},
        {"Japanese text unchanged", Variant("ダイヤ"), "\"ダイヤ\""},
        {"empty vector", Variant(VariantList{}), "[]"},
        {"empty map", Variant(VariantMap{}), "{}"},
        {"vector", Variant(VariantList{Variant(1), Variant("a"), Variant(VariantList{})}), "[1,\"a\",[]]"},
        {"map holding an empty vector", Variant(VariantMap{{"v", Variant(VariantList{})}}), "{\"v\":[]}"},
        {"infinity has no JSON form", Variant(1.0 / 0.0), "null"},
    };
    for (const auto& c : cases) EXPECT_EQ(json()->outputAssigneFromObject(c.value), c.expected) << c.what;
}

TEST(JsonConverterWriteTest, EscapesQuotesBackslashesAndControlCharacters) {
    struct Case {
        const char* what;
        std::string text;
        const char* expected;
    };
    // The text with the NUL is built with its length of 3, since it would otherwise end before the
    // NUL. The writer must put out the NUL as an escape and not stop there.
    const Case cases[] = {
        {"quote", "a\"b", R"("a\"b")"},
        {"backslash", "a\\b", R"("a\\b")"},
        {"named controls", "\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {"other controls", std::string("\x01\x1f\0", 3), R"("\u0001\u001f\u0000")"},
        {"delete and UTF-8 pass",
         "\x7f"
         "é",
         "\"\x7f"
         "é\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(json()->outputAssigneFromObject(Variant(c.text)), c.expected) << c.what;
        // Keys take the same escaping.
        EXPECT_EQ(json()->createToJsonData(VariantMap{{c.text, Variant(1)}}),
                  std::string("{") + c.expected + ":1}")
            << c.what;
    }
}

// Tries each special character at each place of texts 1 to 24 long, 1500 texts in all, so that
// stretches copied unchanged meet an escape at every offset. A quote at place 2 of length 5 must
// give aa\"aa, followed by the Japanese text as it is.
TEST(JsonConverterWriteTest, EscapesFallAnywhereInLongTexts) {
    struct Special {
        char c;
        const char* form;
    };
    const Special specials[] = {
        {'"', R"(\")"}, {'\\', R"(\\)"}, {'\n', R"(\n)"}, {'\x01', R"(\u0001)"}, {'\x1f', R"(\u001f)"}};
    const std::string japanese = "宝箱";  // bytes above 0x7f pass unchanged
    for (size_t length = 1; length <= 24; ++length) {
        for (size_t at = 0; at < length; ++at) {
            for (const Special& special : specials) {
                std::string text(length, 'a');
                text[at] = special.c;
                const std::string expected = "\"" + std::string(at, 'a') + special.form +
                                             std::string(length - at - 1, 'a') + japanese + "\"";
                ASSERT_EQ(json()->outputAssigneFromObject(Variant(text + japanese)), expected);
            }
        }
    }
}

TEST(JsonConverterWriteTest, DoublesMatchTheStreamFormAcrossRanges) {
    // Several values sit where rounding to six digits changes the form: 999999.5 rounds up to
    // 1e+06, and 9.9999995e-5 rounds up to 0.0001 and so loses its exponent. Negative zero is
    // written as -0.
    const double values[] = {999999.5,  1e6 - 0.25, 0.000123456789, 1.0000005,         123456.7, 9.9999995e-5,
                             -0.0,      5e-324,     1e100,          -1e-300,           2.5e-5,   1234567.891,
                             0.1 + 0.2, 1.0 / 3.0,  -2.0 / 3.0,     4503599627370497.0};
    for (double v : values) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%g", v);
        EXPECT_EQ(json()->outputAssigneFromObject(Variant(v)), expected) << v;
    }
}

TEST(JsonConverterWriteTest, APlayersTextCannotAddMembers) {
    // Written without escaping, the quote after abc would close the text and "admin" would become
    // a member of its own. The backslash at the end would in turn swallow the closing quote.
    const std::string name = R"(abc","admin":true,"x":"\)";
    std::string body = json()->createToJsonData(VariantMap{{"user_name", Variant(name)}});
    VariantMap back = json()->convertToValueMap(body.c_str());
    // One member must come back; printing the body shows what was written if there are more.
    ASSERT_EQ(back.size(), 1u) << body;
    EXPECT_EQ(back["user_name"].asString(), name);
}

// The expected text is built by walking the same map, so the test asks for no particular order of
// names, only that the writer follows the map's iteration. Both writing functions must give the
// same text for a map.
TEST(JsonConverterWriteTest, MembersFollowTheMapsOwnOrder) {
    VariantMap map;
    for (int i = 0; i < 20; ++i) map["key" + std::to_string(i)] = Variant(i);
    std::string expected = "{";
    for (const auto& [key, value] : map) expected += "\"" + key + "\":" + value.asString() + ",";
    // Replaces the comma after the last member with the closing brace; this works because the map
    // is not empty.
    expected.back() = '}';
    EXPECT_EQ(json()->createToJsonData(map), expected);
    EXPECT_EQ(json()->outputAssigneFromMap(map), expected);
}

TEST(JsonConverterWriteTest, RequestBodyReadsBackWithNumbersAsDoubles) {
    VariantMap request{
        {"user_id", Variant(3)},
        {"name", Variant("ab\"c\\")},
        {"items", Variant(VariantList{Variant(VariantMap{{"id", Variant(7)}, {"num", Variant(-1)}})})},
        {"rate", Variant(0.5)},
        {"flag", Variant(true)},
    };
    // The written body is a temporary that is gone after this statement, so the map read back must
    // own its texts and not point into the body.
    VariantMap back = json()->convertToValueMap(json()->createToJsonData(request).c_str());
    // JSON does not tell integers from reals, so an integer sent as 3 returns as the double 3.0.
    // Code that compares a reply with its request has to allow for that.
    EXPECT_EQ(back["user_id"], Variant(3.0));
    EXPECT_EQ(back["name"], Variant("ab\"c\\"));
    EXPECT_EQ(back["items"],
              Variant(VariantList{Variant(VariantMap{{"id", Variant(7.0)}, {"num", Variant(-1.0)}})}));
    EXPECT_EQ(back["rate"], Variant(0.5));
    EXPECT_EQ(back["flag"], Variant(true));
    EXPECT_EQ(json()->outputAssigneFromVector(VariantList{Variant(1), Variant(2.5)}), "[1,2.5]");
}

// Points the package root at a folder of small tables for each test and puts the file settings
// back afterwards. The reset stands in TearDown, so it runs even when an ASSERT ends a test early.
class JsonConverterFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FileUtils::getInstance()->resetForTesting();
        engine::FileUtils::getInstance()->setPackageRoot(TARVESSA_SOURCE_DIR
                                                         "/tests/util/util/fixtures/tables");
    }
    void TearDown() override { engine::FileUtils::getInstance()->resetForTesting(); }
};

// A table file may hold a bare array or an object with the array as its member, and loading it as
// a list must give equal rows for both. The two calls also try a literal and a std::string as the
// path.
TEST_F(JsonConverterFileTest, LocalTablesOfEitherRootShapeAndMissingFiles) {
    VariantList wrapped = json()->loadLocalJsonDataVV("json/wrappedRoot.json");
    VariantList bare = json()->loadLocalJsonDataVV(std::string("json/bareRoot.json"));
    ASSERT_EQ(wrapped.size(), 2u);
    EXPECT_EQ(wrapped, bare);
    // The number was read as a double, and asInt has to turn it into 12.
    EXPECT_EQ(wrapped[1].asVariantMap().at("anime_no").asInt(), 12);

    LogCapture log;
    EXPECT_TRUE(json()->loadLocalJsonDataVV("json/noSuchTable.json").empty());
    EXPECT_FALSE(faultLines(log).empty());
    EXPECT_EQ(json()->loadLocalJsonDataVM("json/wrappedRoot.json").count("rows"), 1u);
    // A bare array has no names, so loading it as a map gives nothing, while the wrapped file
    // keeps its "rows" member.
    EXPECT_TRUE(json()->loadLocalJsonDataVM(std::string("json/bareRoot.json")).empty());
}
