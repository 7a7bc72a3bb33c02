// Built as Classes/Util/JsonConverter.cpp builds the reader (SSE2 scans where the target has them), and
// holding nothing else from RapidJSON: the library's other forms in this program are built without them.
#if defined(__SSE2__) && !defined(RAPIDJSON_SSE2) && !defined(RAPIDJSON_SSE42)
#define RAPIDJSON_SSE2
#endif
#include "ReaderFloor.h"

#include <rapidjson/reader.h>

#include <cstring>
#include <memory>

namespace bench {

namespace {

// RapidJSON calls a handler method for each token and stops with an error when one returns false,
// so each returns true. The text {"a":1} counts 4 events: object start, key, number, object end.
struct CountingHandler {
    size_t events = 0;
    bool count() {
        ++events;
        return true;
    }
    bool Null() { return count(); }
    bool Bool(bool) { return count(); }
    bool Int(int) { return count(); }
    bool Uint(unsigned) { return count(); }
    bool Int64(int64_t) { return count(); }
    bool Uint64(uint64_t) { return count(); }
    bool Double(double) { return count(); }
    // With numbers kept as text, they all arrive here; the typed number methods above only
    // complete the interface.
    bool RawNumber(const char*, rapidjson::SizeType, bool) { return count(); }
    bool String(const char*, rapidjson::SizeType, bool) { return count(); }
    bool Key(const char*, rapidjson::SizeType, bool) { return count(); }
    bool StartObject() { return count(); }
    bool EndObject(rapidjson::SizeType) { return count(); }
    bool StartArray() { return count(); }
    bool EndArray(rapidjson::SizeType) { return count(); }
};

}  // namespace

size_t readerOnlyEvents(const std::string& text) {
    const size_t length = std::strlen(text.c_str());
    // Room for the closing null and 16 bytes more, the width of one SSE2 load, zeroed below.
    std::unique_ptr<char[]> buffer(new char[length + 17]);
    // Reading in place writes into the buffer, so the caller's text is copied first and stays
    // usable for the next round.
    std::memcpy(buffer.get(), text.c_str(), length);
    std::memset(buffer.get() + length, 0, 17);
    CountingHandler handler;
    rapidjson::Reader reader;
    rapidjson::InsituStringStream stream(buffer.get());
    const rapidjson::ParseResult result =
        reader.Parse<rapidjson::kParseInsituFlag | rapidjson::kParseNumbersAsStringsFlag>(stream, handler);
    // Events counted before an error are dropped.
    return result.IsError() ? 0 : handler.events;
}

}  // namespace bench
