/*
 * Turns the root dictionary of a sprite sheet into a sorted list of frames. The sheet-level step
 * checks the frame dictionary, the format and the frame count, and any of these failing ends the
 * read. Each entry then goes to a per-format reader, which takes its rectangles, sizes and offsets
 * from text through one shared brace-and-comma scanner. An entry that fails there is only counted,
 * so one bad frame does not cost the rest of the sheet.
 */
#include "engine/scene/SpriteSheetReader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace engine {

namespace {

// Reads numbers separated by commas and braces, exactly `count` of them, with the braces nested as
// the shape requires ("{a,b}" or "{{a,b},{c,d}}").
bool parseNumbers(std::string_view text, float* out, int count) {
    // The copy gives strtof the terminating zero it needs, which a string_view does not promise.
    std::string buffer(text);
    // The template drives the scan: each 'n' consumes one number and every other character must
    // match exactly. For "{3, 4}" the scan takes '{', 3, ',', 4 and '}', while "{3,4,5}" fails
    // where '}' is wanted. The template has as many 'n' as `out` has room for, so `index` cannot
    // run past it.
    std::string expected = count == 2 ? "{n,n}" : "{{n,n},{n,n}}";
    size_t pos = 0;
    int index = 0;
    auto skipSpaces = [&] {
        while (pos < buffer.size() && (buffer[pos] == ' ' || buffer[pos] == '\t')) ++pos;
    };
    for (char want : expected) {
        skipSpaces();
        if (want == 'n') {
            if (pos >= buffer.size()) return false;
            const char* start = buffer.c_str() + pos;
            char* end = nullptr;
            float v = std::strtof(start, &end);
            // An unmoved `end` means no number stood here. The finite test also turns away "inf"
            // and "nan", which strtof accepts.
            if (end == start || !std::isfinite(v)) return false;
            out[index++] = v;
            pos += static_cast<size_t>(end - start);
        } else {
            if (pos >= buffer.size() || buffer[pos] != want) return false;
            ++pos;
        }
    }
    // Trailing blanks are allowed, but anything else after the last brace makes the whole text
    // malformed.
    skipSpaces();
    return pos == buffer.size();
}

// Fills `f` from one entry and returns false as soon as a needed value is malformed. `f` may then
// be half filled, so the caller must drop it.
bool readFrame(int format, const std::string& name, const VariantMap& d, SpriteSheetReader::Frame& f) {
    f.name = name;
    // Accepts a measure stored as a number or as a string; other types and values that are not
    // finite fail.
    auto number = [&d](const char* key, float& out) {
        const Variant& v = valueOf(d, key);
        if (!v.isNumber() && v.getType() != Variant::Type::STRING) return false;
        out = v.asFloat();
        return std::isfinite(out);
    };
    auto text = [&d](const char* key) { return valueOf(d, key).asString(); };
    switch (format) {
        case 0: {
            float x, y, w, h, ox, oy, ow, oh;
            if (!number("x", x) || !number("y", y) || !number("width", w) || !number("height", h) ||
                !number("offsetX", ox) || !number("offsetY", oy) || !number("originalWidth", ow) ||
                !number("originalHeight", oh) || w < 0 || h < 0) {
                return false;
            }
            f.rect = {x, y, w, h};
            f.offset = {ox, oy};
            // Original sizes may be written negative and are taken by magnitude, so -32 becomes
            // 32. A negative width or height of the frame itself is refused above.
            f.sourceSize = {std::fabs(ow), std::fabs(oh)};
            return true;
        }
        case 1:
        case 2:
            // Formats 1 and 2 share their keys, but rotation is read for format 2 only.
            f.rotated = format == 2 && valueOf(d, "rotated").asBool();
            return SpriteSheetReader::parseRect(text("frame"), f.rect) &&
                   SpriteSheetReader::parseVec2(text("offset"), f.offset) &&
                   SpriteSheetReader::parseSize(text("sourceSize"), f.sourceSize);
        case 3: {
            Size spriteSize;
            Rect textureRect;
            if (!SpriteSheetReader::parseSize(text("spriteSize"), spriteSize) ||
                !SpriteSheetReader::parseVec2(text("spriteOffset"), f.offset) ||
                !SpriteSheetReader::parseSize(text("spriteSourceSize"), f.sourceSize) ||
                !SpriteSheetReader::parseRect(text("textureRect"), textureRect)) {
                return false;
            }
            f.rotated = valueOf(d, "textureRotated").asBool();
            // The position comes from textureRect and the size from spriteSize. With textureRect
            // "{{10,20},{32,42}}" and spriteSize "{30,40}" the rectangle is 10, 20, 30, 40. The
            // size in textureRect is not used, though it must still parse.
            f.rect = {textureRect.origin, spriteSize};
            for (const Variant& alias : valueOf(d, "aliases").asVariantList()) {
                // An alias that is empty or not a string is left out without failing the frame.
                if (alias.getType() == Variant::Type::STRING && !alias.asString().empty()) {
                    f.aliases.push_back(alias.asString());
                }
            }
            return true;
        }
        default:
            return false;
    }
}

}  // namespace

bool SpriteSheetReader::parseVec2(std::string_view text, Vec2& out) {
    float n[2];
    if (!parseNumbers(text, n, 2)) return false;
    out = {n[0], n[1]};
    return true;
}

bool SpriteSheetReader::parseSize(std::string_view text, Size& out) {
    float n[2];
    if (!parseNumbers(text, n, 2) || n[0] < 0 || n[1] < 0) return false;
    out = {n[0], n[1]};
    return true;
}

bool SpriteSheetReader::parseRect(std::string_view text, Rect& out) {
    float n[4];
    if (!parseNumbers(text, n, 4) || n[2] < 0 || n[3] < 0) return false;
    out = {n[0], n[1], n[2], n[3]};
    return true;
}

bool SpriteSheetReader::read(const VariantMap& root, Sheet& out, std::string& error) {
    out = Sheet{};
    const Variant& frames = valueOf(root, "frames");
    if (frames.getType() != Variant::Type::MAP) {
        error = "no \"frames\" dictionary";
        return false;
    }
    const VariantMap& metadata = valueOf(root, "metadata").asVariantMap();
    const Variant& format = valueOf(metadata, "format");
    // A sheet without a format entry is read as format 0.
    out.format = format.isNull() ? 0 : format.asInt();
    if (out.format < 0 || out.format > 3) {
        error = "unsupported sprite sheet format " + format.asString();
        return false;
    }
    for (const char* key : {"textureFileName", "realTextureFileName"}) {
        // The first name that is not empty wins, so realTextureFileName counts only when
        // textureFileName gives nothing.
        if (out.textureFileName.empty()) out.textureFileName = valueOf(metadata, key).asString();
    }
    const VariantMap& entries = frames.asVariantMap();
    // Checked before the reserve below, so the entry count of an oversized sheet never decides an
    // allocation.
    if (entries.size() > kMaxFrames) {
        error = "too many frames";
        return false;
    }
    out.frames.reserve(entries.size());
    for (const auto& [name, entry] : entries) {
        Frame frame;
        if (name.empty() || entry.getType() != Variant::Type::MAP ||
            !readFrame(out.format, name, entry.asVariantMap(), frame)) {
            ++out.skippedFrames;
            continue;
        }
        out.frames.push_back(std::move(frame));
    }
    // Sorting makes the result independent of the order in which the dictionary is walked.
    std::sort(out.frames.begin(), out.frames.end(),
              [](const Frame& a, const Frame& b) { return a.name < b.name; });
    return true;
}

}  // namespace engine
