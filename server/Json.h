#pragma once
// Small helpers over RapidJSON for building reply members: every value is made with the allocator of the
// document it goes into. Header only; stateless.
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace loopback::json {

using Value = rapidjson::Value;
using Allocator = rapidjson::Document::AllocatorType;

inline Value text(std::string_view s, Allocator& a) {
    return Value(s.data(), static_cast<rapidjson::SizeType>(s.size()), a);
}

// Sets (or replaces) a member of an object.
inline void set(Value& object, std::string_view key, Value value, Allocator& a) {
    auto found = object.FindMember(Value(rapidjson::StringRef(key.data(), key.size())));
    if (found != object.MemberEnd()) {
        found->value = std::move(value);
        return;
    }
    object.AddMember(text(key, a), std::move(value), a);
}
inline void set(Value& object, std::string_view key, int value, Allocator& a) {
    set(object, key, Value(value), a);
}
inline void set(Value& object, std::string_view key, int64_t value, Allocator& a) {
    set(object, key, Value(value), a);
}
inline void set(Value& object, std::string_view key, bool value, Allocator& a) {
    set(object, key, Value(value), a);
}
inline void set(Value& object, std::string_view key, const std::string& value, Allocator& a) {
    set(object, key, text(value, a), a);
}
inline void set(Value& object, std::string_view key, const char* value, Allocator& a) {
    set(object, key, text(value, a), a);
}

// Adds a member to an object known not to hold it yet (an object being built from a table of distinct
// names), without the search set() makes; the key is not copied, so it must outlive the document (a
// literal or a table's name).
inline void add(Value& object, const char* key, Value value, Allocator& a) {
    object.AddMember(Value(rapidjson::StringRef(key)), std::move(value), a);
}
inline void add(Value& object, const char* key, int value, Allocator& a) {
    add(object, key, Value(value), a);
}
inline void add(Value& object, const char* key, int64_t value, Allocator& a) {
    add(object, key, Value(value), a);
}
inline void add(Value& object, const char* key, const std::string& value, Allocator& a) {
    add(object, key, text(value, a), a);
}

inline Value object() {
    return Value(rapidjson::kObjectType);
}
inline Value array() {
    return Value(rapidjson::kArrayType);
}

// Readers for persisted data: a missing member or another kind leaves out as it was.
inline void read(const Value& object, const char* key, int& out) {
    const auto found = object.FindMember(key);
    if (found != object.MemberEnd() && found->value.IsInt()) out = found->value.GetInt();
}
inline void read(const Value& object, const char* key, int64_t& out) {
    const auto found = object.FindMember(key);
    if (found != object.MemberEnd() && found->value.IsInt64()) out = found->value.GetInt64();
}
inline void read(const Value& object, const char* key, std::string& out) {
    const auto found = object.FindMember(key);
    if (found != object.MemberEnd() && found->value.IsString())
        out.assign(found->value.GetString(), found->value.GetStringLength());
}
// Readers for stored rows, where a value of another kind is damage, not a default: false when the member
// is there but is not of the reader's kind (a number out of range, a fraction, a text for a number), out
// left as it was; a missing member is fine.
inline bool readStored(const Value& object, const char* key, int& out) {
    const auto found = object.FindMember(key);
    if (found == object.MemberEnd()) return true;
    if (!found->value.IsInt()) return false;
    out = found->value.GetInt();
    return true;
}
inline bool readStored(const Value& object, const char* key, int64_t& out) {
    const auto found = object.FindMember(key);
    if (found == object.MemberEnd()) return true;
    if (!found->value.IsInt64()) return false;
    out = found->value.GetInt64();
    return true;
}
inline bool readStored(const Value& object, const char* key, std::string& out) {
    const auto found = object.FindMember(key);
    if (found == object.MemberEnd()) return true;
    if (!found->value.IsString()) return false;
    out.assign(found->value.GetString(), found->value.GetStringLength());
    return true;
}
// A value as JSON text, cut to its first `limit` characters, for naming it in a message.
inline std::string shown(const Value& value, size_t limit = 40) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    std::string text(buffer.GetString(), buffer.GetSize());
    if (text.size() > limit) text = text.substr(0, limit) + "...";
    return text;
}
inline const Value* member(const Value& object, const char* key) {
    if (!object.IsObject()) return nullptr;
    const auto found = object.FindMember(key);
    return found == object.MemberEnd() ? nullptr : &found->value;
}

}  // namespace loopback::json
