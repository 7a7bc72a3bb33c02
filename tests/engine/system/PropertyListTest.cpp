/*
 * Checks PropertyList's writer and reader, largely by sending a Variant through both and comparing
 * what comes back. roundTrip() writes a value to text and reads that text again, which shows that
 * the two halves agree. The tests with literal XML pin down each half by itself: the exact bytes
 * written, the foreign layouts accepted and the broken texts refused. nested() builds the
 * over-deep inputs for the refusal cases. The tests share no state, so each makes its own values,
 * text and error string and they can run in any order.
 */
#include "engine/system/PropertyList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/system/support/VariantPrinter.h"
#include "support/LogCapture.h"

namespace {

using engine::PropertyList;
using engine::Variant;
using engine::VariantIntMap;
using engine::VariantList;
using engine::VariantMap;

// Returns what the reader makes of the writer's text for the value. The checks are EXPECT and not
// ASSERT because gtest's ASSERT macros need a function returning void. After a failed write the
// read therefore still runs, on whatever text holds, and the caller still gets a Variant to
// compare.
Variant roundTrip(const Variant& value) {
    std::string text;
    std::string error;
    EXPECT_TRUE(PropertyList::write(value, text, error)) << error;
    Variant back;
    EXPECT_TRUE(PropertyList::read(text, back, error)) << error << "\n" << text;
    return back;
}

// Puts leaf inside depth arrays: nested(2, "x") opens two arrays, places x in the inner one and
// closes both. The plist element comes on top and is not part of depth.
std::string nested(int depth, const std::string& leaf) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<array>";
    text += leaf;
    for (int i = 0; i < depth; ++i) text += "</array>";
    return "<plist>" + text + "</plist>";
}

TEST(PropertyListTest, NestedRowsRoundTripWithTheirTypes) {
    VariantMap row;
    row["id"] = 101;
    row["name"] = "ナゾの宝箱";
    row["rate"] = 0.25;
    row["count_from_json"] = 5.0;  // numbers from JSON are doubles and stay reals
    row["open"] = true;
    row["locked"] = false;
    // Both ends of the int range have to survive as they are. An integer that does not fit an int
    // is read as a real, as 4294967296 shows in a later test.
    row["min"] = std::numeric_limits<int>::min();
    row["max"] = std::numeric_limits<int>::max();
    row["tiny"] = 1e-300;
    // The lowest finite double needs all its 17 digits. Cut to 16, as -1.797693134862316e308, it
    // would read back as minus infinity.
    row["huge"] = -1.7976931348623157e308;
    // The empty list and the empty map must stay two different things and keep their places, not
    // vanish or turn into null.
    row["drops"] = VariantList{Variant(1), Variant("二"), Variant(VariantList{}), Variant(VariantMap{})};
    row["where"] = VariantMap{
        {"x", Variant(3)}, {"y", Variant(-4.5)}, {"town", Variant(VariantMap{{"id", Variant(7)}})}};
    // The same row twice with an empty map between them shows that order, repeats and empty rows
    // are kept.
    const Variant table(VariantList{Variant(row), Variant(VariantMap{}), Variant(row)});

    EXPECT_EQ(roundTrip(table), table);
}

TEST(PropertyListTest, TextsRoundTripByteForByte) {
    // Each text is hard for XML in its own way. Markup has to be escaped, and text that already
    // looks like an entity has to be escaped again. A parser turns a plain carriage return into a
    // line feed, so "\r" needs another form to come back. XML 1.0 has no form at all for
    // characters such as 0x07, and the last case is not UTF-8.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"markup characters", "a<b>&c \"quoted\" 'single' ]]> &amp;"},
        {"Japanese", "ダンジョン「地下一階」へようこそ！"},
        {"emoji and rare planes", "\xF0\x9F\x8D\x84 \xF0\xA0\x80\x8B"},
        {"leading and trailing blanks", "  both ends  "},
        {"only blanks", " \t \n "},
        {"a single space", " "},
        {"line breaks", "one\ntwo\r\nthree\rfour"},
        {"tabs", "\tcol1\tcol2\t"},
        {"control characters", std::string("bell\x07 escape\x1b unit\x1f")},
        {"entity-looking text", "&lt; is not < and &#65; is not A"},
        {"invalid UTF-8 bytes", std::string("\xff\xfe bytes \xc3")},
    };
    for (const auto& [name, text] : cases) {
        // The text is used as a list item and as a map key, because a key takes its own way
        // through writer and reader. For the empty case this also means an empty key.
        const Variant value(VariantList{Variant(text), Variant(VariantMap{{text, Variant(1)}})});
        EXPECT_EQ(roundTrip(value), value) << name;
    }
}

TEST(PropertyListTest, KindsWithoutAPlistFormComeBackAsDocumented) {
    // Maps with integer keys have no counterpart in a property list, whose keys are text, so this
    // one is expected back as a VariantMap with the keys "10" and "-2".
    VariantIntMap byId{{10, Variant("ten")}, {-2, Variant("minus two")}};
    VariantMap withNone{{"kept", Variant(1)}, {"none", Variant()}};
    // The explicit length 8 keeps the zero byte and "here" in the string; without it the
    // constructor would stop at "cut" and the last check would prove nothing.
    const Variant value(VariantList{Variant(0.5f), Variant(static_cast<unsigned char>(200)), Variant(byId),
                                    Variant(withNone), Variant(), Variant(std::string("cut\0here", 8))});

    const VariantList back = roundTrip(value).asVariantList();
    ASSERT_EQ(back.size(), 6u);
    // 0.5 has the same value as float and as double, so the widening does not disturb the
    // comparison.
    EXPECT_EQ(back[0], Variant(0.5));
    // 200 is above 127, so a byte taken as signed would show up here as -56.
    EXPECT_EQ(back[1], Variant(200));
    EXPECT_EQ(back[2], Variant(VariantMap{{"10", Variant("ten")}, {"-2", Variant("minus two")}}));
    // A null inside a map is left out together with its key.
    EXPECT_EQ(back[3], Variant(VariantMap{{"kept", Variant(1)}}));
    // A null inside a list becomes an empty string instead, so the items after it keep their
    // index.
    EXPECT_EQ(back[4], Variant(""));
    // Text ends at its first zero byte: "cut\0here" comes back as "cut".
    EXPECT_EQ(back[5], Variant("cut"));
}

TEST(PropertyListTest, SpecialRealsRoundTrip) {
    const double inf = std::numeric_limits<double>::infinity();
    const VariantList back =
        roundTrip(Variant(VariantList{Variant(inf), Variant(-inf), Variant(-0.0)})).asVariantList();
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0].asDouble(), inf);
    EXPECT_EQ(back[1].asDouble(), -inf);
    // -0.0 == 0.0 is true, so an equality check would miss a lost sign; signbit sees it.
    EXPECT_TRUE(std::signbit(back[2].asDouble()));
    // NaN gets its own round trip and an isnan check because it does not compare equal even to
    // itself.
    const Variant nan = roundTrip(Variant(VariantList{Variant(std::nan(""))})).asVariantList().at(0);
    EXPECT_TRUE(std::isnan(nan.asDouble()));
}

TEST(PropertyListTest, WriterOutputIsDeterministicAppleForm) {
    const Variant value(
        VariantMap{{"b", Variant(true)}, {"a", Variant(VariantList{Variant(1), Variant("x&y")})}});
    std::string text;
    std::string error;
    ASSERT_TRUE(PropertyList::write(value, text, error));
    // The map is built with b first but written with a first, so the text depends on the keys and
    // not on the order they were given in. The comparison covers every byte, so a change to
    // indentation, header or final newline fails here.
    EXPECT_EQ(text,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
              "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
              "<plist version=\"1.0\">\n"
              "<dict>\n"
              "\t<key>a</key>\n"
              "\t<array>\n"
              "\t\t<integer>1</integer>\n"
              "\t\t<string>x&amp;y</string>\n"
              "\t</array>\n"
              "\t<key>b</key>\n"
              "\t<true/>\n"
              "</dict>\n"
              "</plist>\n");
}

TEST(PropertyListTest, ReadsForeignLayoutAndLeafKinds) {
    // One text gathers what other writers produce: a byte order mark, no line breaks between
    // elements, a comment among the members, blanks and a plus sign around an integer, and a
    // string split by a comment and a CDATA section.
    const std::string text =
        "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict>"
        "<!-- comment --><key>frames</key><dict><key>a.png</key><dict>"
        "<key>frame</key><string>{{0,0},{8,8}}</string>"
        "<key>rotated</key><false/>"
        "<key>n</key><integer> +12 </integer>"
        "<key>big</key><integer>4294967296</integer>"
        "<key>r</key><real>1e3</real>"
        "<key>when</key><date>2016-11-17T23:59:00Z</date>"
        "<key>blob</key><data>AAEC</data>"
        "<key>split</key><string>one<!-- between -->two<![CDATA[<three>]]></string>"
        "</dict></dict></dict></plist>";
    Variant value;
    std::string error;
    ASSERT_TRUE(PropertyList::read(text, value, error)) << error;
    const VariantMap frame = value.asVariantMap().at("frames").asVariantMap().at("a.png").asVariantMap();
    EXPECT_EQ(frame.at("frame"), Variant("{{0,0},{8,8}}"));
    EXPECT_EQ(frame.at("rotated"), Variant(false));
    EXPECT_EQ(frame.at("n"), Variant(12));
    // 4294967296 is 2 to the 32nd and does not fit a 32-bit int, so the reader gives a double,
    // which holds it exactly.
    EXPECT_EQ(frame.at("big"), Variant(4294967296.0));
    EXPECT_EQ(frame.at("r"), Variant(1000.0));
    // Dates and data blocks come back as their plain text: the date is not parsed and "AAEC" is
    // not decoded from base64.
    EXPECT_EQ(frame.at("when"), Variant("2016-11-17T23:59:00Z"));
    EXPECT_EQ(frame.at("blob"), Variant("AAEC"));
    // The pieces around the comment and the CDATA content are joined into one string, and markup
    // characters inside CDATA are taken literally.
    EXPECT_EQ(frame.at("split"), Variant("onetwo<three>"));
}

TEST(PropertyListTest, MalformedTextsAreRefusedWithAReason) {
    // The cases cover broken XML, well-formed XML that is no property list, bad numbers, bad
    // references and too much depth. The binary case needs its length 11, since the zero byte
    // after "bplist00" would otherwise end the string.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"not XML", "this is not a property list"},
        {"binary", std::string("bplist00\0\x01\x02", 11)},
        {"unclosed", "<plist><array><string>x</string>"},
        {"wrong root", "<dict><key>a</key><string>b</string></dict>"},
        {"empty plist", "<plist></plist>"},
        {"two root values", "<plist><array/><array/></plist>"},
        {"bad integer", "<plist><array><integer>12abc</integer></array></plist>"},
        {"empty integer", "<plist><array><integer></integer></array></plist>"},
        {"bad real", "<plist><array><real>1.2.3</real></array></plist>"},
        {"member without key", "<plist><dict><string>x</string></dict></plist>"},
        {"key without value", "<plist><dict><key>a</key></dict></plist>"},
        {"unknown element", "<plist><array><blob>x</blob></array></plist>"},
        {"markup inside a string", "<plist><array><string>a<b/>c</string></array></plist>"},
        {"markup inside a key", "<plist><dict><key>a<b/></key><true/></dict></plist>"},
        {"undefined entity", "<plist><string>a&nosuch;b</string></plist>"},
        {"undefined entity in a key", "<plist><dict><key>&nbsp;</key><true/></dict></plist>"},
        {"undefined entity in an attribute", "<plist version=\"&v;\"><true/></plist>"},
        {"bare ampersand", "<plist><string>fish & chips</string></plist>"},
        {"unterminated reference", "<plist><string>&#65</string></plist>"},
        {"too deep for the reader", nested(PropertyList::kMaxDepth + 1, "")},
        {"too deep for XML", nested(500, "<string>x</string>")},
    };
    for (const auto& [name, text] : cases) {
        // The value starts out as a filled list, so the isNull check below proves that a refused
        // read clears the caller's variable and does not leave old or half-read data in it.
        Variant value(VariantList{Variant(1)});
        std::string error;
        EXPECT_FALSE(PropertyList::read(text, value, error)) << name;
        EXPECT_TRUE(value.isNull()) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
}

TEST(PropertyListTest, DepthLimitIsTheSameBothWays) {
    // Starts with one list around the leaf, and the loop adds kMaxDepth - 1 more, so exactly
    // kMaxDepth lists are nested. With a limit of 3 the loop would run for depth 1 and 2, making 1
    // + 2 = 3.
    Variant deepest(VariantList{Variant("leaf")});
    for (int depth = 1; depth < PropertyList::kMaxDepth; ++depth) deepest = Variant(VariantList{deepest});
    EXPECT_EQ(roundTrip(deepest), deepest);

    std::string text;
    std::string error;
    // One more list passes the limit. The writer has to refuse it and leave text empty, so that it
    // never produces a text its own reader would turn down.
    EXPECT_FALSE(PropertyList::write(Variant(VariantList{deepest}), text, error));
    EXPECT_NE(error.find("deeper"), std::string::npos) << error;
    EXPECT_TRUE(text.empty());
}

TEST(PropertyListTest, DocumentTypeEntitiesAreNeverExpanded) {
    // lol3 stands for ten lol2 and each of those for ten lol, so one reference would grow to 10 x
    // 10 x 3 = 300 characters, and further levels would multiply that by ten each time. The entity
    // named secret would pull a local file into the value.
    const std::string laughs =
        "<?xml version=\"1.0\"?>\n"
        "<!DOCTYPE plist [\n"
        " <!ENTITY lol \"lol\">\n"
        " <!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n"
        " <!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">\n"
        " <!ENTITY secret SYSTEM \"file:///etc/hostname\">\n"
        "]>\n";
    for (const char* reference : {"&lol3;", "&secret;"}) {
        Variant value;
        std::string error;
        const bool ok =
            PropertyList::read(laughs + "<plist><string>" + reference + "</string></plist>", value, error);
        // Either refused or kept as the literal reference; never replaced by the entity's text.
        if (ok) {
            EXPECT_EQ(value, Variant(reference));
        }
    }
}

TEST(PropertyListTest, BlankTextsAndForeignIntegersReadAsWritten) {
    // As another writer puts them: blanks inline, no character references, integers past 64 bits.
    const std::string text =
        "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n<dict>\n"
        "\t<key>space</key>\n\t<string>   </string>\n"
        "\t<key>tab</key>\n\t<string>\t</string>\n"
        "\t<key>newline</key>\n\t<string>\n</string>\n"
        "\t<key>crlf</key>\n\t<string>\r\n \r</string>\n"
        "\t<key> </key>\n\t<string>one blank</string>\n"
        "\t<key>  </key>\n\t<string>two blanks</string>\n"
        "\t<key>empty</key>\n\t<string></string>\n"
        "\t<key>padded</key>\n\t<string> a </string>\n"
        "\t<key>quoted</key>\n\t<string>&lt;&amp;&#32;&#x41;&quot;&apos;&gt;</string>\n"
        "\t<key>cdata</key>\n\t<string><![CDATA[<string> </string> & ]]></string>\n"
        "\t<key>huge</key>\n\t<integer>99999999999999999999</integer>\n"
        "\t<key>hugeNegative</key>\n\t<integer>-99999999999999999999</integer>\n"
        "\t<key>int64</key>\n\t<integer>9223372036854775807</integer>\n"
        "\t<key>pastDouble</key>\n\t<integer>1" +
        std::string(400, '0') +
        "</integer>\n"
        "</dict>\n</plist>\n";
    // Has to exist before the read, because the warnings counted further down are logged during
    // it.
    testsupport::LogCapture log;
    Variant value;
    std::string error;
    ASSERT_TRUE(PropertyList::read(text, value, error)) << error;
    const VariantMap& map = value.asVariantMap();
    // By XML's line end rule "\r\n \r" arrives as "\n \n". Integers too large for an int become
    // the nearest double: 20 nines give 1e20, the largest 64-bit integer rounds to 2 to the 63rd,
    // and a 1 with 400 zeros lies above the double range and gives infinity.
    const std::vector<std::pair<const char*, Variant>> expected = {
        {"space", Variant("   ")},
        {"tab", Variant("\t")},
        {"newline", Variant("\n")},
        {"crlf", Variant("\n \n")},
        {" ", Variant("one blank")},
        {"  ", Variant("two blanks")},
        {"empty", Variant("")},
        {"padded", Variant(" a ")},
        {"quoted", Variant("<& A\"'>")},
        {"cdata", Variant("<string> </string> & ")},
        {"huge", Variant(1e20)},
        {"hugeNegative", Variant(-1e20)},
        {"int64", Variant(9223372036854775807.0)},
        {"pastDouble", Variant(std::numeric_limits<double>::infinity())},
    };
    // The size check catches extra keys and keys that fell together, such as one blank and two
    // blanks if key text were trimmed.
    EXPECT_EQ(map.size(), expected.size());
    for (const auto& [key, want] : expected) {
        auto found = map.find(key);
        ASSERT_NE(found, map.end()) << "\"" << key << "\"";
        EXPECT_EQ(found->second, want) << "\"" << key << "\"";
    }
    // Each value beyond 64 bits is reported; the one in range is not.
    EXPECT_EQ(log.count("beyond 64 bits"), 3);
    // The message quotes the digits as they stood in the text, not the rounded double.
    EXPECT_TRUE(log.contains("99999999999999999999"));

    // Our own output of blank texts reads back the same.
    VariantMap blanks{{"a", Variant(" ")}, {"b", Variant("\t\n")}, {"\n", Variant("x")}};
    EXPECT_EQ(roundTrip(Variant(blanks)), Variant(blanks));
}

}  // namespace
