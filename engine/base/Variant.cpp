#include "engine/base/Variant.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace engine {

const Variant Variant::Null;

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

Variant::Variant(unsigned char v) : type_(Type::BYTE) { scalar_.byte = v; }
Variant::Variant(int v) : type_(Type::INTEGER) { scalar_.integer = v; }
Variant::Variant(float v) : type_(Type::FLOAT) { scalar_.real32 = v; }
Variant::Variant(double v) : type_(Type::DOUBLE) { scalar_.real64 = v; }
Variant::Variant(bool v) : type_(Type::BOOLEAN) { scalar_.boolean = v; }
Variant::Variant(const char* v) : type_(Type::STRING), string_(v ? v : "") {}
Variant::Variant(std::string v) : type_(Type::STRING), string_(std::move(v)) {}
Variant::Variant(std::string_view v) : type_(Type::STRING), string_(v) {}
Variant::Variant(VariantList v) : type_(Type::VECTOR), list_(std::make_unique<VariantList>(std::move(v))) {}
Variant::Variant(VariantMap v) : type_(Type::MAP), map_(std::make_unique<VariantMap>(std::move(v))) {}
Variant::Variant(VariantIntMap v)
    : type_(Type::INT_KEY_MAP), intMap_(std::make_unique<VariantIntMap>(std::move(v))) {}

Variant::Variant(const Variant& other) { copyFrom(other); }

Variant::Variant(Variant&& other) noexcept
    : type_(other.type_),
      scalar_(other.scalar_),
      string_(std::move(other.string_)),
      list_(std::move(other.list_)),
      map_(std::move(other.map_)),
      intMap_(std::move(other.intMap_)) {
    other.type_ = Type::NONE;
}

Variant& Variant::operator=(const Variant& other) {
    if (this != &other) {
        Variant copy(other);  // other may live inside this variant's own containers
        *this = std::move(copy);
    }
    return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept {
    if (this != &other) {
        type_ = other.type_;
        scalar_ = other.scalar_;
        string_ = std::move(other.string_);
        list_ = std::move(other.list_);
        map_ = std::move(other.map_);
        intMap_ = std::move(other.intMap_);
        other.type_ = Type::NONE;
    }
    return *this;
}

Variant::~Variant() = default;

void Variant::clear() {
    type_ = Type::NONE;
    scalar_ = {};
    string_.clear();
    list_.reset();
    map_.reset();
    intMap_.reset();
}

void Variant::copyFrom(const Variant& other) {
    type_ = other.type_;
    scalar_ = other.scalar_;
    string_ = other.string_;
    if (other.list_) list_ = std::make_unique<VariantList>(*other.list_);
    if (other.map_) map_ = std::make_unique<VariantMap>(*other.map_);
    if (other.intMap_) intMap_ = std::make_unique<VariantIntMap>(*other.intMap_);
}

bool Variant::isNumber() const {
    return type_ == Type::BYTE || type_ == Type::INTEGER || type_ == Type::FLOAT || type_ == Type::DOUBLE;
}

unsigned char Variant::asByte() const { return static_cast<unsigned char>(asInt()); }

int Variant::asInt() const {
    switch (type_) {
        case Type::BYTE: return scalar_.byte;
        case Type::INTEGER: return scalar_.integer;
        case Type::FLOAT: return saturatingInt(scalar_.real32);
        case Type::DOUBLE: return saturatingInt(scalar_.real64);
        case Type::BOOLEAN: return scalar_.boolean ? 1 : 0;
        case Type::STRING: {
            int64_t v = parseLeadingInteger(string_);
            if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
            if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
            return static_cast<int>(v);
        }
        default: return 0;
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
        case Type::FLOAT: return saturatingInt64(scalar_.real32);
        case Type::DOUBLE: return saturatingInt64(scalar_.real64);
        case Type::STRING: return parseLeadingInteger(string_);
        default: return asInt();
    }
}

float Variant::asFloat() const { return static_cast<float>(asDouble()); }

double Variant::asDouble() const {
    switch (type_) {
        case Type::BYTE: return scalar_.byte;
        case Type::INTEGER: return scalar_.integer;
        case Type::FLOAT: return scalar_.real32;
        case Type::DOUBLE: return scalar_.real64;
        case Type::BOOLEAN: return scalar_.boolean ? 1.0 : 0.0;
        case Type::STRING: return std::strtod(string_.c_str(), nullptr);
        default: return 0.0;
    }
}

bool Variant::asBool() const {
    switch (type_) {
        case Type::BYTE: return scalar_.byte != 0;
        case Type::INTEGER: return scalar_.integer != 0;
        case Type::FLOAT: return scalar_.real32 != 0.0f;
        case Type::DOUBLE: return scalar_.real64 != 0.0;
        case Type::BOOLEAN: return scalar_.boolean;
        case Type::STRING: return !(string_ == "0" || string_ == "false");
        default: return false;
    }
}

std::string Variant::asString() const {
    switch (type_) {
        case Type::BYTE: return std::to_string(scalar_.byte);
        case Type::INTEGER: return std::to_string(scalar_.integer);
        case Type::FLOAT: return shortestReal(scalar_.real32);
        case Type::DOUBLE: return shortestReal(scalar_.real64);
        case Type::BOOLEAN: return scalar_.boolean ? "true" : "false";
        case Type::STRING: return string_;
        default: return "";
    }
}

const VariantList& Variant::asVariantList() const { return list_ ? *list_ : kEmptyList; }
VariantList& Variant::asVariantList() {
    if (type_ != Type::VECTOR) *this = Variant(VariantList{});
    return *list_;
}
const VariantMap& Variant::asVariantMap() const { return map_ ? *map_ : kEmptyMap; }
VariantMap& Variant::asVariantMap() {
    if (type_ != Type::MAP) *this = Variant(VariantMap{});
    return *map_;
}
const VariantIntMap& Variant::asIntKeyMap() const { return intMap_ ? *intMap_ : kEmptyIntMap; }
VariantIntMap& Variant::asIntKeyMap() {
    if (type_ != Type::INT_KEY_MAP) *this = Variant(VariantIntMap{});
    return *intMap_;
}

bool Variant::operator==(const Variant& other) const {
    if (type_ != other.type_) return false;
    switch (type_) {
        case Type::NONE: return true;
        case Type::BYTE: return scalar_.byte == other.scalar_.byte;
        case Type::INTEGER: return scalar_.integer == other.scalar_.integer;
        case Type::FLOAT: return scalar_.real32 == other.scalar_.real32;
        case Type::DOUBLE: return scalar_.real64 == other.scalar_.real64;
        case Type::BOOLEAN: return scalar_.boolean == other.scalar_.boolean;
        case Type::STRING: return string_ == other.string_;
        case Type::VECTOR: return *list_ == *other.list_;
        case Type::MAP: return *map_ == *other.map_;
        case Type::INT_KEY_MAP: return *intMap_ == *other.intMap_;
    }
    return false;
}

std::string Variant::describe() const {
    std::string out;
    switch (type_) {
        case Type::NONE: return "null";
        case Type::STRING: appendQuoted(out, string_); return out;
        case Type::VECTOR: {
            out += '[';
            bool first = true;
            for (const auto& v : *list_) {
                if (!first) out += ',';
                first = false;
                out += v.describe();
            }
            return out + ']';
        }
        case Type::MAP: {
            out += '{';
            bool first = true;
            for (const auto& [k, v] : *map_) {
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
            for (const auto& [k, v] : *intMap_) {
                if (!first) out += ',';
                first = false;
                out += std::to_string(k) + ':' + v.describe();
            }
            return out + '}';
        }
        default: return asString();
    }
}

const Variant& valueOf(const VariantMap& map, const std::string& key) {
    auto it = map.find(key);
    return it == map.end() ? Variant::Null : it->second;
}

const Variant& valueAt(const VariantList& list, long long index) {
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return Variant::Null;
    return list[static_cast<size_t>(index)];
}

const char* toString(Variant::Type type) {
    switch (type) {
        case Variant::Type::NONE: return "none";
        case Variant::Type::BYTE: return "byte";
        case Variant::Type::INTEGER: return "integer";
        case Variant::Type::FLOAT: return "float";
        case Variant::Type::DOUBLE: return "double";
        case Variant::Type::BOOLEAN: return "boolean";
        case Variant::Type::STRING: return "string";
        case Variant::Type::VECTOR: return "vector";
        case Variant::Type::MAP: return "map";
        case Variant::Type::INT_KEY_MAP: return "int-key map";
    }
    return "?";
}

}  // namespace engine
