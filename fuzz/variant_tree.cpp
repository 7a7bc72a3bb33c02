// Trees read from JSON, then changed the ways the game changes them: the bytes up to the first NUL are the
// text, the pairs of bytes after it operations on four values (copies, parts moved out of a tree, members
// added, erased, swapped and merged, trees freed and read again). The tree's storage lives in the reader's
// chunks and every value must still own its own: under the sanitizers a part freed with its tree shows,
// and after every operation each map finds each of its members where iteration shows it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "Util/JsonConverter.h"

namespace {

using engine::Variant;
using engine::VariantList;
using engine::VariantMap;

void check(const Variant& value) {
    if (value.getType() == Variant::Type::MAP) {
        const VariantMap& map = value.asVariantMap();
        size_t seen = 0;
        for (const auto& [name, member] : map) {
            ++seen;
            auto it = map.find(name);
            if (it == map.end() || &it->second != &member) std::abort();
            check(member);
        }
        if (seen != map.size()) std::abort();
    } else if (value.getType() == Variant::Type::VECTOR) {
        for (const Variant& element : value.asVariantList()) check(element);
    } else if (value.getType() == Variant::Type::STRING) {
        const std::string text = value.asString();
        if (std::memchr(text.data(), '\0', text.size())) std::abort();
    }
}

std::string longText(unsigned n) {
    return "a member added after reading, number " + std::to_string(n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto* nul = static_cast<const uint8_t*>(data ? std::memchr(data, 0, size) : nullptr);
    const size_t textSize = nul ? static_cast<size_t>(nul - data) : size;
    const std::string text =
        data ? std::string(reinterpret_cast<const char*>(data), textSize) : std::string();
    JsonConverter* json = JsonConverter::getInstance();
    Variant slots[4] = {Variant(json->convertToValueMap(text.c_str())),
                        Variant(json->convertToValueVector(text.c_str())), Variant(), Variant()};
    const uint8_t* op = nul ? nul + 1 : data + size;
    const uint8_t* end = data + size;
    for (int steps = 0; op + 1 < end && steps < 256; op += 2, ++steps) {
        const unsigned arg = op[1];
        Variant& a = slots[arg & 3];
        Variant& b = slots[(arg >> 2) & 3];
        const unsigned pick = arg >> 4;
        switch (op[0] % 10) {
            case 0:  // a copy, equal to what it copies
                b = a;
                if (!(b == a)) std::abort();
                break;
            case 1:  // a part moved out, possibly into the value it came from
                if (a.getType() == Variant::Type::MAP && !a.asVariantMap().empty()) {
                    VariantMap& map = a.asVariantMap();
                    auto it = map.begin();
                    for (unsigned i = pick % map.size(); i > 0; --i) ++it;
                    b = std::move(it->second);
                } else if (a.getType() == Variant::Type::VECTOR && !a.asVariantList().empty()) {
                    VariantList& list = a.asVariantList();
                    b = std::move(list[pick % list.size()]);
                }
                break;
            case 2:  // members added beyond what was read
                for (unsigned i = 0; i <= pick; ++i)
                    a.asVariantMap()[longText(i + arg)] = Variant(longText(i));
                break;
            case 3:
                if (a.getType() == Variant::Type::MAP && !a.asVariantMap().empty()) {
                    VariantMap& map = a.asVariantMap();
                    auto it = map.begin();
                    for (unsigned i = pick % map.size(); i > 0; --i) ++it;
                    map.erase(it);
                }
                break;
            case 4:
                if (a.getType() == Variant::Type::MAP && b.getType() == Variant::Type::MAP)
                    a.asVariantMap().swap(b.asVariantMap());
                break;
            case 5:
                if (&a != &b && a.getType() == Variant::Type::MAP && b.getType() == Variant::Type::MAP)
                    a.asVariantMap().merge(b.asVariantMap());
                break;
            case 6:
                a = Variant();
                break;
            case 7:
                a = Variant(json->convertToValueMap(text.c_str()));
                break;
            case 8:
                if (&a != &b) a.asVariantList().push_back(b);
                break;
            case 9:  // the whole tree's map moved into a value of its own
                if (a.getType() == Variant::Type::MAP) {
                    VariantMap taken = std::move(a.asVariantMap());
                    a = Variant();
                    b = Variant(std::move(taken));
                }
                break;
        }
        for (const Variant& slot : slots) check(slot);
    }
    return 0;
}
