#include "Util/JsonConverter.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/system/FileUtils.h"

using engine::Variant;
using engine::VariantList;
using engine::VariantMap;

namespace {

// Builds the document from the reader's events, refusing nesting beyond kMaxDepth and documents of more
// than kMaxValues values, so neither the conversion below nor memory can be driven without bound.
class BoundedBuilder {
public:
    explicit BoundedBuilder(rapidjson::Document& doc) : doc_(doc) {}

    bool Null() { return count() && doc_.Null(); }
    bool Bool(bool b) { return count() && doc_.Bool(b); }
    bool Int(int i) { return count() && doc_.Int(i); }
    bool Uint(unsigned u) { return count() && doc_.Uint(u); }
    bool Int64(int64_t i) { return count() && doc_.Int64(i); }
    bool Uint64(uint64_t u) { return count() && doc_.Uint64(u); }
    // The reader lets some huge literals through as infinity; JSON has no such number.
    bool Double(double d) { return std::isfinite(d) && count() && doc_.Double(d); }
    bool RawNumber(const char* s, rapidjson::SizeType length, bool copy) {
        return count() && doc_.RawNumber(s, length, copy);
    }
    bool String(const char* s, rapidjson::SizeType length, bool copy) {
        return count() && doc_.String(s, length, copy);
    }
    bool Key(const char* s, rapidjson::SizeType length, bool copy) { return doc_.Key(s, length, copy); }
    bool StartObject() { return enter() && doc_.StartObject(); }
    bool EndObject(rapidjson::SizeType members) {
        --depth_;
        return doc_.EndObject(members);
    }
    bool StartArray() { return enter() && doc_.StartArray(); }
    bool EndArray(rapidjson::SizeType elements) {
        --depth_;
        return doc_.EndArray(elements);
    }

    bool tooDeep() const { return tooDeep_; }
    bool tooMany() const { return tooMany_; }

private:
    bool count() {
        if (++values_ > JsonConverter::kMaxValues) {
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

    rapidjson::Document& doc_;
    int depth_ = 0;
    size_t values_ = 0;
    bool tooDeep_ = false;
    bool tooMany_ = false;
};

// Parses `json` into `doc`; false (with the reason logged) when it cannot be used.
bool parseBounded(const char* json, rapidjson::Document& doc) {
    if (json == nullptr) json = "";
    size_t length = std::strlen(json);
    if (length > JsonConverter::kMaxInputBytes) {
        engine::log("JsonConverter: %zu bytes of JSON refused (limit %zu)", length,
                    JsonConverter::kMaxInputBytes);
        return false;
    }
    bool tooDeep = false;
    bool tooMany = false;
    rapidjson::ParseResult result;
    auto generator = [&](rapidjson::Document& target) {
        BoundedBuilder builder(target);
        rapidjson::Reader reader;
        rapidjson::StringStream stream(json);
        result = reader.Parse<rapidjson::kParseIterativeFlag>(stream, builder);
        tooDeep = builder.tooDeep();
        tooMany = builder.tooMany();
        return !result.IsError();
    };
    doc.Populate(generator);
    if (!result.IsError()) return true;
    if (tooDeep) {
        engine::log("JsonConverter: nesting deeper than %d refused", JsonConverter::kMaxDepth);
    } else if (tooMany) {
        engine::log("JsonConverter: more than %zu values refused", JsonConverter::kMaxValues);
    }
    engine::log("Parse Error ¥n");
    return false;
}

// JSON strings may hold "\u0000"; the game's texts end at the first NUL.
std::string textOf(const rapidjson::Value& value) {
    const char* s = value.GetString();
    return std::string(s, strnlen(s, value.GetStringLength()));
}

void appendEscaped(std::string& out, const std::string& text) {
    static const char kHex[] = "0123456789abcdef";
    out += '"';
    size_t run = 0;  // start of the characters not yet copied
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(text, run, i - run);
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
    out.append(text, run, std::string::npos);
    out += '"';
}

// The standard stream's default form of a double: "%g", six significant digits.
void appendDouble(std::string& out, double v) {
    if (!std::isfinite(v)) {
        out += "null";  // JSON has no infinities or NaN
        return;
    }
    char buffer[32];
    // Whole numbers below a million print as their digits under "%g" too; they are most of a reply.
    if (v == std::trunc(v) && std::fabs(v) < 1e6 && !(v == 0.0 && std::signbit(v))) {
        auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(v));
        out.append(buffer, result.ptr);
        return;
    }
    int n = std::snprintf(buffer, sizeof buffer, "%g", v);
    out.append(buffer, static_cast<size_t>(n));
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

VariantMap JsonConverter::convertToValueMap(const char* json) {
    std::printf("JsonConvert from ValueMap start \n");
    rapidjson::Document doc;
    if (!parseBounded(json, doc)) return {};
    if (!doc.IsObject()) {
        engine::log("JsonConverter: root is not an object");
        return {};
    }
    return AssigneDataFromObject(doc);
}

VariantList JsonConverter::convertToValueVector(const char* json) {
    std::printf("JsonConvert from ValueVector start \n");
    rapidjson::Document doc;
    if (!parseBounded(json, doc)) return {};
    if (doc.IsArray()) return AssigneDataFromArray(doc);
    if (!doc.IsObject()) {
        engine::log("JsonConverter: root is neither an object nor an array");
        return {};
    }
    VariantList result;
    for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
        result = it->value.IsArray() ? AssigneDataFromArray(it->value) : VariantList{};
    }
    return result;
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
    return convertToValueVector(
        engine::FileUtils::getInstance()->getStringFromFile(path ? path : "").c_str());
}

VariantList JsonConverter::loadLocalJsonDataVV(const std::string& path) {
    return loadLocalJsonDataVV(path.c_str());
}

VariantMap JsonConverter::loadLocalJsonDataVM(const char* path) {
    return convertToValueMap(engine::FileUtils::getInstance()->getStringFromFile(path ? path : "").c_str());
}

VariantMap JsonConverter::loadLocalJsonDataVM(const std::string& path) {
    return loadLocalJsonDataVM(path.c_str());
}
