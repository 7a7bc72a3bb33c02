/*
 * Stores a name's bytes inside the object up to 15 bytes, otherwise in one allocation of the size
 * plus a NUL. The object's last byte records whether the heap or a reader's chunk gave it, and
 * releasing follows that byte.
 */
#include "engine/base/VariantName.h"

#include <ostream>
#include <stdexcept>

#include "engine/base/NodeHeap.h"
#include "engine/base/VariantArena.h"

namespace engine {

void VariantName::assign(std::string_view text) {
    if (text.size() <= kInPlace) {
        if (!text.empty()) std::memcpy(bytes_, text.data(), text.size());
        // A 5-byte name leaves 10 in the last byte, so isLong() stays false.
        setShortSize(text.size());
        return;
    }
    // The size is kept in 32 bits, and releaseLong needs it exact.
    if (text.size() > UINT32_MAX) throw std::length_error("VariantName: too long");
    auto* chars = static_cast<char*>(nodeheap::take(text.size() + 1));
    std::memcpy(chars, text.data(), text.size());
    chars[text.size()] = '\0';
    setLong(chars, text.size(), kHeapText);
}

VariantName::VariantName(std::string_view text, VariantArena& arena) {
    if (text.size() <= kInPlace || !arena.holds(text.size() + 1)) {
        assign(text);
        return;
    }
    auto* chars = static_cast<char*>(arena.allocate(text.size() + 1));
    std::memcpy(chars, text.data(), text.size());
    chars[text.size()] = '\0';
    setLong(chars, text.size(), kChunkText);
}

void VariantName::releaseLong() noexcept {
    char* chars = const_cast<char*>(longChars());
    if (bytes_[kInPlace] == kChunkText) {
        VariantArena::release(chars, longSize() + 1);
    } else {
        nodeheap::give(chars, longSize() + 1);
    }
}

std::ostream& operator<<(std::ostream& out, const VariantName& name) {
    return out << name.view();
}

}  // namespace engine
