#pragma once
// Apple's XML property-list form for variants: text in, variant out, and back. Stateless; safe from any
// thread. FileUtils wraps these with file reads and writes.
//
// Written: strings as <string> (UTF-8, XML-escaped; cut at a NUL, which XML cannot carry), bytes and
// integers as <integer>, floats and doubles as <real> (shortest text that reads back to the same
// value), booleans as <true/> and <false/>, lists as <array>, maps as <dict> with keys sorted (integer
// keys in decimal, sorted by value). A map member that is none is left out, so it reads back as absent;
// a none inside a list is written as an empty string.
// Read: <integer> gives an integer (a real when outside the 32-bit range, the nearest real with a log line
// when outside 64 bits), <real> a double, <date> and <data> their text, a <string> or <key> of blanks
// those blanks; anything else unexpected makes the whole text malformed. No DTD is read, and a reference
// to any entity but XML's five (or a character reference) makes the text malformed.
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/base/Variant.h"

namespace engine {

class PropertyList {
public:
    // Texts above this size are refused unread.
    static constexpr size_t kMaxBytes = size_t{128} << 20;
    // Containers nested deeper than this are refused by both directions.
    static constexpr int kMaxDepth = 64;

    // `root` as a whole property-list document. False, with the reason in `error`, when nesting exceeds
    // kMaxDepth.
    static bool write(const Variant& root, std::string& out, std::string& error);

    // The value a property-list document holds. False, with the reason in `error` and `out` none, when the
    // text is not a well-formed property list within the limits.
    static bool read(std::string_view text, Variant& out, std::string& error);
};

}  // namespace engine
