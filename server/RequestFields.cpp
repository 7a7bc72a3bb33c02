/*
 * Turns members of one JSON object into ints, texts and id lists, reporting failure through the
 * return value. The readers by key go through find, which yields nullptr for a null or non-object
 * source just as for a missing key. getInt adds a range check to toInt, getInts repeats getInt,
 * and getIdList parses the text that getText fetched.
 */
#include "server/RequestFields.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace loopback {

const rapidjson::Value* RequestFields::find(const char* key) const {
    if (data_ == nullptr || !data_->IsObject()) return nullptr;
    const auto found = data_->FindMember(key);
    return found == data_->MemberEnd() ? nullptr : &found->value;
}

bool RequestFields::toInt(const rapidjson::Value& value, int& out) {
    if (value.IsInt()) {
        out = value.GetInt();
        return true;
    }
    if (value.IsBool()) {
        out = value.GetBool() ? 1 : 0;
        return true;
    }
    if (value.IsDouble()) {
        const double d = value.GetDouble();
        // The range is tested before the cast, because converting an out-of-range double to int is
        // undefined. So 3.0 reads as 3, while 3.5 and 3e9 are refused.
        if (!std::isfinite(d) || d != std::trunc(d) || d < INT32_MIN || d > INT32_MAX) return false;
        out = static_cast<int>(d);
        return true;
    }
    return false;
}

bool RequestFields::getInt(const char* key, int& out, int low, int high) const {
    const rapidjson::Value* value = find(key);
    int read = 0;
    if (value == nullptr || !toInt(*value, read) || read < low || read > high) return false;
    // Written only after every test has passed, so a caller's default survives a refused field.
    out = read;
    return true;
}

bool RequestFields::getInts(std::initializer_list<IntField> fields) const {
    for (const IntField& entry : fields) {
        // Stops at the first bad field; outputs before it are already written, so callers read
        // into locals.
        if (!getInt(entry.key, *entry.out, entry.low, entry.high)) return false;
    }
    return true;
}

bool RequestFields::getText(const char* key, std::string& out, size_t maxBytes) const {
    const rapidjson::Value* value = find(key);
    if (value == nullptr || !value->IsString() || value->GetStringLength() > maxBytes) return false;
    out.assign(value->GetString(), value->GetStringLength());
    return true;
}

bool RequestFields::getIdList(const char* key, std::vector<int>& out, int low, int high,
                              size_t maxEntries) const {
    std::string text;
    // Twelve bytes hold the longest int, -2147483648 with its 11 characters, and a comma.
    if (!getText(key, text, maxEntries * 12)) return false;
    out.clear();
    if (text.empty()) return true;
    std::string_view rest = text;
    for (;;) {
        const size_t comma = rest.find(',');
        const std::string_view piece = rest.substr(0, comma);
        int value = 0;
        const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        // The empty test refuses "3,,5" and "3,", the end test "5x". On false, out keeps the
        // numbers read so far.
        if (piece.empty() || ec != std::errc() || end != piece.data() + piece.size() || value < low ||
            value > high || out.size() >= maxEntries)
            return false;
        out.push_back(value);
        if (comma == std::string_view::npos) return true;
        rest = rest.substr(comma + 1);
    }
}

const rapidjson::Value* RequestFields::getObject(const char* key) const {
    const rapidjson::Value* value = find(key);
    return value != nullptr && value->IsObject() ? value : nullptr;
}

}  // namespace loopback
