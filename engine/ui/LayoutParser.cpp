/*
 * Turns layout text into a LayoutNodeDesc tree, driven by two tables: kTypes gives each type name
 * its enumerator and defaults, and kMembers says which node types have a member and how to read
 * it. parse() checks size, JSON syntax, version and root in that order, then hands the root to a
 * Walker, which fills nodes depth first. A reader returns an empty string on success and otherwise
 * the phrase that completes a "must be" message. The first failure ends the walk, and the
 * half-filled tree is dropped. A new member usually needs only a new kMembers row.
 */
#include "engine/ui/LayoutParser.h"

// RapidJSON 1.1's internal stack adds an offset to its null pointer before its first allocation, which
// clang's undefined-behaviour sanitizer reports on every parse; the check is off for its code only.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wignored-attributes"
#pragma clang attribute push(__attribute__((no_sanitize("pointer-overflow"))), apply_to = function)
#endif
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#if defined(__clang__)
#pragma clang attribute pop
#pragma clang diagnostic pop
#endif

#include <cmath>
#include <cstdint>
#include <limits>

namespace engine::ui {

namespace {

using Value = rapidjson::Value;
using Type = LayoutNodeType;

// Gives each node type its own bit, so that a set of types fits in one uint16_t and a member rule
// can be tested with a single AND. Enumerator values must stay below 16 to fit.
constexpr uint16_t bit(Type t) {
    return static_cast<uint16_t>(1u << static_cast<unsigned>(t));
}
// Nine set bits cover enumerator values 0 to 8. A type with a higher value would miss every rule
// that uses this mask until the mask is widened.
constexpr uint16_t kAllTypes = 0x1ff;
constexpr uint16_t kWidgets = kAllTypes & ~bit(Type::NODE);
constexpr uint16_t kPictured =
    bit(Type::BUTTON) | bit(Type::IMAGE_VIEW) | bit(Type::LOADING_BAR) | bit(Type::SLIDER);

// The two defaults are written into a node before its members are read, so they hold only where
// the file leaves out "anchor" or "touchEnabled".
struct TypeRow {
    const char* name;
    Type type;
    Vec2 defaultAnchor;
    bool defaultTouchEnabled;
};

// Searched by name when parsing and by enumerator in typeName(), so the order of rows is free but
// names and types must each stay unique.
constexpr TypeRow kTypes[] = {
    {"Node", Type::NODE, Vec2::ANCHOR_BOTTOM_LEFT, false},
    {"Panel", Type::PANEL, Vec2::ANCHOR_BOTTOM_LEFT, false},
    {"Button", Type::BUTTON, Vec2::ANCHOR_MIDDLE, true},
    {"Text", Type::TEXT, Vec2::ANCHOR_MIDDLE, false},
    {"TextBMFont", Type::TEXT_BMFONT, Vec2::ANCHOR_MIDDLE, false},
    {"ImageView", Type::IMAGE_VIEW, Vec2::ANCHOR_MIDDLE, false},
    {"LoadingBar", Type::LOADING_BAR, Vec2::ANCHOR_MIDDLE, false},
    {"Slider", Type::SLIDER, Vec2::ANCHOR_MIDDLE, true},
    {"ScrollView", Type::SCROLL_VIEW, Vec2::ANCHOR_BOTTOM_LEFT, true},
};

// Readers return "" on success, otherwise what the member must be.
using Reader = const char* (*)(const Value&, LayoutNodeDesc&);

// Text from the file for a log line: at most 40 bytes, anything but printable ASCII as "?".
std::string printable(std::string_view text) {
    // substr() stops at the end of a shorter text, so no length check is needed.
    std::string out(text.substr(0, 40));
    for (char& c : out) {
        if (c < 0x20 || c > 0x7e) c = '?';
    }
    return out;
}

// The member `key` of an object, or nullptr.
const Value* member(const Value& object, const char* key) {
    // `object` must already be known to be a JSON object. HasMember() comes first because
    // RapidJSON's operator[] asserts on a missing key. The pointer refers into the document and
    // lives only as long as it does.
    return object.HasMember(key) ? &object[key] : nullptr;
}

// The type test must come first, since GetDouble() asserts on a value that is not a number.
bool finite(const Value& v) {
    return v.IsNumber() && std::isfinite(v.GetDouble());
}

// Floats from JSON are clamped to the float range so a huge literal cannot become infinity.
float toFloat(double d) {
    // The clamp has to come before the cast, because converting a double beyond float's range is
    // undefined in C++. For example, 1e300 becomes about 3.4e38.
    constexpr double kMax = std::numeric_limits<float>::max();
    return static_cast<float>(std::fmax(-kMax, std::fmin(kMax, d)));
}

const char* readString(const Value& v, std::string& out) {
    if (!v.IsString()) return "a string";
    out.assign(v.GetString(), v.GetStringLength());
    return "";
}

const char* readBool(const Value& v, bool& out) {
    if (!v.IsBool()) return "true or false";
    out = v.GetBool();
    return "";
}

const char* readInt(const Value& v, int& out) {
    // IsInt() goes by how the number was written and its range: 5.0 is stored as a double and
    // refused, as is 3000000000.
    if (!v.IsInt()) return "a 32-bit integer";
    out = v.GetInt();
    return "";
}

const char* readNumber(const Value& v, float& out) {
    if (!finite(v)) return "a number";
    out = toFloat(v.GetDouble());
    return "";
}

const char* readPair(const Value& v, float& a, float& b, bool nonNegative) {
    const char* what = nonNegative ? "two non-negative numbers" : "two numbers";
    // The order matters: Size() is valid only on an array, and the elements may be indexed only
    // once the count is known to be 2.
    if (!v.IsArray() || v.Size() != 2 || !finite(v[0]) || !finite(v[1])) return what;
    // Both numbers are checked before either is stored, so a refused pair leaves `a` and `b`
    // untouched.
    if (nonNegative && (v[0].GetDouble() < 0 || v[1].GetDouble() < 0)) return what;
    a = toFloat(v[0].GetDouble());
    b = toFloat(v[1].GetDouble());
    return "";
}

// `count` is 3 or 4, and `out` must have room for that many bytes. On failure the leading bytes
// may already be written: [10, 20, 300] stores 10 and 20 before it is refused. The colour readers
// therefore use a local array and build the colour only on success.
const char* readColorBytes(const Value& v, uint8_t* out, unsigned count) {
    const char* what = count == 3 ? "three integers 0 to 255" : "four integers 0 to 255";
    if (!v.IsArray() || v.Size() != count) return what;
    for (unsigned i = 0; i < count; ++i) {
        if (!v[i].IsInt() || v[i].GetInt() < 0 || v[i].GetInt() > 255) return what;
        out[i] = static_cast<uint8_t>(v[i].GetInt());
    }
    return "";
}

const char* readColor4(const Value& v, Color4B& out) {
    uint8_t c[4];
    const char* err = readColorBytes(v, c, 4);
    if (*err == '\0') out = Color4B(c[0], c[1], c[2], c[3]);
    return err;
}

const char* readColor3(const Value& v, Color3B& out) {
    uint8_t c[3];
    const char* err = readColorBytes(v, c, 3);
    if (*err == '\0') out = Color3B(c[0], c[1], c[2]);
    return err;
}

// Maps a string to the value paired with it in `words`. The match is exact and case-sensitive, so
// "Left" is not "left". A value that is not a string and an unknown word both give `what`, and
// `out` then keeps its default.
template <typename E, size_t N>
const char* readWord(const Value& v, const std::pair<const char*, E> (&words)[N], E& out, const char* what) {
    if (v.IsString()) {
        for (const auto& [word, value] : words) {
            if (std::string_view(v.GetString(), v.GetStringLength()) == word) {
                out = value;
                return "";
            }
        }
    }
    return what;
}

using Dir = LayoutNodeDesc::Direction;
constexpr std::pair<const char*, Dir> kDirections[] = {
    {"none", Dir::NONE}, {"vertical", Dir::VERTICAL}, {"horizontal", Dir::HORIZONTAL}, {"both", Dir::BOTH}};
constexpr std::pair<const char*, LayoutPictureSource> kSources[] = {{"frame", LayoutPictureSource::FRAME},
                                                                    {"file", LayoutPictureSource::FILE}};
constexpr std::pair<const char*, bool> kFillSides[] = {{"left", false}, {"right", true}};

// One member of the format. `types` is a mask made with bit(), and `read` is a plain function
// pointer, so the lambdas in the table cannot capture anything. A key may appear twice if the
// masks do not overlap: "percent" is a float for a loading bar and an integer for a slider.
struct MemberRule {
    const char* key;
    uint16_t types;
    Reader read;
};

// Every member of the format but "type" and "children", with the node types that have it.
const MemberRule kMembers[] = {
    {"name", kAllTypes, [](const Value& v, LayoutNodeDesc& d) { return readString(v, d.name); }},
    {"tag", kAllTypes, [](const Value& v, LayoutNodeDesc& d) { return readInt(v, d.tag); }},
    {"position", kAllTypes,
     [](const Value& v, LayoutNodeDesc& d) { return readPair(v, d.position.x, d.position.y, false); }},
    {"size", kAllTypes,
     [](const Value& v, LayoutNodeDesc& d) {
         // Records that the file gave a size, which a size of [0, 0] alone could not show. Setting
         // it before the read is harmless, since a failed read discards the whole tree.
         d.hasSize = true;
         return readPair(v, d.size.width, d.size.height, true);
     }},
    {"anchor", kAllTypes,
     [](const Value& v, LayoutNodeDesc& d) { return readPair(v, d.anchor.x, d.anchor.y, false); }},
    {"visible", kAllTypes, [](const Value& v, LayoutNodeDesc& d) { return readBool(v, d.visible); }},
    {"zOrder", kAllTypes, [](const Value& v, LayoutNodeDesc& d) { return readInt(v, d.zOrder); }},
    {"touchEnabled", kWidgets, [](const Value& v, LayoutNodeDesc& d) { return readBool(v, d.touchEnabled); }},
    {"enabled", kWidgets, [](const Value& v, LayoutNodeDesc& d) { return readBool(v, d.enabled); }},
    {"resource", kPictured,
     [](const Value& v, LayoutNodeDesc& d) {
         return readWord(v, kSources, d.pictureSource, "\"frame\" or \"file\"");
     }},
    {"text", bit(Type::TEXT) | bit(Type::TEXT_BMFONT),
     [](const Value& v, LayoutNodeDesc& d) { return readString(v, d.text); }},
    {"title", bit(Type::BUTTON), [](const Value& v, LayoutNodeDesc& d) { return readString(v, d.text); }},
    {"fontName", bit(Type::TEXT) | bit(Type::BUTTON),
     [](const Value& v, LayoutNodeDesc& d) { return readString(v, d.fontName); }},
    {"fontFile", bit(Type::TEXT_BMFONT),
     [](const Value& v, LayoutNodeDesc& d) { return readString(v, d.fontName); }},
    {"fontSize", bit(Type::TEXT) | bit(Type::BUTTON),
     [](const Value& v, LayoutNodeDesc& d) {
         const char* err = readNumber(v, d.fontSize);
         // Tested after narrowing to float, so 1e-60, which rounds to 0, is refused as well. An
         // earlier error wins, because fontSize then still holds its default.
         return (*err == '\0' && d.fontSize <= 0.0f) ? "a positive number" : err;
     }},
    {"textColor", bit(Type::TEXT) | bit(Type::BUTTON),
     [](const Value& v, LayoutNodeDesc& d) { return readColor4(v, d.textColor); }},
    {"outlineColor", bit(Type::TEXT),
     [](const Value& v, LayoutNodeDesc& d) { return readColor4(v, d.outlineColor); }},
    {"outlineSize", bit(Type::TEXT),
     [](const Value& v, LayoutNodeDesc& d) {
         const char* err = readInt(v, d.outlineSize);
         return (*err == '\0' && d.outlineSize < 0) ? "a non-negative integer" : err;
     }},
    {"color", bit(Type::TEXT_BMFONT),
     [](const Value& v, LayoutNodeDesc& d) { return readColor3(v, d.color); }},
    {"picture", bit(Type::IMAGE_VIEW) | bit(Type::LOADING_BAR),
     [](const Value& v, LayoutNodeDesc& d) { return readString(v, d.picture); }},
    {"normal", bit(Type::BUTTON), [](const Value& v, LayoutNodeDesc& d) { return readString(v, d.normal); }},
    {"pressed", bit(Type::BUTTON),
     [](const Value& v, LayoutNodeDesc& d) { return readString(v, d.pressed); }},
    {"disabled", bit(Type::BUTTON),
     [](const Value& v, LayoutNodeDesc& d) { return readString(v, d.disabled); }},
    {"bar", bit(Type::SLIDER), [](const Value& v, LayoutNodeDesc& d) { return readString(v, d.bar); }},
    {"progressBar", bit(Type::SLIDER),
     [](const Value& v, LayoutNodeDesc& d) { return readString(v, d.progressBar); }},
    {"ball", bit(Type::SLIDER), [](const Value& v, LayoutNodeDesc& d) { return readString(v, d.ball); }},
    {"percent", bit(Type::LOADING_BAR),
     [](const Value& v, LayoutNodeDesc& d) {
         const char* err = readNumber(v, d.percent);
         // The range is checked on the stored float, and both ends are allowed.
         return (*err == '\0' && (d.percent < 0.0f || d.percent > 100.0f)) ? "a number 0 to 100" : err;
     }},
    {"fill", bit(Type::LOADING_BAR),
     [](const Value& v, LayoutNodeDesc& d) {
         return readWord(v, kFillSides, d.fillFromRight, "\"left\" or \"right\"");
     }},
    {"percent", bit(Type::SLIDER),
     [](const Value& v, LayoutNodeDesc& d) { return readInt(v, d.sliderPercent); }},
    {"maxPercent", bit(Type::SLIDER),
     [](const Value& v, LayoutNodeDesc& d) {
         const char* err = readInt(v, d.maxPercent);
         // At least 1, so the slider's range of 0 to maxPercent is never empty or reversed when
         // "percent" is checked against it.
         return (*err == '\0' && d.maxPercent < 1) ? "a positive integer" : err;
     }},
    {"direction", bit(Type::SCROLL_VIEW),
     [](const Value& v, LayoutNodeDesc& d) {
         return readWord(v, kDirections, d.direction, "\"none\", \"vertical\", \"horizontal\" or \"both\"");
     }},
    {"innerSize", bit(Type::SCROLL_VIEW),
     [](const Value& v, LayoutNodeDesc& d) {
         d.hasInnerSize = true;
         return readPair(v, d.innerSize.width, d.innerSize.height, true);
     }},
    {"bounce", bit(Type::SCROLL_VIEW),
     [](const Value& v, LayoutNodeDesc& d) { return readBool(v, d.bounce); }},
    {"scrollBar", bit(Type::SCROLL_VIEW),
     [](const Value& v, LayoutNodeDesc& d) { return readBool(v, d.scrollBar); }},
    {"clipping", bit(Type::SCROLL_VIEW),
     [](const Value& v, LayoutNodeDesc& d) { return readBool(v, d.clipping); }},
};

// Carries what one parse shares across its recursion: where to write the error and how many nodes
// have been seen. The count is never reset, so each parse needs its own Walker.
class Walker {
public:
    explicit Walker(std::string* error) : error_(error) {}

    bool read(const Value& v, LayoutNodeDesc& out, const std::string& path, int depth) {
        // The root is depth 1, so level 32 is accepted and level 33 refused. This bounds the
        // recursion of read(). The message spells out the limit and must change together with
        // kMaxDepth.
        if (depth > LayoutParser::kMaxDepth) return fail(path, "nodes nest deeper than 32 levels");
        // Counts nodes over the whole tree, not per parent, so the 4097th node fails wherever it
        // sits. This message also repeats its constant.
        if (++nodes_ > LayoutParser::kMaxNodes) return fail(path, "more than 4096 nodes");
        if (!v.IsObject()) return fail(path, "a node must be an object");

        const Value* type = member(v, "type");
        if (!type || !type->IsString()) return fail(path, "\"type\" must be a string");
        const TypeRow* row = nullptr;
        std::string_view typeName(type->GetString(), type->GetStringLength());
        for (const TypeRow& r : kTypes) {
            if (typeName == r.name) row = &r;
        }
        if (!row) return fail(path, "unknown \"type\" \"" + printable(typeName) + "\"");
        // The type must be set before the member loop, which selects rules by it. The defaults
        // must go in before the loop too, or they would overwrite what the file says.
        out.type = row->type;
        out.anchor = row->defaultAnchor;
        out.touchEnabled = row->defaultTouchEnabled;

        // Walks the table rather than the file, so the order of members in the file has no effect.
        // Errors follow the table as well: if both "tag" and "name" are bad, "name" is the one
        // reported.
        for (const MemberRule& rule : kMembers) {
            if ((rule.types & bit(out.type)) == 0) continue;
            const Value* value = member(v, rule.key);
            if (!value) continue;
            const char* err = rule.read(*value, out);
            if (*err != '\0') return fail(path, std::string("\"") + rule.key + "\" must be " + err);
        }
        // Needs both members, so it waits until the loop has read them; a default stands in for an
        // absent one. A "percent" of 80 with a "maxPercent" of 50 fails here.
        if (out.type == Type::SLIDER && (out.sliderPercent < 0 || out.sliderPercent > out.maxPercent)) {
            return fail(path, "\"percent\" must be 0 to \"maxPercent\"");
        }

        const Value* children = member(v, "children");
        if (!children) return true;
        if (!children->IsArray()) return fail(path, "\"children\" must be an array");
        // Sized once before the recursion, so the vector does not reallocate while a reference to
        // one of its elements is being filled.
        out.children.resize(children->Size());
        for (rapidjson::SizeType i = 0; i < children->Size(); ++i) {
            const Value& child = (*children)[i];
            std::string childPath = path + "/" + childLabel(child, i);
            // The message was already written at the deepest level, so each caller just returns
            // false and leaves it as it is.
            if (!read(child, out.children[i], childPath, depth + 1)) return false;
        }
        return true;
    }

private:
    // Names a child in an error path by its "name", or by its index when it has no usable one, as
    // in "root/menu/#2". It runs before read() has checked the child, so it must cope with any
    // kind of JSON value.
    static std::string childLabel(const Value& v, rapidjson::SizeType index) {
        if (v.IsObject()) {
            const Value* name = member(v, "name");
            if (name && name->IsString() && name->GetStringLength() > 0) {
                return std::string(name->GetString(), name->GetStringLength());
            }
        }
        return "#" + std::to_string(index);
    }

    // Returns false so that callers can report and leave in one statement. A null error_ is
    // allowed and drops the message.
    bool fail(const std::string& path, const std::string& what) {
        if (error_) *error_ = path + ": " + what;
        return false;
    }

    std::string* error_;
    int nodes_ = 0;
};

}  // namespace

std::optional<LayoutNodeDesc> LayoutParser::parse(std::string_view json, std::string* error) {
    // Checked before parsing, so the cost of a parse is bounded. Exactly 1 MiB is still accepted.
    if (json.size() > kMaxFileBytes) {
        if (error) *error = "larger than 1 MiB";
        return std::nullopt;
    }
    // Owns every Value used below, so pointers from member() must not outlive it; the readers copy
    // strings out. Encoding validation makes malformed UTF-8 a parse error.
    rapidjson::Document doc;
    // Iterative parsing: deeply nested input cannot exhaust the stack.
    doc.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag>(json.data(),
                                                                                      json.size());
    if (doc.HasParseError()) {
        if (error) {
            *error = std::string("not JSON (") + rapidjson::GetParseError_En(doc.GetParseError()) +
                     " at byte " + std::to_string(doc.GetErrorOffset()) + ")";
        }
        return std::nullopt;
    }
    // Must come before the first member() call, which needs an object.
    if (!doc.IsObject()) {
        if (error) *error = "the file must hold one object";
        return std::nullopt;
    }
    const Value* version = member(doc, "version");
    // A missing version is refused like a wrong one, and so is 1.0, which is not stored as an
    // integer.
    if (!version || !version->IsInt() || version->GetInt() != 1) {
        if (error) *error = "\"version\" must be 1";
        return std::nullopt;
    }
    const Value* rootValue = member(doc, "root");
    if (!rootValue) {
        if (error) *error = "no \"root\" node";
        return std::nullopt;
    }
    LayoutNodeDesc root;
    Walker walker(error);
    if (!walker.read(*rootValue, root, "root", 1)) return std::nullopt;
    return root;
}

// Never returns null: a value outside kTypes gives "?". The result is a string literal, so callers
// need not copy or free it.
const char* LayoutParser::typeName(LayoutNodeType type) {
    for (const TypeRow& r : kTypes) {
        if (r.type == type) return r.name;
    }
    return "?";
}

}  // namespace engine::ui
