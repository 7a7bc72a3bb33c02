#include "engine/base/VariantMap.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/base/NodeHeap.h"
#include "engine/base/VariantArena.h"

namespace engine {

VariantMap::Block* VariantMap::newBlock(uint32_t capacity) {
    void* memory = nodeheap::take(sizeof(Block) + sizeof(value_type) * capacity);
    return new (memory) Block{nullptr, capacity, false, 0};
}

void VariantMap::freeBlock(Block* block) noexcept {
    const bool inArena = block->inArena;
    const size_t bytes = sizeof(Block) + sizeof(value_type) * block->capacity;
    block->~Block();
    if (inArena) {
        VariantArena::release(block, bytes);
    } else {
        nodeheap::give(block, bytes);
    }
}

bool VariantMap::indexHolds(uint64_t capacity, uint64_t members) {
    // Two thirds full at most: probe runs stay short, and the index (16 bytes an entry) costs a large
    // object at most what its members (48 bytes each) do; kept half full, it cost up to a third more.
    return members * 3 < capacity * 2;
}

uint32_t VariantMap::hashOf(std::string_view name) {
    const size_t h = std::hash<std::string_view>{}(name);
    return static_cast<uint32_t>(h ^ (h >> 32));
}

VariantMap::VariantMap(std::initializer_list<value_type> members) {
    reserve(members.size());
    insert(members.begin(), members.end());
}

VariantMap::VariantMap(const VariantMap& other) {
    if (other.size_ == 0) return;
    head_ = tail_ = newBlock(other.size_);
    try {
        for (const value_type& member : other) {
            new (&head_->slots()[head_->used]) value_type(member);
            ++head_->used;
            ++size_;
        }
        if (size_ > kScanLimit) buildIndex(size_);
    } catch (...) {
        release();
        throw;
    }
}

VariantMap& VariantMap::operator=(const VariantMap& other) {
    if (this != &other) {
        VariantMap copy(other);  // other may live inside one of this map's members
        swap(copy);
    }
    return *this;
}

VariantMap& VariantMap::operator=(VariantMap&& other) noexcept {
    if (this != &other) {
        VariantMap taken(std::move(other));  // other may live inside one of this map's members
        swap(taken);
    }
    return *this;
}

VariantMap& VariantMap::operator=(std::initializer_list<value_type> members) {
    VariantMap made(members);
    swap(made);
    return *this;
}

void VariantMap::take(VariantMap& other) noexcept {
    head_ = std::exchange(other.head_, nullptr);
    tail_ = std::exchange(other.tail_, nullptr);
    index_ = std::exchange(other.index_, nullptr);
    size_ = std::exchange(other.size_, 0);
    indexMask_ = std::exchange(other.indexMask_, 0);
}

void VariantMap::swap(VariantMap& other) noexcept {
    std::swap(head_, other.head_);
    std::swap(tail_, other.tail_);
    std::swap(index_, other.index_);
    std::swap(size_, other.size_);
    std::swap(indexMask_, other.indexMask_);
}

void VariantMap::release() noexcept {
    // Detached first: a member's destructor may not reach this map half torn down.
    Block* block = std::exchange(head_, nullptr);
    tail_ = nullptr;
    size_ = 0;
    delete[] std::exchange(index_, nullptr);
    indexMask_ = 0;
    while (block) {
        Block* next = block->next;
        value_type* slots = block->slots();
        for (uint32_t i = 0; i < block->used; ++i) slots[i].~value_type();
        freeBlock(block);
        block = next;
    }
}

void VariantMap::reserve(size_t count) {
    if (count > max_size()) throw std::length_error("VariantMap::reserve");
    const auto wanted = static_cast<uint32_t>(count);
    if (!head_) {
        if (wanted > 0) head_ = tail_ = newBlock(wanted);
    } else if (size_ == 0) {
        if (head_->capacity < wanted) {
            release();
            head_ = tail_ = newBlock(wanted);
        }
    } else if (tail_->used == tail_->capacity && wanted > size_ && !tail_->next) {
        tail_->next = newBlock(wanted - size_);
    }
    // An object of known size gets its index once, at its final size, instead of growing it.
    if (wanted > kScanLimit && (!index_ || !indexHolds(indexMask_ + 1, wanted))) buildIndex(wanted);
}

VariantMap::Position VariantMap::locate(std::string_view name, uint32_t* hashOut) const {
    if (index_) {
        const uint32_t hash = hashOf(name);
        if (hashOut) *hashOut = hash;
        for (uint32_t i = hash & indexMask_;; i = (i + 1) & indexMask_) {
            const IndexEntry& entry = index_[i];
            if (!entry.block) return {};
            if (entry.hash == hash && entry.block->slots()[entry.index].first == name)
                return {entry.block, entry.index};
        }
    }
    if (name.empty()) {
        for (Block* block = head_; block; block = block->next) {
            for (uint32_t i = 0; i < block->used; ++i) {
                if (block->slots()[i].first.empty()) return {block, i};
            }
        }
        return {};
    }
    // Length and first byte before the full comparison: most names differ in one or the other.
    const char first = name.front();
    for (Block* block = head_; block; block = block->next) {
        const value_type* slots = block->slots();
        for (uint32_t i = 0; i < block->used; ++i) {
            const VariantName& key = slots[i].first;
            if (key.size() == name.size() && key.front() == first &&
                std::memcmp(key.data(), name.data(), name.size()) == 0)
                return {block, i};
        }
    }
    return {};
}

Variant& VariantMap::at(std::string_view name) {
    const Position p = locate(name);
    if (!p.block) throw std::out_of_range("VariantMap::at: no member \"" + std::string(name) + "\"");
    return p.block->slots()[p.index].second;
}

const Variant& VariantMap::at(std::string_view name) const {
    const Position p = locate(name);
    if (!p.block) throw std::out_of_range("VariantMap::at: no member \"" + std::string(name) + "\"");
    return p.block->slots()[p.index].second;
}

VariantMap::value_type* VariantMap::nextSlot() {
    if (size_ == kMaxMembers) throw std::length_error("VariantMap: too many members");
    if (!head_) {
        head_ = tail_ = newBlock(4);
    } else if (tail_->used == tail_->capacity) {
        if (!tail_->next) tail_->next = newBlock(std::max<uint32_t>(4, size_));
        tail_ = tail_->next;
    }
    return &tail_->slots()[tail_->used];
}

VariantMap::iterator VariantMap::commitSlot(uint32_t hash) {
    const uint32_t index = tail_->used++;
    ++size_;
    if (index_ && indexHolds(indexMask_ + 1, size_)) {
        indexAdd(tail_, index, hash);
    } else if (index_ || size_ > kScanLimit) {
        buildIndex(size_);
    }
    return iterator(tail_, index);
}

void VariantMap::buildIndex(uint32_t members) {
    uint32_t capacity = 32;
    while (!indexHolds(capacity, members)) capacity *= 2;
    delete[] index_;
    index_ = nullptr;
    index_ = new IndexEntry[capacity]();
    indexMask_ = capacity - 1;
    for (Block* block = head_; block; block = block->next) {
        for (uint32_t i = 0; i < block->used; ++i) indexAdd(block, i, hashOf(block->slots()[i].first));
    }
}

void VariantMap::indexAdd(Block* block, uint32_t index, uint32_t hash) {
    uint32_t i = hash & indexMask_;
    while (index_[i].block) i = (i + 1) & indexMask_;
    index_[i] = IndexEntry{block, hash, index};
}

uint32_t VariantMap::indexFind(const Block* block, uint32_t index, uint32_t hash) const {
    uint32_t i = hash & indexMask_;
    while (index_[i].block != block || index_[i].index != index) i = (i + 1) & indexMask_;
    return i;
}

void VariantMap::indexRemove(uint32_t entry) {
    // Linear probing without tombstones: later entries of the same run move back into the gap unless
    // their home slot lies between the gap and where they are.
    uint32_t gap = entry;
    uint32_t i = entry;
    for (;;) {
        i = (i + 1) & indexMask_;
        if (!index_[i].block) break;
        const uint32_t home = index_[i].hash & indexMask_;
        const bool stays = gap <= i ? (gap < home && home <= i) : (gap < home || home <= i);
        if (stays) continue;
        index_[gap] = index_[i];
        gap = i;
    }
    index_[gap].block = nullptr;
}

VariantMap::iterator VariantMap::erase(const_iterator position) {
    Block* block = position.block_;
    const uint32_t index = position.index_;
    if (!block) return end();
    value_type* victim = &block->slots()[index];
    const uint32_t lastIndex = tail_->used - 1;
    value_type* last = &tail_->slots()[lastIndex];
    if (index_) {
        indexRemove(indexFind(block, index, hashOf(victim->first)));
        if (victim != last) {
            IndexEntry& moved = index_[indexFind(tail_, lastIndex, hashOf(last->first))];
            moved.block = block;
            moved.index = index;
        }
    }
    victim->~value_type();
    if (victim != last) {
        new (victim) value_type(std::move(*last));
        last->~value_type();
    }
    --tail_->used;
    --size_;
    if (tail_->used == 0 && tail_ != head_) {
        // The emptied block stays as the one spare after the new last, so erasing and inserting at a
        // block's edge does not allocate each time.
        if (Block* spare = std::exchange(tail_->next, nullptr)) freeBlock(spare);
        Block* before = head_;
        while (before->next != tail_) before = before->next;
        tail_ = before;
    }
    if (index >= block->used) return end();
    return iterator(block, index);
}

VariantMap::iterator VariantMap::erase(const_iterator first, const_iterator last) {
    // Erasing moves members from the end into the gaps: collect the names first.
    std::vector<std::string> names;
    for (; first != last; ++first) names.push_back(first->first);
    for (const std::string& name : names) erase(name);
    return end();
}

size_t VariantMap::erase(std::string_view name) {
    const Position p = locate(name);
    if (!p.block) return 0;
    erase(const_iterator(p.block, p.index));
    return 1;
}

void VariantMap::merge(VariantMap& source) {
    if (&source == this) return;
    std::vector<std::string> moved;
    for (auto& [name, value] : source) {
        if (try_emplace(name, std::move(value)).second) moved.push_back(name);
    }
    for (const std::string& name : moved) source.erase(name);
}

namespace {

// A cheap stand-in for a name while an object is read: its length and its first and last bytes.
uint32_t quickBit(std::string_view name) {
    if (name.empty()) return 0;
    return (static_cast<uint32_t>(name.size()) + static_cast<unsigned char>(name.front()) * 5u +
            static_cast<unsigned char>(name.back()) * 11u) &
           63u;
}

}  // namespace

void VariantMap::adoptRead(const std::string_view* names, Variant* values, uint32_t count,
                           VariantArena& arena) {
    if (count == 0) return;
    if (count > kMaxMembers) throw std::length_error("VariantMap: too many members");
    if (head_) release();
    const size_t bytes = sizeof(Block) + sizeof(value_type) * count;
    head_ = tail_ =
        arena.holds(bytes) ? new (arena.allocate(bytes)) Block{nullptr, count, true, 0} : newBlock(count);
    if (count > kScanLimit) {
        // The index at its final size; each name is looked up there once.
        buildIndex(count);
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t hash = 0;
            if (locate(names[i], &hash).block) continue;  // the first of duplicate names wins
            new (nextSlot()) value_type(std::piecewise_construct, std::forward_as_tuple(names[i], arena),
                                        std::forward_as_tuple(std::move(values[i])));
            commitSlot(hash);
        }
        return;
    }
    // A small object: a 64-bit filter of the names so far. Only a name whose bit is already set is
    // compared with the names before it (rows seldom repeat a name, so nearly none are).
    uint64_t seen = 0;
    Block* block = head_;
    value_type* slots = block->slots();
    for (uint32_t i = 0; i < count; ++i) {
        const std::string_view name = names[i];
        const uint64_t bit = uint64_t{1} << quickBit(name);
        if (seen & bit) {
            bool repeated = false;
            for (uint32_t j = 0; j < i && !repeated; ++j) repeated = names[j] == name;
            if (repeated) continue;  // the first of duplicate names wins
        }
        seen |= bit;
        new (&slots[block->used]) value_type(std::piecewise_construct, std::forward_as_tuple(name, arena),
                                             std::forward_as_tuple(std::move(values[i])));
        ++block->used;
        ++size_;
    }
}

void VariantMap::detach() {
    // Only a read map's first block comes from a chunk; later blocks are the heap's.
    if (head_ && head_->inArena) {
        Block* held = head_;
        const uint32_t used = held->used;
        // Full, as every block before the last in use must be (a read block may hold fewer members than
        // it has room for, its duplicate names dropped).
        Block* moved = newBlock(std::max<uint32_t>(used, 1));
        value_type* from = held->slots();
        value_type* to = moved->slots();
        uint32_t done = 0;
        try {
            for (; done < used; ++done) new (&to[done]) value_type(from[done].first, Variant());
        } catch (...) {
            for (uint32_t i = 0; i < done; ++i) to[i].~value_type();
            freeBlock(moved);
            throw;
        }
        for (uint32_t i = 0; i < used; ++i) {
            to[i].second = std::move(from[i].second);
            from[i].~value_type();
        }
        moved->used = used;
        moved->next = held->next;
        if (tail_ == held) tail_ = moved;
        head_ = moved;
        if (index_) {
            for (uint32_t i = 0; i <= indexMask_; ++i) {
                if (index_[i].block == held) index_[i].block = moved;
            }
        }
        held->used = 0;
        freeBlock(held);
    }
    for (Block* block = head_; block; block = block->next) {
        for (uint32_t i = 0; i < block->used; ++i) block->slots()[i].second.detach();
    }
}

bool operator==(const VariantMap& a, const VariantMap& b) {
    if (a.size() != b.size()) return false;
    for (const auto& [name, value] : a) {
        const VariantMap::Position p = b.locate(name);
        if (!p.block || !(p.block->slots()[p.index].second == value)) return false;
    }
    return true;
}

}  // namespace engine
