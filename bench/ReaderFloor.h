#pragma once
// The floor of reading JSON into the game's tree: RapidJSON's SAX reader on the converter's terms (in
// place, numbers as text, over a copy with room for its vector loads) with a handler that only counts.
#include <cstddef>
#include <string>

namespace bench {

// Events the reader reported over `text` (0 when it does not parse).
size_t readerOnlyEvents(const std::string& text);

}  // namespace bench
