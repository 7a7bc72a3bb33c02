/*
 * Reads the text form of a bitmap font line by line and caches the outcome by file. load()
 * resolves the name, hands the text to parse() and adds the folder; parse() picks values out of
 * each line with field() and number(). A missing or malformed file is cached as nullptr, so
 * callers must be ready for that.
 */
#include "engine/scene/BMFontConfiguration.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "engine/base/Log.h"
#include "engine/system/FileUtils.h"

namespace engine {

namespace {

constexpr int kMaxMetric = 1 << 16;

// The value of `key=` in a line of space-separated key=value pairs (quotes removed); "" when absent.
std::string_view field(std::string_view line, std::string_view key) {
    // Walks the pairs from the left. For "xadvance" in `id=65 xadvance=9`, the first pass reads
    // "id", moves pos to 5 and skips the space, and the second returns "9".
    size_t pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && line[pos] == ' ') ++pos;
        size_t eq = line.find('=', pos);
        if (eq == std::string_view::npos) return {};
        std::string_view name = line.substr(pos, eq - pos);
        size_t start = eq + 1;
        size_t end;
        // A quoted value runs to its closing quote, so a file name may hold spaces; without a
        // closing quote the search ends with "".
        if (start < line.size() && line[start] == '"') {
            end = line.find('"', start + 1);
            if (end == std::string_view::npos) return {};
            if (name == key) return line.substr(start + 1, end - start - 1);
            ++end;
        } else {
            end = line.find(' ', start);
            if (end == std::string_view::npos) end = line.size();
            if (name == key) return line.substr(start, end - start);
        }
        pos = end;
    }
    return {};
}

// The whole text must be a number strictly between -65536 and 65536: "12px" and "" are refused.
// `out` may already be written when the range check fails.
bool number(std::string_view text, int& out) {
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size() && out > -kMaxMetric && out < kMaxMetric;
}

std::map<std::string, std::shared_ptr<const BMFontConfiguration>>& cache() {
    static std::map<std::string, std::shared_ptr<const BMFontConfiguration>> configurations;
    return configurations;
}

}  // namespace

int BMFontConfiguration::advanceOf(char32_t codePoint) const {
    auto found = advances.find(codePoint);
    return found == advances.end() ? 0 : found->second;
}

// `out` is reset first, and after a failure it may hold part of the font, so use it only when the
// result is true.
bool BMFontConfiguration::parse(std::string_view text, BMFontConfiguration& out, std::string& error) {
    out = BMFontConfiguration{};
    if (text.size() > kMaxBytes) {
        error = "font file too large";
        return false;
    }
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // Files with Windows line ends would otherwise leave a '\r' on the last value, and
        // number() would refuse it.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        start = end + 1;
        size_t space = line.find(' ');
        std::string_view tag = line.substr(0, space);
        std::string_view rest = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
        if (tag == "common") {
            if (!number(field(rest, "lineHeight"), out.lineHeight)) {
                error = "bad common line";
                return false;
            }
            number(field(rest, "base"), out.base);
        } else if (tag == "page") {
            // The first page line that names a file sets atlasName, whatever its id.
            if (out.atlasName.empty()) out.atlasName = std::string(field(rest, "file"));
            int id = 0;
            if (number(field(rest, "id"), id) && id >= 0 && id < kMaxPages) {
                // Pages may come in any order: a first line with id 2 makes three entries, with 0
                // and 1 empty until their own lines arrive. An id outside 0 to 15 leaves the list
                // alone.
                if (out.pages.size() <= static_cast<size_t>(id))
                    out.pages.resize(static_cast<size_t>(id) + 1);
                out.pages[static_cast<size_t>(id)] = std::string(field(rest, "file"));
            }
        } else if (tag == "char") {
            int id = 0, advance = 0;
            if (!number(field(rest, "id"), id) || id < 0 || !number(field(rest, "xadvance"), advance)) {
                error = "bad char line";
                return false;
            }
            // A repeated id replaces its earlier entry and adds nothing to the count, so it passes
            // even at the limit.
            if (out.advances.size() >= kMaxChars && !out.advances.count(static_cast<char32_t>(id))) {
                error = "too many characters";
                return false;
            }
            out.advances[static_cast<char32_t>(id)] = advance;
            // The picture fields are optional: a character without them is only an advance.
            Glyph glyph;
            auto optional = [&](std::string_view key, int& to) {
                // Reading into a local keeps the field's default of 0 when the value is absent or
                // out of range.
                int value = 0;
                if (number(field(rest, key), value)) to = value;
            };
            optional("x", glyph.x);
            optional("y", glyph.y);
            optional("width", glyph.width);
            optional("height", glyph.height);
            optional("xoffset", glyph.xoffset);
            optional("yoffset", glyph.yoffset);
            optional("page", glyph.page);
            out.glyphs[static_cast<char32_t>(id)] = glyph;
        }
    }
    // This also refuses text with no common line, as lineHeight is then still 0.
    if (out.lineHeight <= 0) {
        error = "no positive line height";
        return false;
    }
    return true;
}

std::shared_ptr<const BMFontConfiguration> BMFontConfiguration::load(const std::string& fntFile) {
    FileUtils* files = FileUtils::getInstance();
    std::string full = files->fullPathForFilename(fntFile);
    // A name that cannot be resolved is its own key, so its failure is remembered as well.
    std::string key = full.empty() ? fntFile : full;
    auto found = cache().find(key);
    if (found != cache().end()) return found->second;
    std::shared_ptr<const BMFontConfiguration> result;
    if (full.empty()) {
        log("BMFont: missing font file \"%s\"; using the default text metrics", fntFile.c_str());
    } else {
        auto config = std::make_shared<BMFontConfiguration>();
        std::string error;
        if (parse(files->getStringFromFile(full), *config, error)) {
            size_t slash = full.find_last_of('/');
            // The trailing slash is kept, so a page name can be appended directly: "fonts/a.fnt"
            // gives "fonts/".
            config->directory = slash == std::string::npos ? std::string() : full.substr(0, slash + 1);
            result = std::move(config);
        } else {
            log("BMFont: malformed font file \"%s\": %s; using the default text metrics", fntFile.c_str(),
                error.c_str());
        }
    }
    // Storing nullptr keeps a bad file from being read and logged on each request; only
    // clearCache() allows another try.
    cache()[key] = result;
    return result;
}

void BMFontConfiguration::clearCache() {
    // Configurations still held through a shared_ptr outlive this; the next load() reads the file
    // anew.
    cache().clear();
}

}  // namespace engine
