#pragma once
// Row positions by key while a whole list of rows goes into the record, so each row finds its stored
// counterpart without a scan: open addressing over a power-of-two table kept at most half full, the first
// position of each key kept. Positions are 32-bit (a list of four billion rows would not fit in memory).
// reset keeps the storage, so an index kept from one use to the next allocates only when it grows. Key is
// an integer type; the narrower, the smaller the table a cache has to hold.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

template <typename Key>
class BasicRowIndex {
public:
    // Empties the index, with room for `rows` keys before it grows.
    void reset(size_t rows) {
        size_t capacity = 16;
        while (capacity < rows * 2) capacity *= 2;
        slots_.assign(capacity, Slot{0, kEmpty});
        mask_ = capacity - 1;
        count_ = 0;
    }

    // The position recorded for key, or position itself after recording it for a key not seen yet.
    size_t findOrAdd(Key key, size_t position) {
        if ((count_ + 1) * 2 > slots_.size()) grow();
        for (size_t i = hash(key) & mask_;; i = (i + 1) & mask_) {
            Slot& slot = slots_[i];
            if (slot.position == kEmpty) {
                slot = Slot{key, static_cast<uint32_t>(position)};
                ++count_;
                return position;
            }
            if (slot.key == key) return slot.position;
        }
    }

private:
    static constexpr uint32_t kEmpty = UINT32_MAX;
    struct Slot {
        Key key;
        uint32_t position;
    };
    static size_t hash(Key key) {
        const uint64_t mixed = static_cast<uint64_t>(static_cast<int64_t>(key)) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(mixed >> 32);
    }
    void grow() {
        std::vector<Slot> old = std::move(slots_);
        reset(old.size() < 16 ? 16 : old.size());
        for (const Slot& slot : old)
            if (slot.position != kEmpty) findOrAdd(slot.key, slot.position);
    }

    std::vector<Slot> slots_;
    size_t mask_ = 0;
    size_t count_ = 0;
};

using RowIndex = BasicRowIndex<int64_t>;
using RowIdIndex = BasicRowIndex<int32_t>;
