#include "Util/JsonConverter.h"

// The reader scans texts and white space sixteen bytes at a time where the target has SSE2 (every x86-64).
// Its aligned loads may reach up to fifteen bytes past the text's end: the reader's buffers have
// that much room after it. The switch is this file's alone: the in-place stream and the handler it reads
// with are used nowhere else, and other files read their own streams with the reader as built by default.
#if defined(__SSE2__) && !defined(RAPIDJSON_SSE2) && !defined(RAPIDJSON_SSE42)
#define RAPIDJSON_SSE2
#endif
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/VariantArena.h"
#include "engine/system/FileUtils.h"

using engine::Variant;
using engine::VariantList;
using engine::VariantMap;

namespace {

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighs = 0x8080808080808080ull;

// Whether any of the eight bytes in `word` is zero.
constexpr bool hasZeroByte(uint64_t word) {
    return ((word - kOnes) & ~word & kHighs) != 0;
}

// JSON strings may hold "\u0000"; the game's texts (and member names) end at the first NUL.
std::string_view textOf(const char* s, size_t length) {
    size_t end = 0;
#if defined(RAPIDJSON_SSE2)
    // The vector scan leaves a text without escapes where it is, storing only its terminating NUL, so
    // eight bytes at a time can be read without waiting on the reader's stores (the words stop short of
    // that NUL).
    for (; end + 8 <= length; end += 8) {
        uint64_t word;
        std::memcpy(&word, s + end, sizeof word);
        if (hasZeroByte(word)) break;
    }
#endif
    // Byte by byte otherwise: the plain reader has just stored these bytes one at a time, and a wide load
    // over them stalls until every one of those stores has landed.
    while (end < length && s[end] != '\0') ++end;
    return std::string_view(s, end);
}

// How the root of the text is read: as it is, or (the table form) as the array that is the value of the
// root object's last member.
enum class RootShape { AsIs, LastMemberArray };

// Builds variants straight from the reader's events, refusing nesting beyond kMaxDepth and texts of more
// than kMaxValues values, so neither recursion nor memory can be driven without bound. Finished values
// wait on one stack, with the names of object members on another, until their container closes; then the
// container is made at its final size and they move into it.
class VariantBuilder {
public:
    // `nulEscapes`: whether the text may spell a NUL ("\u0000"); without one, no text read can hold a NUL.
    VariantBuilder(RootShape shape, engine::VariantArena& arena, bool nulEscapes)
        : shape_(shape), arena_(arena), nulEscapes_(nulEscapes) {
        values_.reserve(64);
    }

    bool Null() { return count() && push(); }
    bool Bool(bool b) { return count() && push(b); }
    bool Int(int i) { return number(i); }
    bool Uint(unsigned u) { return number(u); }
    bool Int64(int64_t i) { return number(static_cast<double>(i)); }
    bool Uint64(uint64_t u) { return number(static_cast<double>(u)); }
    bool Double(double d) { return std::isfinite(d) && number(d); }
    // The reader checks the number's grammar and hands its text over: converted here correctly rounded
    // (the reader's own conversion can be a few units in the last place off, and refuses some valid
    // numbers next to the largest double). JSON has no infinity, so a literal beyond it is refused.
    bool RawNumber(const char* s, rapidjson::SizeType length, bool) {
        const char* end = s + length;
        // One pass over the leading digits. An integer of up to 15 digits, nearly every number of a reply,
        // is exact in a double and read right here; a longer one as the exact integer, then rounded.
        const bool negative = *s == '-';
        const char* digits = s + (negative ? 1 : 0);
        const char* p = digits;
        uint64_t magnitude = 0;  // wraps past 19 digits, when it is not used
        for (; p != end && static_cast<unsigned>(*p - '0') <= 9; ++p) magnitude = magnitude * 10 + (*p - '0');
        if (p == end) {
            if (end - digits <= 15) {
                const auto integer = static_cast<int64_t>(magnitude);
                return number(static_cast<double>(negative ? -integer : integer));
            }
            int64_t integer = 0;
            auto result = std::from_chars(s, end, integer);
            if (result.ec == std::errc() && result.ptr == end) return number(static_cast<double>(integer));
        } else if (double value = 0; exactDecimal(digits, p, end, magnitude, value)) {
            return number(negative ? -value : value);
        }
        double value = 0;
        auto result = std::from_chars(s, end, value);
        if (result.ec == std::errc::result_out_of_range) return Double(tinyOrHuge(s, length));
        return result.ec == std::errc() && result.ptr == end && number(value);
    }
    bool String(const char* s, rapidjson::SizeType length, bool) {
        return count() && push(Variant::readText(decoded(s, length), arena_));
    }
    bool Key(const char* s, rapidjson::SizeType length, bool) {
        names_.push_back(decoded(s, length));
        return true;
    }
    bool StartObject() { return enter(); }
    bool EndObject(rapidjson::SizeType members) {
        --depth_;
        const auto firstValue = values_.end() - members;
        const auto firstName = names_.end() - members;
        Variant object = depth_ == 0 && shape_ == RootShape::LastMemberArray
                             ? lastMemberArray(members)
                             : collectMembers(firstName, firstValue, members);
        values_.erase(firstValue, values_.end());
        names_.erase(firstName, names_.end());
        values_.push_back(std::move(object));
        return true;
    }
    bool StartArray() { return enter(); }
    bool EndArray(rapidjson::SizeType elements) {
        --depth_;
        const auto first = values_.end() - elements;
        Variant array = Variant::readList(values_.data() + (values_.size() - elements), elements, arena_);
        values_.erase(first, values_.end());
        values_.push_back(std::move(array));
        return true;
    }

    // The root value, once the reader has finished without fault.
    Variant takeRoot() { return values_.size() == 1 ? std::move(values_.front()) : Variant(); }
    bool tooDeep() const { return tooDeep_; }
    bool tooMany() const { return tooMany_; }

private:
    std::string_view decoded(const char* s, rapidjson::SizeType length) const {
        return nulEscapes_ ? textOf(s, length) : std::string_view(s, length);
    }
    Variant collectMembers(std::vector<std::string_view>::iterator names,
                           std::vector<Variant>::iterator values, rapidjson::SizeType members) {
        // The first of duplicate names wins.
        return Variant::readMap(names_.data() + (names - names_.begin()),
                                values_.data() + (values - values_.begin()), members, arena_);
    }
    Variant lastMemberArray(rapidjson::SizeType members) {
        if (members > 0 && values_.back().getType() == Variant::Type::VECTOR)
            return std::move(values_.back());
        return Variant(VariantList{});
    }
    // A decimal of up to 15 significant digits whose power of ten is at most 22 either way, read from
    // `point` on (the integer digits from `digits` are in `magnitude`): both the digits and the power are
    // exact in a double, so one multiplication or division rounds it correctly. False for any other
    // number, which the full conversion reads.
    static bool exactDecimal(const char* digits, const char* point, const char* end, uint64_t magnitude,
                             double& value) {
        static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        constexpr int kMaxPower = 22;
        constexpr long kMaxDigits = 15;
        const auto isDigit = [](char c) { return static_cast<unsigned>(c - '0') <= 9; };
        // Most long literals are long digit runs: past 15 digits and a point, only an exponent at the end
        // ("e-308" at the longest that can help) could leave few enough digits. Refused at a glance.
        constexpr long kLongestExponent = 5;
        if (end - digits > kMaxDigits + 1) {
            const char* q = end - 1;
            while (q > digits && end - q <= kLongestExponent && *q != 'e' && *q != 'E') --q;
            if (end - digits > kMaxDigits + 1 + kLongestExponent || (*q != 'e' && *q != 'E')) return false;
        }
        const char* p = point;
        const char* fraction = p != end && *p == '.' ? p + 1 : p;
        const char* fractionEnd = fraction;
        while (fractionEnd != end && isDigit(*fractionEnd)) ++fractionEnd;
        // Counted before anything is computed: a long literal costs the full conversion no more than that.
        if ((point - digits) + (fractionEnd - fraction) > kMaxDigits) return false;
        for (p = fraction; p != fractionEnd; ++p)
            magnitude = magnitude * 10 + static_cast<uint64_t>(*p - '0');
        int power = -static_cast<int>(fractionEnd - fraction);
        if (p != end && (*p == 'e' || *p == 'E')) {
            ++p;
            const bool down = p != end && *p == '-';
            if (p != end && (*p == '-' || *p == '+')) ++p;
            int exponent = 0;
            for (; p != end && isDigit(*p); ++p) {
                if (exponent > 1000) return false;
                exponent = exponent * 10 + (*p - '0');
            }
            power += down ? -exponent : exponent;
        }
        if (p != end || power < -kMaxPower || power > kMaxPower) return false;
        const auto exact = static_cast<double>(magnitude);
        value = power < 0 ? exact / kPowers[-power] : exact * kPowers[power];
        return true;
    }
    // A literal the conversion finds out of range: past the largest double (infinity, refused) or below
    // the smallest (zero or a subnormal, as strtod rounds it).
    static double tinyOrHuge(const char* s, size_t length) {
        const std::string text(s, length);
        return std::strtod(text.c_str(), nullptr);
    }
    template <typename... Args>
    bool push(Args&&... args) {
        values_.emplace_back(std::forward<Args>(args)...);
        return true;
    }
    bool number(double value) { return count() && push(value); }
    bool count() {
        if (++valueCount_ > JsonConverter::kMaxValues) {
            tooMany_ = true;
            return false;
        }
        return true;
    }
    bool enter() {
        if (!count()) return false;
        if (++depth_ > JsonConverter::kMaxDepth) {
            tooDeep_ = true;
            return false;
        }
        return true;
    }

    RootShape shape_;
    engine::VariantArena& arena_;  // where the tree's nodes come from
    bool nulEscapes_;
    std::vector<Variant> values_;
    std::vector<std::string_view> names_;  // into the text being read
    int depth_ = 0;
    size_t valueCount_ = 0;
    bool tooDeep_ = false;
    bool tooMany_ = false;
};

// From this length on, a text's tree is read into the reading thread's VariantArena: about a chunk's worth.
constexpr size_t kArenaTextBytes = size_t{16} << 10;

// Whether the text spells a NUL anywhere ("\u0000"): the one way a JSON string can hold one, as a NUL in
// the text itself ends the text. One pass with the C library's byte search, where scanning every string
// read for a NUL cost as much again; an escaped backslash before "u0000" is skipped over with its pair.
bool spellsNul(const char* text, size_t length) {
    const char* end = text + length;
    for (const char* p = text; p < end;) {
        p = static_cast<const char*>(std::memchr(p, '\\', static_cast<size_t>(end - p)));
        if (!p) return false;
        if (end - p >= 6 && std::memcmp(p + 1, "u0000", 5) == 0) return true;
        p += 2;
    }
    return false;
}

bool withinBound(size_t length) {
    if (length <= JsonConverter::kMaxInputBytes) return true;
    engine::log("JsonConverter: %zu bytes of JSON refused (limit %zu)", length,
                JsonConverter::kMaxInputBytes);
    return false;
}

// Reads the text in `text[0, length)` into `root`, decoding its strings in place; false (with the reason
// logged) when it cannot be used. text[length] is NUL and sixteen more bytes after it are readable: the
// reader's vector loads stay inside the buffer. The text ends at its first NUL, as a C string does.
bool parseInPlace(char* text, size_t length, RootShape shape, Variant& root) {
    // Member names point into the text until their object closes. The reader descends one call per level,
    // which the builder stops at kMaxDepth.
    // A large text's tree is read into the thread's chunks (engine/base/VariantArena.h): no heap block per
    // node, and its free gives back whole chunks. A small one's stays on the heap, so the rows a record
    // keeps from many short replies do not each keep a chunk.
    VariantBuilder builder(
        shape, length >= kArenaTextBytes ? engine::VariantArena::local() : engine::VariantArena::heapOnly(),
        spellsNul(text, length));
    rapidjson::Reader reader;
    rapidjson::InsituStringStream stream(text);
    const rapidjson::ParseResult result =
        reader.Parse<rapidjson::kParseInsituFlag | rapidjson::kParseNumbersAsStringsFlag>(stream, builder);
    if (!result.IsError()) {
        root = builder.takeRoot();
        return true;
    }
    if (builder.tooDeep()) {
        engine::log("JsonConverter: nesting deeper than %d refused", JsonConverter::kMaxDepth);
    } else if (builder.tooMany()) {
        engine::log("JsonConverter: more than %zu values refused", JsonConverter::kMaxValues);
    }
    engine::log("Parse Error ¥n");
    return false;
}

// Reads a C string the caller keeps: from a copy, which the reader may change.
bool parseCopy(const char* json, RootShape shape, Variant& root) {
    if (json == nullptr) json = "";
    const size_t length = std::strlen(json);
    if (!withinBound(length)) return false;
    std::unique_ptr<char[]> buffer(new char[length + 1 + JsonConverter::kReadRoom]);
    std::memcpy(buffer.get(), json, length);
    std::memset(buffer.get() + length, 0, 1 + JsonConverter::kReadRoom);
    return parseInPlace(buffer.get(), length, shape, root);
}

// Reads a text the caller gives up: in its own buffer, with no copy.
bool parseTaken(std::string& text, RootShape shape, Variant& root) {
    const size_t length = text.size();
    if (!withinBound(length)) return false;
    text.append(JsonConverter::kReadRoom, '\0');
    return parseInPlace(text.data(), length, shape, root);
}

std::string textOf(const rapidjson::Value& value) {
    return std::string(textOf(value.GetString(), value.GetStringLength()));
}

// The bytes a JSON string cannot hold as they are: control characters, the quote and the backslash.
constexpr std::array<bool, 256> kMustEscape = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 0x20; ++c) table[c] = true;
    table['"'] = true;
    table['\\'] = true;
    return table;
}();

// Whether any of the eight bytes in `word` must be escaped (a byte below 0x20, '"' or '\\').
bool wordMustEscape(uint64_t word) {
    const bool below20 = ((word - kOnes * 0x20) & ~word & kHighs) != 0;
    return below20 | hasZeroByte(word ^ (kOnes * '"')) | hasZeroByte(word ^ (kOnes * '\\'));
}

void appendEscaped(std::string& out, std::string_view text) {
    static const char kHex[] = "0123456789abcdef";
    out += '"';
    size_t run = 0;  // start of the characters not yet copied
    for (size_t i = 0; i < text.size(); ++i) {
        // Most texts need no escape at all: step over eight plain bytes at a time.
        while (i + 8 <= text.size()) {
            uint64_t word;
            std::memcpy(&word, text.data() + i, sizeof word);
            if (wordMustEscape(word)) break;
            i += 8;
        }
        if (i == text.size()) break;
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (!kMustEscape[c]) continue;
        out.append(text.data() + run, i - run);
        run = i + 1;
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 0x0f];
        }
    }
    out.append(text.data() + run, text.size() - run);
    out += '"';
}

// The standard stream's default form of a double: "%g", six significant digits (to_chars with a
// precision is defined to give printf's text).
void appendDouble(std::string& out, double v) {
    if (!std::isfinite(v)) {
        out += "null";  // JSON has no infinities or NaN
        return;
    }
    char buffer[32];
    std::to_chars_result result;
    // Whole numbers below a million print as their digits under "%g" too; they are most of a reply.
    if (v == std::trunc(v) && std::fabs(v) < 1e6 && !(v == 0.0 && std::signbit(v))) {
        result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(v));
    } else {
        result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 6);
    }
    out.append(buffer, result.ptr);
}

void appendInt(std::string& out, int v) {
    char buffer[16];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    out.append(buffer, result.ptr);
}

}  // namespace

JsonConverter* JsonConverter::getInstance() {
    static JsonConverter* instance = new JsonConverter();
    return instance;
}

std::string JsonConverter::createToJsonData(const VariantMap& map) {
    return outputAssigneFromMap(map);
}

std::string JsonConverter::outputAssigneFromObject(const Variant& value) {
    std::string out;
    writeValue(out, value);
    return out;
}

std::string JsonConverter::outputAssigneFromVector(const VariantList& list) {
    std::string out;
    writeList(out, list);
    return out;
}

std::string JsonConverter::outputAssigneFromMap(const VariantMap& map) {
    std::string out;
    writeMap(out, map);
    return out;
}

void JsonConverter::writeValue(std::string& out, const Variant& value) {
    switch (value.getType()) {
        case Variant::Type::NONE:
            out += "null";
            break;
        case Variant::Type::BYTE:
            out += static_cast<char>(value.asByte());
            break;
        case Variant::Type::INTEGER:
            appendInt(out, value.asInt());
            break;
        case Variant::Type::FLOAT:
        case Variant::Type::DOUBLE:
            appendDouble(out, value.asDouble());
            break;
        case Variant::Type::BOOLEAN:
            out += value.asBool() ? "true" : "false";
            break;
        case Variant::Type::STRING:
            appendEscaped(out, value.asString());
            break;
        case Variant::Type::VECTOR:
            writeList(out, value.asVariantList());
            break;
        case Variant::Type::MAP:
            writeMap(out, value.asVariantMap());
            break;
        case Variant::Type::INT_KEY_MAP:
            break;  // never part of a request
    }
}

void JsonConverter::writeList(std::string& out, const VariantList& list) {
    out += '[';
    for (const auto& element : list) {
        writeValue(out, element);
        out += ',';
    }
    if (out.back() == ',') out.pop_back();
    out += ']';
}

void JsonConverter::writeMap(std::string& out, const VariantMap& map) {
    out += '{';
    for (const auto& [key, value] : map) {
        appendEscaped(out, key);
        out += ':';
        writeValue(out, value);
        out += ',';
    }
    if (out.back() == ',') out.pop_back();
    out += '}';
}

namespace {

VariantMap mapOf(Variant root) {
    if (root.getType() != Variant::Type::MAP) {
        engine::log("JsonConverter: root is not an object");
        return {};
    }
    return std::move(root.asVariantMap());
}

// An object root has already been read as the array of its last member.
VariantList listOf(Variant root) {
    if (root.getType() != Variant::Type::VECTOR) {
        engine::log("JsonConverter: root is neither an object nor an array");
        return {};
    }
    return std::move(root.asVariantList());
}

}  // namespace

VariantMap JsonConverter::convertToValueMap(const char* json) {
    engine::log("JsonConvert from ValueMap start");
    Variant root;
    if (!parseCopy(json, RootShape::AsIs, root)) return {};
    return mapOf(std::move(root));
}

VariantMap JsonConverter::convertToValueMap(std::string&& json) {
    engine::log("JsonConvert from ValueMap start");
    Variant root;
    if (!parseTaken(json, RootShape::AsIs, root)) return {};
    return mapOf(std::move(root));
}

VariantList JsonConverter::convertToValueVector(const char* json) {
    engine::log("JsonConvert from ValueVector start");
    Variant root;
    if (!parseCopy(json, RootShape::LastMemberArray, root)) return {};
    return listOf(std::move(root));
}

VariantList JsonConverter::convertToValueVector(std::string&& json) {
    engine::log("JsonConvert from ValueVector start");
    Variant root;
    if (!parseTaken(json, RootShape::LastMemberArray, root)) return {};
    return listOf(std::move(root));
}

Variant JsonConverter::AssigneData(const rapidjson::Value& value) {
    switch (value.GetType()) {
        case rapidjson::kNullType:
            return Variant();
        case rapidjson::kFalseType:
            return Variant(false);
        case rapidjson::kTrueType:
            return Variant(true);
        case rapidjson::kObjectType:
            return Variant(AssigneDataFromObject(value));
        case rapidjson::kArrayType:
            return Variant(AssigneDataFromArray(value));
        case rapidjson::kStringType:
            return Variant(textOf(value));
        case rapidjson::kNumberType:
            return Variant(value.GetDouble());
    }
    return Variant();
}

VariantMap JsonConverter::AssigneDataFromObject(const rapidjson::Value& value) {
    VariantMap map;
    if (!value.IsObject()) return map;
    map.reserve(value.MemberCount());
    for (auto it = value.MemberBegin(); it != value.MemberEnd(); ++it) {
        auto [slot, added] = map.try_emplace(textOf(it->name));
        if (added) slot->second = AssigneData(it->value);  // the first of duplicate names wins
    }
    return map;
}

VariantList JsonConverter::AssigneDataFromArray(const rapidjson::Value& value) {
    VariantList list;
    if (!value.IsArray()) return list;
    list.reserve(value.Size());
    for (const auto& element : value.GetArray()) list.push_back(AssigneData(element));
    return list;
}

VariantList JsonConverter::loadLocalJsonDataVV(const char* path) {
    return convertToValueVector(engine::FileUtils::getInstance()->getStringFromFile(path ? path : ""));
}

VariantList JsonConverter::loadLocalJsonDataVV(const std::string& path) {
    return loadLocalJsonDataVV(path.c_str());
}

VariantMap JsonConverter::loadLocalJsonDataVM(const char* path) {
    return convertToValueMap(engine::FileUtils::getInstance()->getStringFromFile(path ? path : ""));
}

VariantMap JsonConverter::loadLocalJsonDataVM(const std::string& path) {
    return loadLocalJsonDataVM(path.c_str());
}
