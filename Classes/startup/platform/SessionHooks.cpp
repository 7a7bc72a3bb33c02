/*
 * Holds the replaceable functions through which the sessions reach scenes, music and data readers,
 * and supplies their defaults. The constructor calls reset, so every hook can be called before
 * anything is installed. The default readers turn JSON text and CSV files into the engine's
 * variant types, using the two local helpers.
 */
#include "startup/platform/SessionHooks.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "engine/system/FileUtils.h"

namespace {

// Replies of the account service are flat; anything nested deeper than this is dropped, not followed.
constexpr int kMaxDepth = 64;

// Converts a parsed value recursively; the root has depth 0, and each array or object adds one.
engine::Variant toVariant(const rapidjson::Value& value, int depth) {
    // Bounds the recursion: a value at depth 64 is still converted, one at depth 65 becomes an
    // empty Variant.
    if (depth > kMaxDepth) return {};
    switch (value.GetType()) {
        case rapidjson::kNullType:
            return {};
        case rapidjson::kFalseType:
            return engine::Variant(false);
        case rapidjson::kTrueType:
            return engine::Variant(true);
        case rapidjson::kStringType:
            return engine::Variant(std::string(value.GetString()));  // up to a NUL
        case rapidjson::kNumberType:
            return engine::Variant(value.GetDouble());
        case rapidjson::kArrayType: {
            engine::VariantList list;
            list.reserve(value.Size());
            for (const auto& element : value.GetArray()) list.push_back(toVariant(element, depth + 1));
            return engine::Variant(std::move(list));
        }
        case rapidjson::kObjectType: {
            engine::VariantMap map;
            for (const auto& member : value.GetObject()) {
                // When a key occurs twice in the object, the later member replaces the earlier
                // one.
                map[member.name.GetString()] = toVariant(member.value, depth + 1);
            }
            return engine::Variant(std::move(map));
        }
    }
    return {};
}

// Keeps empty pieces and returns at least one: "a,,b" gives "a", "", "b", and an empty text gives
// one empty piece.
std::vector<std::string> split(const std::string& text, char delimiter) {
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t at = text.find(delimiter); at != std::string::npos; at = text.find(delimiter, start)) {
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

}  // namespace

SessionHooks& SessionHooks::getInstance() {
    static SessionHooks* hooks = new SessionHooks();
    return *hooks;
}

void SessionHooks::reset() {
    // Empty functions rather than unset ones, since calling an unset std::function throws.
    refreshCurrentScene = [] {};
    showAlert = [](int) {};
    changeScene = [](int, int) {};
    pauseMusic = [] {};
    resumeMusic = [] {};
    convertToValueMap = &SessionHooks::readJsonObject;
    loadCsv = &SessionHooks::readCsvFile;
}

engine::VariantMap SessionHooks::readJsonObject(const std::string& json) {
    rapidjson::Document document;
    // Iterative parsing keeps deeply nested text from using up the call stack before the depth
    // limit in toVariant can apply.
    document.Parse<rapidjson::kParseIterativeFlag>(json.c_str(), json.size());
    // A root that is an array or a plain value also gives an empty map; past this check the
    // Variant below surely holds a map.
    if (document.HasParseError() || !document.IsObject()) return {};
    engine::Variant root = toVariant(document, 0);
    return std::move(root.asVariantMap());
}

engine::VariantList SessionHooks::readCsvFile(const std::string& path) {
    engine::VariantList rows;
    const std::vector<std::string> lines =
        split(engine::FileUtils::getInstance()->getStringFromFile(path), '\n');
    // front() is valid even for an empty file, because split never returns an empty list.
    const std::vector<std::string> header = split(lines.front(), ',');
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> fields = split(lines[i], ',');
        // Skips blank lines, such as the empty piece after a final newline, so row indexes count
        // only the lines kept: index 0 is the first non-blank line after the header.
        if (fields.size() == 1 && fields[0].empty()) continue;
        engine::VariantMap row;
        // Fields beyond the header have no column name and are left out.
        for (size_t n = 0; n < fields.size() && n < header.size(); ++n)
            row[header[n]] = engine::Variant(fields[n]);
        rows.push_back(engine::Variant(std::move(row)));
    }
    return rows;
}
