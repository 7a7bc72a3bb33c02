#pragma once
// Typed reads of a request's "data" object. Numbers may come as integers or as doubles with no fraction,
// booleans as 1/0 or true/false. Every reader says false when the field is missing, of another kind, out
// of its range or too long, so a handler answers with an error code instead of guessing. Read-only view
// over a parsed request; lives as long as the request.
#include <rapidjson/document.h>

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace loopback {

class RequestFields {
public:
    static constexpr size_t kMaxText = 256;
    static constexpr size_t kMaxListEntries = 256;

    // data may be null (a command without fields).
    explicit RequestFields(const rapidjson::Value* data) : data_(data) {}

    const rapidjson::Value* find(const char* key) const;
    bool has(const char* key) const { return find(key) != nullptr; }

    bool getInt(const char* key, int& out, int low = INT32_MIN, int high = INT32_MAX) const;
    // Several fields at once, each within [low, high].
    struct IntField {
        const char* key;
        int* out;
        int low;
        int high;
    };
    bool getInts(std::initializer_list<IntField> fields) const;
    bool getText(const char* key, std::string& out, size_t maxBytes = kMaxText) const;
    // "3,5,9" (or "" for none) into numbers, each within [low, high].
    bool getIdList(const char* key, std::vector<int>& out, int low, int high,
                   size_t maxEntries = kMaxListEntries) const;
    // A nested object, or nullptr.
    const rapidjson::Value* getObject(const char* key) const;

    static bool toInt(const rapidjson::Value& value, int& out);

private:
    const rapidjson::Value* data_;
};

}  // namespace loopback
