#pragma once
// JSON text to and from the game's variant values: request bodies out, server replies and the package's
// JSON tables in. A stateless singleton, created on first use and never destroyed; re-entrant, so it may
// be called from any thread (the game calls it on the main thread).
#include <rapidjson/fwd.h>

#include <cstddef>
#include <string>

#include "engine/base/Variant.h"

class JsonConverter {
public:
    // Input beyond these bounds is refused with a log line and reads as empty: the reader must never
    // exhaust the stack or the heap on a hostile reply.
    static constexpr int kMaxDepth = 256;
    static constexpr size_t kMaxInputBytes = 32u * 1024u * 1024u;
    static constexpr size_t kMaxValues = 2'000'000;
    // What the reader needs readable past a text's terminating NUL (its vector loads).
    static constexpr size_t kReadRoom = 16;

    static JsonConverter* getInstance();
    void init() {}

    // Writer. One JSON object without white space; members in the map's iteration order; numbers as the
    // standard stream writes them (integers in decimal, doubles as "%g"); strings and keys escaped.
    std::string createToJsonData(const engine::VariantMap& map);
    std::string outputAssigneFromObject(const engine::Variant& value);
    std::string outputAssigneFromVector(const engine::VariantList& list);
    std::string outputAssigneFromMap(const engine::VariantMap& map);

    // Reader. Every JSON number becomes a double. Text that does not parse, or breaks the bounds above,
    // gives an empty result and a log line.
    // The text ends at its first NUL. A text given up (`std::string&&`) is read in its own buffer, which
    // the read changes: no copy of a large reply, when it has kReadRoom bytes of capacity past its size.
    engine::VariantMap convertToValueMap(const char* json);
    engine::VariantMap convertToValueMap(std::string&& json);
    // The array of a table: a bare array root as it is, or for an object root the value of its last
    // member (the table files hold one member).
    engine::VariantList convertToValueVector(const char* json);
    engine::VariantList convertToValueVector(std::string&& json);

    engine::Variant AssigneData(const rapidjson::Value& value);
    engine::VariantMap AssigneDataFromObject(const rapidjson::Value& value);
    engine::VariantList AssigneDataFromArray(const rapidjson::Value& value);

    // Package files, resolved against the engine's search paths; a missing file reads as empty text.
    engine::VariantList loadLocalJsonDataVV(const char* path);
    engine::VariantList loadLocalJsonDataVV(const std::string& path);
    engine::VariantMap loadLocalJsonDataVM(const char* path);
    engine::VariantMap loadLocalJsonDataVM(const std::string& path);

private:
    JsonConverter() = default;
    void writeValue(std::string& out, const engine::Variant& value);
    void writeList(std::string& out, const engine::VariantList& list);
    void writeMap(std::string& out, const engine::VariantMap& map);
};
