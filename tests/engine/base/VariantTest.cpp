/*
 * Checks how a variant converts between kinds, copies, moves and compares. Tables of cases pair a
 * value with the result expected from each conversion, and a list with one value of each kind
 * drives assignment over all pairs of kinds. Other tests aim at assignment from a value's own
 * member, where the source lives inside the target being replaced. Texts of 40 characters recur
 * because they are too long to be held in place, so copying and moving them involves heap storage.
 * The tests share no changing state and need no particular order.
 */
#include "engine/base/Variant.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <type_traits>
#include <vector>

using engine::Variant;
using engine::VariantList;
using engine::VariantMap;

TEST(VariantTest, ConversionsFromEveryKind) {
    struct Case {
        const char* what;
        Variant value;
        int asInt;
        double asDouble;
        bool asBool;
        std::string asString;
    };
    // A text converts by its leading number, so "123abc" gives 123. Truth does not follow the
    // integer: 0.5 is true though it truncates to 0, and among texts "0" and "false" are false
    // while "" and "FALSE" are true. A list converts to zero, false and the empty text.
    const Case cases[] = {
        {"none", Variant(), 0, 0.0, false, ""},
        {"integer", Variant(-42), -42, -42.0, true, "-42"},
        {"zero", Variant(0), 0, 0.0, false, "0"},
        {"integral double from JSON", Variant(12.0), 12, 12.0, true, "12"},
        {"fraction double truncates", Variant(-3.75), -3, -3.75, true, "-3.75"},
        {"float", Variant(0.5f), 0, 0.5, true, "0.5"},
        {"true", Variant(true), 1, 1.0, true, "true"},
        {"false", Variant(false), 0, 0.0, false, "false"},
        {"digits text", Variant("123abc"), 123, 123.0, true, "123abc"},
        {"signed text", Variant(" -17"), -17, -17.0, true, " -17"},
        {"empty text is true", Variant(""), 0, 0.0, true, ""},
        {"text zero", Variant("0"), 0, 0.0, false, "0"},
        {"text false", Variant("false"), 0, 0.0, false, "false"},
        {"text FALSE is true", Variant("FALSE"), 0, 0.0, true, "FALSE"},
        {"list", Variant(VariantList{Variant(1)}), 0, 0.0, false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.asInt(), c.asInt) << c.what;
        EXPECT_DOUBLE_EQ(c.value.asDouble(), c.asDouble) << c.what;
        EXPECT_EQ(c.value.asBool(), c.asBool) << c.what;
        EXPECT_EQ(c.value.asString(), c.asString) << c.what;
    }
}

TEST(VariantTest, HugeValuesSaturateInsteadOfOverflowing) {
    // Casting an out-of-range double to an integer is undefined in C++, so the conversion has to
    // clamp to the nearest limit first. NaN has no nearest limit and gives 0.
    EXPECT_EQ(Variant(1e300).asInt(), std::numeric_limits<int>::max());
    EXPECT_EQ(Variant(-1e300).asInt(), std::numeric_limits<int>::min());
    EXPECT_EQ(Variant("99999999999999999999999").asInt(), std::numeric_limits<int>::max());
    EXPECT_EQ(Variant(std::numeric_limits<double>::quiet_NaN()).asInt(), 0);
    // This is the largest 32-bit unsigned value. Going through a signed int would clamp it to
    // 2147483647.
    EXPECT_EQ(Variant(4294967295.0).asUnsignedInt(), 4294967295u);
    // 1e20 is whole but beyond the 64-bit integer range of about 9.2e18, so it cannot be printed
    // by way of an integer as 12.0 is.
    EXPECT_EQ(Variant(1e20).asString(), "1e+20");
}

TEST(VariantTest, ContainersCopyDeeplyAndMissingMembersReadAsNull) {
    VariantMap row{{"id", Variant(3.0)}, {"name", Variant("tree")}};
    Variant table(VariantList{Variant(row)});
    Variant copy = table;
    // The change is made two levels down in the copy, so a copy sharing its list or its row with
    // the original would alter both.
    copy.asVariantList()[0].asVariantMap()["name"] = Variant("rock");

    EXPECT_EQ(table.asVariantList()[0].asVariantMap().at("name").asString(), "tree");
    EXPECT_EQ(copy.asVariantList()[0].asVariantMap().at("name").asString(), "rock");
    EXPECT_NE(table, copy);

    // A reference into the table's own row, so it is valid only while the table keeps that row.
    const VariantMap& r = table.asVariantList()[0].asVariantMap();
    EXPECT_TRUE(engine::valueOf(r, "absent").isNull());
    EXPECT_EQ(engine::valueOf(r, "absent").asInt(), 0);
    EXPECT_EQ(engine::valueOf(r, "id").asInt(), 3);
    // The list has one element, so 5 is past its end. An index out of range on either side reads
    // as null and neither throws nor wraps around.
    EXPECT_TRUE(engine::valueAt(table.asVariantList(), 5).isNull());
    EXPECT_TRUE(engine::valueAt(table.asVariantList(), -1).isNull());
}

TEST(VariantTest, SelfAssignmentFromOwnMemberIsSafe) {
    Variant v(VariantList{Variant(VariantList{Variant(7)})});
    // The right side is an element of the list that v owns. It has to be secured before the old
    // list is released, or the copy would read freed memory.
    v = v.asVariantList()[0];
    ASSERT_EQ(v.getType(), Variant::Type::VECTOR);
    EXPECT_EQ(v.asVariantList()[0].asInt(), 7);

    Variant wrongKind(5);
    // Writing access to the wrong kind turns the value into an empty map, so the integer 5 is
    // lost. A const value cannot change its kind and just reads as an empty map.
    wrongKind.asVariantMap()["k"] = Variant(1);
    EXPECT_EQ(wrongKind.getType(), Variant::Type::MAP);
    const Variant constInt(5);
    EXPECT_TRUE(constInt.asVariantMap().empty());
}

// One value of every kind, the containers holding texts long enough to live on the heap.
std::vector<Variant> oneOfEveryKind() {
    // Long enough not to fit in place, so a copy that shared the storage or a move that released
    // it twice would touch real heap memory.
    const std::string longText(40, 'x');
    return {Variant(),
            Variant(static_cast<unsigned char>(7)),
            Variant(-3),
            Variant(0.25f),
            Variant(1.5),
            Variant(true),
            Variant("short"),
            Variant(longText),
            Variant(VariantList{Variant(longText), Variant(VariantList{Variant(1)})}),
            Variant(VariantMap{{"k", Variant(longText)}, {"m", Variant(VariantMap{{"n", Variant(2)}})}}),
            Variant(engine::VariantIntMap{{4, Variant(longText)}})};
}

// Eleven values give 121 ordered pairs, same-kind pairs included. Each assignment must release
// what the target held and take on the source's kind, and the pairs reach each combination of the
// two.
TEST(VariantTest, CopiesAndMovesBetweenEveryPairOfKinds) {
    const std::vector<Variant> kinds = oneOfEveryKind();
    for (const Variant& from : kinds) {
        for (const Variant& to : kinds) {
            Variant copied = to;
            copied = from;
            EXPECT_EQ(copied, from) << to.describe() << " <- " << from.describe();

            // The source is a fresh copy, because moving empties it and the shared list must stay
            // intact for later pairs.
            Variant source = from;
            Variant moved = to;
            moved = std::move(source);
            EXPECT_EQ(moved, from) << to.describe() << " <- moved " << from.describe();
            EXPECT_TRUE(source.isNull()) << "a moved-from " << toString(from.getType()) << " is none";
        }
        // Construction has no previous value to replace, so it depends on the source alone and
        // runs once per kind.
        Variant source = from;
        Variant constructed(std::move(source));
        EXPECT_EQ(constructed, from);
        EXPECT_TRUE(source.isNull());
    }
}

TEST(VariantTest, MoveAssignmentFromOwnMemberIsSafe) {
    const std::string longText(40, 'y');
    Variant list(VariantList{Variant(VariantList{Variant(longText)}), Variant(1)});
    // Moving makes the own-member case harder: the inner list must be taken out before the outer
    // list holding it is destroyed. The outer list's second element, 1, must be gone afterwards.
    list = std::move(list.asVariantList()[0]);
    EXPECT_EQ(list, Variant(VariantList{Variant(longText)}));

    Variant map(VariantMap{{"inner", Variant(VariantMap{{"t", Variant(longText)}})}});
    map = std::move(map.asVariantMap()["inner"]);
    EXPECT_EQ(map, Variant(VariantMap{{"t", Variant(longText)}}));

    Variant intMap(engine::VariantIntMap{{1, Variant(longText)}});
    // Here the kind changes as well: a map keyed by integers becomes the text stored under its key
    // 1.
    intMap = std::move(intMap.asIntKeyMap()[1]);
    EXPECT_EQ(intMap, Variant(longText));

    Variant self(longText);
    Variant& alias = self;
    // Source and target are the same object, so clearing the target first, or emptying the source
    // last, would lose the text.
    self = std::move(alias);
    EXPECT_EQ(self, Variant(longText));
}

TEST(VariantTest, ListsGrowByMovingTheirElements) {
    // A standard vector moves its elements to a larger buffer only if their move constructor
    // cannot throw; otherwise it copies copyable ones. Losing noexcept would break nothing visibly
    // but make growth copy each text.
    static_assert(std::is_nothrow_move_constructible_v<Variant>);
    VariantList list;
    const std::string longText(40, 'z');
    for (int i = 0; i < 100; ++i) list.emplace_back(longText + std::to_string(i));
    for (int i = 0; i < 100; ++i) EXPECT_EQ(list[i].asString(), longText + std::to_string(i));
}

// Texts either side of the length a variant holds in place, read back and converted after a copy and a
// move; the conversions must stop at the text's end even where the stored bytes run on.
TEST(VariantTest, TextsOfEveryLengthReadBackAndConvert) {
    struct Case {
        std::string text;
        int64_t asInt64;
        double asDouble;
        bool asBool;
    };
    // Integer and floating readings may stop at different places: "-2.5e3 and more" gives -2 up to
    // the point, but -2500 with the exponent. The text with an embedded zero byte is 4 bytes long
    // and converts as 7, since the zero ends the number. Three hundred nines saturate as an
    // integer and round to 1e300 as a double.
    const Case cases[] = {
        {"", 0, 0.0, true},
        {"0", 0, 0.0, false},
        {"false", 0, 0.0, false},
        {"12", 12, 12.0, true},
        {"1234567890123", 1234567890123, 1234567890123.0, true},
        {"12345678901234", 12345678901234, 12345678901234.0, true},
        {"123456789012345", 123456789012345, 123456789012345.0, true},
        {"-2.5e3 and more text past it", -2, -2500.0, true},
        {std::string("7\0"
                     "99",
                     4),
         7, 7.0, true},
        {std::string(300, '9'), std::numeric_limits<int64_t>::max(), 1e300, true},
    };
    for (const Case& c : cases) {
        const Variant original(c.text);
        Variant copy = original;
        const Variant moved = std::move(copy);
        // The moved value was copied first, so its text has passed through both operations before
        // being read.
        for (const Variant* v : {&original, &moved}) {
            EXPECT_EQ(v->getType(), Variant::Type::STRING);
            // Comparing whole strings includes their length, so the two nines after the zero byte
            // must survive although the conversions stop before them.
            EXPECT_EQ(v->asString(), c.text) << c.text.size() << " bytes";
            EXPECT_EQ(v->asInt64(), c.asInt64) << c.text;
            EXPECT_DOUBLE_EQ(v->asDouble(), c.asDouble) << c.text;
            EXPECT_EQ(v->asBool(), c.asBool) << c.text;
        }
        EXPECT_EQ(moved, original);
        EXPECT_NE(Variant(c.text + "x"), original);
    }
}

TEST(VariantTest, EmptyListsCompareEqualAndGrowInPlace) {
    VariantList spare;
    // Reserved room without elements: the list is empty but may own a buffer, unlike a default
    // one.
    spare.reserve(8);
    const Variant kinds[] = {Variant(VariantList{}), Variant(std::move(spare)),
                             Variant(VariantList{Variant(1)})};
    // A third way to be empty: this list held an element and was cleared.
    Variant emptied = kinds[2];
    emptied.asVariantList().clear();
    for (const Variant& empty : {kinds[0], kinds[1], emptied}) {
        EXPECT_EQ(empty.getType(), Variant::Type::VECTOR);
        EXPECT_TRUE(empty.asVariantList().empty());
        // Equality goes by elements, so how a list came to be empty must not matter.
        EXPECT_EQ(empty, kinds[0]);
        EXPECT_NE(empty, kinds[2]);
        // Growing a copy must work from each empty state and end equal to the list that was built
        // with one element.
        Variant grown = empty;
        grown.asVariantList().push_back(Variant(1));
        EXPECT_EQ(grown, kinds[2]);
        EXPECT_TRUE(empty.asVariantList().empty()) << "the copy grew, not the original";
    }
}
