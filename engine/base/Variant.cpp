#include "engine/base/Variant.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <type_traits>

namespace engine {

const Variant Variant::Null;

// Lists reallocate by moving their elements only when the move cannot throw.
static_assert(std::is_nothrow_move_constructible_v<Variant> && std::is_nothrow_move_assignable_v<Variant>);
static_assert(sizeof(Variant) <= sizeof(std::string) + 8);

namespace {

const VariantList kEmptyList;
const VariantMap kEmptyMap;
const VariantIntMap kEmptyIntMap;

int saturatingInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

int64_t saturatingInt64(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
    if (v <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
}

// Optional whitespace, sign and leading digits, as atoi reads them, saturating instead of overflowing.
int64_t parseLeadingInteger(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (value > (std::numeric_limits<int64_t>::max() - 9) / 10) {
            return negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
        }
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

template <typename T>
std::string shortestReal(T v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    if (v == std::trunc(v) && std::fabs(v) < 1e15) {
        return std::to_string(static_cast<long long>(v));
    }
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, result.ptr);
}

void appendQuoted(std::string& out, const std::string& text) {
    out += '"';
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
}

}  // namespace

Variant::Variant(unsigned char v) : type_(Type::BYTE) {
    data_.scalar.byte = v;
}
Variant::Variant(int v) : type_(Type::INTEGER) {
    data_.scalar.integer = v;
}
Variant::Variant(float v) : type_(Type::FLOAT) {
    data_.scalar.real32 = v;
}
Variant::Variant(double v) : type_(Type::DOUBLE) {
    data_.scalar.real64 = v;
}
Variant::Variant(bool v) : type_(Type::BOOLEAN) {
    data_.scalar.boolean = v;
}
Variant::Variant(const char* v) : Variant(std::string_view(v ? v : "")) {}
Variant::Variant(std::string v) {
    new (&data_.string) std::string(std::move(v));
    type_ = Type::STRING;
}
Variant::Variant(std::string_view v) {
    new (&data_.string) std::string(v);
    type_ = Type::STRING;
}
Variant::Variant(VariantList v) {
    new (&data_.list) VariantList(std::move(v));
    type_ = Type::VECTOR;
}
Variant::Variant(VariantMap v) {
    data_.map = new VariantMap(std::move(v));
    type_ = Type::MAP;
}
Variant::Variant(VariantIntMap v) {
    data_.intMap = new VariantIntMap(std::move(v));
    type_ = Type::INT_KEY_MAP;
}

Variant::Variant(const Variant& other) {
    copyFrom(other);
}

Variant& Variant::operator=(const Variant& other) {
    if (this != &other) {
        Variant copy(other);  // other may live inside this variant's own containers
        *this = std::move(copy);
    }
    return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept {
    if (this == &other) return *this;
    if (type_ == Type::VECTOR || type_ == Type::MAP || type_ == Type::INT_KEY_MAP) {
        // other may live inside this variant's own containers: take it out before they go.
        Variant taken(std::move(other));
        destroy();
        moveFrom(taken);
    } else {
        if (ownsStorage()) destroy();
        moveFrom(other);
    }
    return *this;
}

void Variant::destroy() noexcept {
    switch (type_) {
        case Type::STRING:
            data_.string.~basic_string();
            break;
        case Type::VECTOR:
            data_.list.~VariantList();
            break;
        case Type::MAP:
            delete data_.map;
            break;
        case Type::INT_KEY_MAP:
            delete data_.intMap;
            break;
        default:
            break;
    }
}

void Variant::moveOwned(Variant& other) noexcept {
    switch (type_) {
        case Type::STRING:
            new (&data_.string) std::string(std::move(other.data_.string));
            other.data_.string.~basic_string();
            break;
        case Type::VECTOR:
            new (&data_.list) VariantList(std::move(other.data_.list));
            other.data_.list.~VariantList();
            break;
        case Type::MAP:
            data_.map = other.data_.map;
            break;
        case Type::INT_KEY_MAP:
            data_.intMap = other.data_.intMap;
            break;
        default:
            break;
    }
    other.data_.scalar = {};
    other.type_ = Type::NONE;
}

void Variant::copyFrom(const Variant& other) {
    switch (other.type_) {
        case Type::STRING:
            new (&data_.string) std::string(other.data_.string);
            break;
        case Type::VECTOR:
            new (&data_.list) VariantList(other.data_.list);
            break;
        case Type::MAP:
            data_.map = new VariantMap(*other.data_.map);
            break;
        case Type::INT_KEY_MAP:
            data_.intMap = new VariantIntMap(*other.data_.intMap);
            break;
        default:
            data_.scalar = other.data_.scalar;
            break;
    }
    type_ = other.type_;  // only once the copy stands, so a throwing copy leaves none
}

bool Variant::isNumber() const {
    return type_ == Type::BYTE || type_ == Type::INTEGER || type_ == Type::FLOAT || type_ == Type::DOUBLE;
}

unsigned char Variant::asByte() const {
    return static_cast<unsigned char>(asInt());
}

int Variant::asInt() const {
    switch (type_) {
        case Type::BYTE:
            return data_.scalar.byte;
        case Type::INTEGER:
            return data_.scalar.integer;
        case Type::FLOAT:
            return saturatingInt(data_.scalar.real32);
        case Type::DOUBLE:
            return saturatingInt(data_.scalar.real64);
        case Type::BOOLEAN:
            return data_.scalar.boolean ? 1 : 0;
        case Type::STRING: {
            int64_t v = parseLeadingInteger(data_.string);
            if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
            if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
            return static_cast<int>(v);
        }
        default:
            return 0;
    }
}

unsigned int Variant::asUnsignedInt() const {
    int64_t v = asInt64();
    if (v < 0) return static_cast<unsigned int>(static_cast<int>(v));
    if (v > std::numeric_limits<unsigned int>::max()) return std::numeric_limits<unsigned int>::max();
    return static_cast<unsigned int>(v);
}

int64_t Variant::asInt64() const {
    switch (type_) {
        case Type::FLOAT:
            return saturatingInt64(data_.scalar.real32);
        case Type::DOUBLE:
            return saturatingInt64(data_.scalar.real64);
        case Type::STRING:
            return parseLeadingInteger(data_.string);
        default:
            return asInt();
    }
}

float Variant::asFloat() const {
    return static_cast<float>(asDouble());
}

double Variant::asDouble() const {
    switch (type_) {
        case Type::BYTE:
            return data_.scalar.byte;
        case Type::INTEGER:
            return data_.scalar.integer;
        case Type::FLOAT:
            return data_.scalar.real32;
        case Type::DOUBLE:
            return data_.scalar.real64;
        case Type::BOOLEAN:
            return data_.scalar.boolean ? 1.0 : 0.0;
        case Type::STRING:
            return std::strtod(data_.string.c_str(), nullptr);
        default:
            return 0.0;
    }
}

bool Variant::asBool() const {
    switch (type_) {
        case Type::BYTE:
            return data_.scalar.byte != 0;
        case Type::INTEGER:
            return data_.scalar.integer != 0;
        case Type::FLOAT:
            return data_.scalar.real32 != 0.0f;
        case Type::DOUBLE:
            return data_.scalar.real64 != 0.0;
        case Type::BOOLEAN:
            return data_.scalar.boolean;
        case Type::STRING:
            return !(data_.string == "0" || data_.string == "false");
        default:
            return false;
    }
}

std::string Variant::asString() const {
    switch (type_) {
        case Type::BYTE:
            return std::to_string(data_.scalar.byte);
        case Type::INTEGER:
            return std::to_string(data_.scalar.integer);
        case Type::FLOAT:
            return shortestReal(data_.scalar.real32);
        case Type::DOUBLE:
            return shortestReal(data_.scalar.real64);
        case Type::BOOLEAN:
            return data_.scalar.boolean ? "true" : "false";
        case Type::STRING:
            return data_.string;
        default:
            return "";
    }
}

const VariantList& Variant::asVariantList() const {
    return type_ == Type::VECTOR ? data_.list : kEmptyList;
}
VariantList& Variant::asVariantList() {
    if (type_ != Type::VECTOR) *this = Variant(VariantList{});
    return data_.list;
}
const VariantMap& Variant::asVariantMap() const {
    return type_ == Type::MAP ? *data_.map : kEmptyMap;
}
VariantMap& Variant::asVariantMap() {
    if (type_ != Type::MAP) *this = Variant(VariantMap{});
    return *data_.map;
}
const VariantIntMap& Variant::asIntKeyMap() const {
    return type_ == Type::INT_KEY_MAP ? *data_.intMap : kEmptyIntMap;
}
VariantIntMap& Variant::asIntKeyMap() {
    if (type_ != Type::INT_KEY_MAP) *this = Variant(VariantIntMap{});
    return *data_.intMap;
}

bool Variant::operator==(const Variant& other) const {
    if (type_ != other.type_) return false;
    switch (type_) {
        case Type::NONE:
            return true;
        case Type::BYTE:
            return data_.scalar.byte == other.data_.scalar.byte;
        case Type::INTEGER:
            return data_.scalar.integer == other.data_.scalar.integer;
        case Type::FLOAT:
            return data_.scalar.real32 == other.data_.scalar.real32;
        case Type::DOUBLE:
            return data_.scalar.real64 == other.data_.scalar.real64;
        case Type::BOOLEAN:
            return data_.scalar.boolean == other.data_.scalar.boolean;
        case Type::STRING:
            return data_.string == other.data_.string;
        case Type::VECTOR:
            return data_.list == other.data_.list;
        case Type::MAP:
            return *data_.map == *other.data_.map;
        case Type::INT_KEY_MAP:
            return *data_.intMap == *other.data_.intMap;
    }
    return false;
}

std::string Variant::describe() const {
    std::string out;
    switch (type_) {
        case Type::NONE:
            return "null";
        case Type::STRING:
            appendQuoted(out, data_.string);
            return out;
        case Type::VECTOR: {
            out += '[';
            bool first = true;
            for (const auto& v : data_.list) {
                if (!first) out += ',';
                first = false;
                out += v.describe();
            }
            return out + ']';
        }
        case Type::MAP: {
            out += '{';
            bool first = true;
            for (const auto& [k, v] : *data_.map) {
                if (!first) out += ',';
                first = false;
                appendQuoted(out, k);
                out += ':' + v.describe();
            }
            return out + '}';
        }
        case Type::INT_KEY_MAP: {
            out += '{';
            bool first = true;
            for (const auto& [k, v] : *data_.intMap) {
                if (!first) out += ',';
                first = false;
                out += std::to_string(k) + ':' + v.describe();
            }
            return out + '}';
        }
        default:
            return asString();
    }
}

const Variant& valueOf(const VariantMap& map, std::string_view key) {
    auto it = map.find(key);
    return it == map.end() ? Variant::Null : it->second;
}

const Variant& valueAt(const VariantList& list, long long index) {
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return Variant::Null;
    return list[static_cast<size_t>(index)];
}

const char* toString(Variant::Type type) {
    switch (type) {
        case Variant::Type::NONE:
            return "none";
        case Variant::Type::BYTE:
            return "byte";
        case Variant::Type::INTEGER:
            return "integer";
        case Variant::Type::FLOAT:
            return "float";
        case Variant::Type::DOUBLE:
            return "double";
        case Variant::Type::BOOLEAN:
            return "boolean";
        case Variant::Type::STRING:
            return "string";
        case Variant::Type::VECTOR:
            return "vector";
        case Variant::Type::MAP:
            return "map";
        case Variant::Type::INT_KEY_MAP:
            return "int-key map";
    }
    return "?";
}

}  // namespace engine
