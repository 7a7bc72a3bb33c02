/*
 * Turns a Variant tree into property-list XML and back. Writing is one recursive walk in which
 * Writer appends straight to the caller's string. Reading takes three steps that must keep their
 * order: prepare() scans the raw text, refuses unknown references and rewrites blank-only strings,
 * tinyxml2 parses the result, and Reader walks the elements into variants. Both walks count
 * nesting the same way, with an outermost container at depth 1, so a tree that write() accepts is
 * not too deep for read(). A failure travels up the recursion as false, while its reason waits in
 * the Writer or Reader for the public function to copy out.
 */
#include "engine/system/PropertyList.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "engine/base/Log.h"

namespace engine {

namespace {

// The value goes between kHeader and kFooter, which opens and closes the plist element. On the way
// back read() looks only at that element's name, not at the version or the DOCTYPE.
constexpr std::string_view kHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n";
constexpr std::string_view kFooter = "</plist>\n";

// ---- writing ----

bool isXmlSpace(char c) {
    // Exactly the four blanks XML knows. std::isspace would also take vertical tab and form feed
    // and would depend on the locale.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Writes the decimal form, so a CR (13) becomes "&#13;".
void appendCharacterReference(std::string& out, unsigned char c) {
    out += "&#";
    out += std::to_string(static_cast<unsigned>(c));
    out += ';';
}

// Text content escaped for XML. Control characters and CR go as character references (a parser would
// normalise a raw CR away), and so does a leading blank, which the reader would otherwise take for
// indentation when the text is all blanks.
void appendEscaped(std::string& out, std::string_view text) {
    // When there is no NUL, find() gives npos and substr() keeps the whole text.
    text = text.substr(0, text.find('\0'));
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto u = static_cast<unsigned char>(c);
        if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            // Escaped so that "]]>", which XML forbids in character data, can't appear in the
            // output.
            out += "&gt;";
        } else if ((u < 0x20 && c != '\t' && c != '\n') || c == '\r' || (i == 0 && isXmlSpace(c))) {
            // Only a blank in first place needs this: " a b" becomes "&#32;a b", and two newlines
            // become "&#10;" and a raw newline. One reference is enough to stop the text from
            // counting as blank-only.
            appendCharacterReference(out, u);
        } else {
            out += c;
        }
    }
}

// The infinities are spelled out with a sign, in a form parseReal() matches by name.
void appendReal(std::string& out, double v) {
    if (std::isnan(v)) {
        out += "nan";
    } else if (std::isinf(v)) {
        out += v < 0 ? "-infinity" : "+infinity";
    } else {
        // std::to_chars without a precision gives the shortest digits that read back to the same
        // double and ignores the locale, so the decimal point can't turn into a comma. Its longest
        // result for a double is well below 64 characters.
        char buffer[64];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
        out.append(buffer, result.ptr);
    }
}

// Floats need their own overload for short text. Widened to double first, 0.1f would be written as
// 0.10000000149011612 instead of 0.1.
void appendRealFloat(std::string& out, float v) {
    if (std::isnan(v) || std::isinf(v)) {
        appendReal(out, v);
        return;
    }
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    out.append(buffer, result.ptr);
}

// Recursive writer behind PropertyList::write(). The depth passed along counts containers for the
// limit, while level_ counts the tabs for the current line.
class Writer {
public:
    explicit Writer(std::string& out) : out_(out) {}

    // `depth` is the number of containers already around `v`. Only containers add one and check
    // the limit, so scalars inside a container at depth 64 are still written.
    bool value(const Variant& v, int depth) {
        switch (v.getType()) {
            case Variant::Type::NONE:
                // Reached by a none at the root or in a list, since the maps drop theirs. The
                // placeholder keeps the later list items at their positions.
                return leaf("string", "");
            case Variant::Type::BYTE:
            // Both kinds share one tag, so a byte comes back as an integer.
            case Variant::Type::INTEGER:
                return leaf("integer", std::to_string(v.asInt()));
            case Variant::Type::FLOAT: {
                std::string text;
                appendRealFloat(text, v.asFloat());
                return leaf("real", text);
            }
            case Variant::Type::DOUBLE: {
                std::string text;
                appendReal(text, v.asDouble());
                return leaf("real", text);
            }
            case Variant::Type::BOOLEAN:
                indent();
                out_ += v.asBool() ? "<true/>\n" : "<false/>\n";
                return true;
            case Variant::Type::STRING:
                // The only leaf that asks for escaping; the numbers and the empty string above
                // can't contain markup.
                return leaf("string", v.asString(), true);
            case Variant::Type::VECTOR:
                return list(v.asVariantList(), depth + 1);
            case Variant::Type::MAP:
                return map(v.asVariantMap(), depth + 1);
            case Variant::Type::INT_KEY_MAP:
                return intKeyMap(v.asIntKeyMap(), depth + 1);
        }
        return false;
    }

    const std::string& error() const { return error_; }

private:
    bool tooDeep(int depth) {
        if (depth <= PropertyList::kMaxDepth) return false;
        error_ = "nested deeper than " + std::to_string(PropertyList::kMaxDepth);
        return true;
    }

    // The root value sits at level 0, flush with the plist tags.
    void indent() { out_.append(static_cast<size_t>(level_), '\t'); }

    bool leaf(const char* tag, const std::string& text, bool escape = false) {
        indent();
        out_ += '<';
        out_ += tag;
        out_ += '>';
        if (escape) {
            appendEscaped(out_, text);
        } else {
            out_ += text;
        }
        out_ += "</";
        out_ += tag;
        out_ += ">\n";
        return true;
    }

    void key(std::string_view text) {
        indent();
        out_ += "<key>";
        appendEscaped(out_, text);
        out_ += "</key>\n";
    }

    // Shared frame of arrays and dicts: `body` writes the children one level deeper and returns
    // false when one of them fails. The closing tag is then still appended, which does no harm
    // because write() clears the output on failure.
    template <typename Body>
    bool container(const char* tag, bool empty, int depth, Body body) {
        // Checked before the empty case, so an empty container at depth 65 is refused as well.
        if (tooDeep(depth)) return false;
        indent();
        if (empty) {
            out_ += '<';
            out_ += tag;
            out_ += "/>\n";
            return true;
        }
        out_ += '<';
        out_ += tag;
        out_ += ">\n";
        ++level_;
        const bool ok = body();
        --level_;
        indent();
        out_ += "</";
        out_ += tag;
        out_ += ">\n";
        return ok;
    }

    bool list(const VariantList& items, int depth) {
        return container("array", items.empty(), depth, [&] {
            for (const Variant& item : items) {
                if (!value(item, depth)) return false;
            }
            return true;
        });
    }

    // Sorts pointers to the members instead of copying them; they stay valid because the map isn't
    // changed meanwhile. The sorted order makes equal maps give equal text, whatever order the map
    // iterates in.
    bool map(const VariantMap& members, int depth) {
        std::vector<const VariantMap::value_type*> sorted;
        sorted.reserve(members.size());
        for (const auto& member : members) {
            if (!member.second.isNull()) sorted.push_back(&member);
        }
        std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->first < b->first; });
        // Emptiness is judged after the none members are dropped, so a map holding nothing else
        // becomes <dict/>.
        return container("dict", sorted.empty(), depth, [&] {
            for (const auto* member : sorted) {
                key(member->first);
                if (!value(member->second, depth)) return false;
            }
            return true;
        });
    }

    // Keys are compared as numbers, so 2 comes before 10, where sorting their text would put "10"
    // first. Reading gives a string-keyed map, because a <dict> doesn't record that its keys were
    // integers.
    bool intKeyMap(const VariantIntMap& members, int depth) {
        std::vector<const VariantIntMap::value_type*> sorted;
        sorted.reserve(members.size());
        for (const auto& member : members) {
            if (!member.second.isNull()) sorted.push_back(&member);
        }
        std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->first < b->first; });
        return container("dict", sorted.empty(), depth, [&] {
            for (const auto* member : sorted) {
                key(std::to_string(member->first));
                if (!value(member->second, depth)) return false;
            }
            return true;
        });
    }

    std::string& out_;
    std::string error_;
    int level_ = 0;
};

// ---- reading ----

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isXmlSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isXmlSpace(text.back())) text.remove_suffix(1);
    return text;
}

// Accepts blanks around the digits and a leading '+', which std::from_chars itself would refuse.
// `out` is set only on success.
bool parseInteger(std::string_view text, Variant& out) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int64_t value = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // This test can come before the range check because from_chars moves ptr past all the digits
    // even when the number overflows. "12x" stops at the x and fails here, while a thirty-digit
    // number goes on to the branch below.
    if (text.empty() || result.ptr != text.data() + text.size()) return false;
    if (result.ec == std::errc::result_out_of_range) {
        // Digits beyond 64 bits: kept as the nearest double (an infinity past its range), so one odd value
        // does not cost the whole file.
        double wide = 0;
        auto real = std::from_chars(text.data(), text.data() + text.size(), wide);
        if (real.ec == std::errc::result_out_of_range) {
            // from_chars leaves `wide` untouched when out of range, so the infinity is set by
            // hand. Plain digits can only be too large here, never too small, so the sign alone
            // decides which one.
            wide = text.front() == '-' ? -std::numeric_limits<double>::infinity()
                                       : std::numeric_limits<double>::infinity();
        }
        log("PropertyList: <integer> %.40s is beyond 64 bits, read as %g", std::string(text).c_str(), wide);
        out = Variant(wide);
        return true;
    }
    if (result.ec != std::errc()) return false;
    // 2147483647 stays an integer and 2147483648 becomes a double. Above 2^53 a double can't hold
    // every integer: 9007199254740993 is read as 9007199254740992.
    if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()) {
        out = Variant(static_cast<int>(value));
    } else {
        out = Variant(static_cast<double>(value));
    }
    return true;
}

// The words for infinity and nan are matched after one optional sign, which covers what
// appendReal() writes. The sign matters for infinity and is dropped for nan.
bool parseReal(std::string_view text, Variant& out) {
    text = trimmed(text);
    const bool negative = !text.empty() && text.front() == '-';
    std::string_view unsigned_ = text;
    if (!unsigned_.empty() && (unsigned_.front() == '+' || unsigned_.front() == '-'))
        unsigned_.remove_prefix(1);
    if (unsigned_ == "infinity" || unsigned_ == "inf") {
        out = Variant(negative ? -std::numeric_limits<double>::infinity()
                               : std::numeric_limits<double>::infinity());
        return true;
    }
    if (unsigned_ == "nan") {
        out = Variant(std::numeric_limits<double>::quiet_NaN());
        return true;
    }
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be one number in double's range. Unlike parseInteger(), a value out of
    // range, such as 1e999, is an error here.
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) return false;
    out = Variant(value);
    return true;
}

// `at` may equal text.size(), which compares as no match for a non-empty prefix, but must not
// exceed it, or compare() throws.
bool startsWith(std::string_view text, size_t at, std::string_view prefix) {
    return text.compare(at, prefix.size(), prefix) == 0;
}

// The length of the entity or character reference at text[at] ('&'), or 0 when it is not one XML
// defines without a DTD.
size_t referenceLength(std::string_view text, size_t at) {
    // The length covers both the '&' and the ';', so the caller can jump straight past the
    // reference.
    for (std::string_view named : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"}) {
        if (startsWith(text, at, named)) return named.size();
    }
    size_t i = at + 1;
    if (i >= text.size() || text[i] != '#') return 0;
    ++i;
    const bool hex = i < text.size() && text[i] == 'x';
    if (hex) ++i;
    const size_t digits = i;
    while (i < text.size() && (hex ? std::isxdigit(static_cast<unsigned char>(text[i])) != 0
                                   : std::isdigit(static_cast<unsigned char>(text[i])) != 0)) {
        ++i;
    }
    // For "&#x41;" the digits start at offset 3 and end at the ';' at offset 5, which gives 6.
    // "&#;" has no digits and gives 0.
    return i > digits && i < text.size() && text[i] == ';' ? i + 1 - at : 0;
}

// Checks what the XML library lets through and mends what it would lose, before it reads the text:
// - a reference to an entity no DTD of ours defines (or a bare '&') makes the text malformed;
// - a <string> or <key> holding only blanks would be read as empty (the library drops blank-only text),
//   so those blanks are rewritten as character references, with line ends normalised as XML does.
// Comments, CDATA sections and processing instructions are passed over unchanged. `mended` is filled
// only when something was rewritten.
bool prepare(std::string_view text, std::string& mended, std::string& error) {
    struct Skip {
        std::string_view open, close;
    };
    // Inside these sections '&' and '<' are ordinary characters, so each is skipped whole before
    // tags are looked at.
    static constexpr Skip kSkipped[] = {{"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}};
    struct Blank {
        std::string_view open, close;
    };
    static constexpr Blank kBlankable[] = {{"<string>", "</string>"}, {"<key>", "</key>"}};
    // `copied` is the end of the part of `text` already carried into `mended`, and `i` is the scan
    // position. Unchanged stretches are copied only when a rewrite needs them.
    size_t copied = 0;
    size_t i = 0;
    while ((i = text.find_first_of("<&", i)) != std::string_view::npos) {
        if (text[i] == '&') {
            const size_t length = referenceLength(text, i);
            if (length == 0) {
                error = "undefined entity or bare '&' near \"" + std::string(text.substr(i, 16)) + "\"";
                return false;
            }
            i += length;
            continue;
        }
        bool passed = false;
        for (const Skip& skip : kSkipped) {
            if (!startsWith(text, i, skip.open)) continue;
            const size_t end = text.find(skip.close, i + skip.open.size());
            // An unterminated section ends the scan, and the parser gets to judge it.
            i = end == std::string_view::npos ? text.size() : end + skip.close.size();
            passed = true;
            break;
        }
        if (passed) continue;
        for (const Blank& blank : kBlankable) {
            if (!startsWith(text, i, blank.open)) continue;
            const size_t from = i + blank.open.size();
            size_t to = from;
            while (to < text.size() && isXmlSpace(text[to])) ++to;
            // An empty element, or one whose blanks lead into other text, stays as it is, since
            // only blank-only text would be dropped.
            if (to == from || !startsWith(text, to, blank.close)) break;
            // For "<key> </key>", `from` is 5 and `to` is 6: "<key>" is copied, the blank is added
            // as "&#32;", and the rest waits from offset 6.
            mended.append(text.substr(copied, from - copied));
            for (size_t k = from; k < to; ++k) {
                if (text[k] == '\r' && k + 1 < to && text[k + 1] == '\n') continue;  // CR LF is one line end
                appendCharacterReference(mended,
                                         static_cast<unsigned char>(text[k] == '\r' ? '\n' : text[k]));
            }
            copied = to;
            i = to;
            break;
        }
        // Here `i` is on a '<', either the tag just examined or the closing tag after rewritten
        // blanks. Without this step the search would find the same character forever.
        if (i < text.size() && text[i] == '<') ++i;
    }
    // `copied` leaves 0 only with a rewrite, so an empty `mended` tells read() to parse the
    // original text.
    if (copied > 0) mended.append(text.substr(copied));
    return true;
}

// Recursive counterpart of Writer: it builds variants from parsed elements and keeps the reason
// for a failure.
class Reader {
public:
    bool value(const tinyxml2::XMLElement* element, int depth, Variant& out) {
        const std::string_view tag = element->Name();
        if (tag == "dict") return dict(element, depth + 1, out);
        if (tag == "array") return array(element, depth + 1, out);
        if (tag == "true" || tag == "false") {
            out = Variant(tag == "true");
            return true;
        }
        std::string content;
        if (!text(element, content)) return false;
        // Dates and base64 data are kept as undecoded text, so writing the value again produces a
        // <string>.
        if (tag == "string" || tag == "date" || tag == "data") {
            out = Variant(std::move(content));
            return true;
        }
        if (tag == "integer") return parseInteger(content, out) || fail("bad <integer> " + clip(content));
        if (tag == "real") return parseReal(content, out) || fail("bad <real> " + clip(content));
        return fail("unexpected <" + std::string(tag) + ">");
    }

    // Returns false so that callers can fail in one statement. The first reason wins, which is the
    // one closest to the fault.
    bool fail(std::string reason) {
        if (error_.empty()) error_ = std::move(reason);
        return false;
    }

    const std::string& error() const { return error_; }

private:
    // Keeps error messages short however long the offending text is.
    static std::string clip(const std::string& text) { return text.substr(0, 40); }

    bool tooDeep(int depth) {
        if (depth <= PropertyList::kMaxDepth) return false;
        fail("nested deeper than " + std::to_string(PropertyList::kMaxDepth));
        return true;
    }

    // The character data of a leaf element (text and CDATA pieces joined, comments skipped).
    bool text(const tinyxml2::XMLElement* element, std::string& out) {
        for (const tinyxml2::XMLNode* child = element->FirstChild(); child; child = child->NextSibling()) {
            if (const tinyxml2::XMLText* piece = child->ToText()) {
                out += piece->Value();
            } else if (!child->ToComment()) {
                // A child element, as in <string><b/></string>, ends here, as does any other node
                // that is neither text nor comment.
                return fail("markup inside <" + std::string(element->Name()) + ">");
            }
        }
        return true;
    }

    bool array(const tinyxml2::XMLElement* element, int depth, Variant& out) {
        if (tooDeep(depth)) return false;
        VariantList items;
        for (const auto* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
            // The item is added first and filled in place. The reference stays valid because the
            // nested call adds only to lists of its own.
            items.emplace_back();
            if (!value(child, depth, items.back())) return false;
        }
        out = Variant(std::move(items));
        return true;
    }

    // Keys and values must alternate, so each round consumes two elements: the key, then the
    // sibling after it. Text between the elements is ignored.
    bool dict(const tinyxml2::XMLElement* element, int depth, Variant& out) {
        if (tooDeep(depth)) return false;
        VariantMap members;
        for (const auto* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
            if (std::strcmp(child->Name(), "key") != 0) return fail("<dict> member without <key>");
            std::string name;
            if (!text(child, name)) return false;
            child = child->NextSiblingElement();
            if (!child) return fail("<key> " + clip(name) + " without a value");
            Variant member;
            if (!value(child, depth, member)) return false;
            // Reached only once the value has been read. A repeated key replaces the earlier
            // value.
            members[std::move(name)] = std::move(member);
        }
        out = Variant(std::move(members));
        return true;
    }

    std::string error_;
};

}  // namespace

// Replaces whatever `out` held and leaves it empty on failure, so a caller never gets half a
// document. `error` is set only on failure.
bool PropertyList::write(const Variant& root, std::string& out, std::string& error) {
    out.assign(kHeader);
    Writer writer(out);
    if (!writer.value(root, 0)) {
        error = writer.error();
        out.clear();
        return false;
    }
    out += kFooter;
    return true;
}

bool PropertyList::read(std::string_view text, Variant& out, std::string& error) {
    out = Variant();
    if (text.size() > kMaxBytes) {
        error = "larger than " + std::to_string(kMaxBytes) + " bytes";
        return false;
    }
    std::string mended;
    if (!prepare(text, mended, error)) return false;
    // From here `text` may point into `mended`, which therefore has to live until the parse is
    // done.
    if (!mended.empty()) text = mended;
    // Entity processing has to be on to turn the references back into characters, including those
    // prepare() wrote. Whitespace is preserved so that blanks around and within strings survive.
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
        error = std::string("not XML: ") + document.ErrorName();
        return false;
    }
    const tinyxml2::XMLElement* plist = document.RootElement();
    if (!plist || std::strcmp(plist->Name(), "plist") != 0) {
        error = "no <plist> root";
        return false;
    }
    const tinyxml2::XMLElement* first = plist->FirstChildElement();
    if (!first || first->NextSiblingElement()) {
        error = "<plist> must hold exactly one value";
        return false;
    }
    Reader reader;
    // Read into a local and moved out only at the end, so `out` stays none on any failure.
    Variant value;
    if (!reader.value(first, 0, value)) {
        error = reader.error();
        return false;
    }
    out = std::move(value);
    return true;
}

}  // namespace engine
