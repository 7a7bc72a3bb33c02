#pragma once
// Names to variants: the members of a server reply's object, a master-data row, a local table. Built for
// the reply road, where objects are made once and read a few times: the members of an object sit side by
// side in one block in arrival order (an object read from JSON takes one, from the reader's chunks:
// VariantArena.h), a name is found by a scan while an object is small and through a hash index, kept from
// the moment it grows past kScanLimit members, when it is large.
//
// The interface is the standard unordered map's (value_type a pair with a const name), with names held as
// VariantName (VariantName.h: read as texts, in place up to 15 bytes; a read map's long names live in the
// reader's chunk), and these guarantees:
// - inserting never moves a member: references and pointers to members stay valid, as they did;
// - erasing moves the last member into the erased one's place (only references to that last member and
//   to the erased one are invalidated; iterators at the erased place go on with the moved member);
// - iteration follows arrival order until a member is erased; the order is otherwise unspecified, as it
//   always was;
// - inserting a name already present keeps the member there (the first of duplicate names wins).
// A value type like the standard map: one thread may change a map while no other uses it; const use from
// several threads at once is safe (const calls never change anything, the index included).
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <new>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/base/Variant.h"
#include "engine/base/VariantName.h"

namespace engine {

class VariantMap {
    struct Block;
    struct IndexEntry;

public:
    using key_type = VariantName;
    using mapped_type = Variant;
    using value_type = std::pair<const VariantName, Variant>;
    using size_type = size_t;
    using difference_type = std::ptrdiff_t;
    using reference = value_type&;
    using const_reference = const value_type&;
    using pointer = value_type*;
    using const_pointer = const value_type*;

    // Objects up to this size are searched by scanning their names; larger ones keep a hash index.
    static constexpr uint32_t kScanLimit = 16;
    static constexpr uint32_t kMaxMembers = INT32_MAX;

    template <bool Const>
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = VariantMap::value_type;
        using difference_type = std::ptrdiff_t;
        using pointer = std::conditional_t<Const, const value_type*, value_type*>;
        using reference = std::conditional_t<Const, const value_type&, value_type&>;

        Iterator() = default;
        // iterator to const_iterator
        template <bool C = Const, typename = std::enable_if_t<C>>
        Iterator(const Iterator<false>& other) : block_(other.block_), index_(other.index_) {}

        reference operator*() const { return block_->slots()[index_]; }
        pointer operator->() const { return &block_->slots()[index_]; }
        Iterator& operator++() {
            ++index_;
            while (block_ && index_ >= block_->used) {  // spare blocks after the last are empty
                block_ = block_->next;
                index_ = 0;
            }
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) {
            return a.block_ == b.block_ && a.index_ == b.index_;
        }

    private:
        friend class VariantMap;
        friend class Iterator<!Const>;
        Iterator(Block* block, uint32_t index) : block_(block), index_(index) {}
        Block* block_ = nullptr;
        uint32_t index_ = 0;
    };
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;

    VariantMap() noexcept = default;
    VariantMap(std::initializer_list<value_type> members);
    template <typename InputIt>
    VariantMap(InputIt first, InputIt last) {
        insert(first, last);
    }
    VariantMap(const VariantMap& other);
    VariantMap(VariantMap&& other) noexcept { take(other); }
    VariantMap& operator=(const VariantMap& other);
    VariantMap& operator=(VariantMap&& other) noexcept;
    VariantMap& operator=(std::initializer_list<value_type> members);
    ~VariantMap() { release(); }

    iterator begin() noexcept { return size_ ? iterator(head_, 0) : iterator(); }
    const_iterator begin() const noexcept { return size_ ? const_iterator(head_, 0) : const_iterator(); }
    const_iterator cbegin() const noexcept { return begin(); }
    iterator end() noexcept { return iterator(); }
    const_iterator end() const noexcept { return const_iterator(); }
    const_iterator cend() const noexcept { return const_iterator(); }

    bool empty() const noexcept { return size_ == 0; }
    size_t size() const noexcept { return size_; }
    size_t max_size() const noexcept { return kMaxMembers; }
    void clear() noexcept { release(); }
    // Room for `count` members in all, so reading an object of known size allocates once.
    void reserve(size_t count);
    void swap(VariantMap& other) noexcept;

    iterator find(std::string_view name) { return iteratorAt(locate(name)); }
    const_iterator find(std::string_view name) const {
        const Position p = locate(name);
        return const_iterator(p.block, p.index);
    }
    size_t count(std::string_view name) const { return locate(name).block ? 1 : 0; }
    bool contains(std::string_view name) const { return locate(name).block != nullptr; }
    // Throws std::out_of_range when `name` is absent.
    Variant& at(std::string_view name);
    const Variant& at(std::string_view name) const;
    Variant& operator[](const std::string& name) { return try_emplace(name).first->second; }
    Variant& operator[](std::string_view name) { return try_emplace(name).first->second; }
    Variant& operator[](const char* name) { return try_emplace(std::string_view(name)).first->second; }
    Variant& operator[](const VariantName& name) { return try_emplace(name).first->second; }

    template <typename Name, typename... Args>
    std::pair<iterator, bool> try_emplace(Name&& name, Args&&... args) {
        const std::string_view key(name);
        uint32_t hash = 0;
        const Position found = locate(key, &hash);
        if (found.block) return {iteratorAt(found), false};
        value_type* slot = nextSlot();
        new (slot) value_type(std::piecewise_construct, std::forward_as_tuple(std::forward<Name>(name)),
                              std::forward_as_tuple(std::forward<Args>(args)...));
        return {commitSlot(hash), true};
    }
    template <typename Name, typename Value>
    std::pair<iterator, bool> insert_or_assign(Name&& name, Value&& value) {
        auto result = try_emplace(std::forward<Name>(name), std::forward<Value>(value));
        if (!result.second) result.first->second = std::forward<Value>(value);
        return result;
    }
    std::pair<iterator, bool> insert(const value_type& member) {
        return try_emplace(member.first, member.second);
    }
    std::pair<iterator, bool> insert(value_type&& member) {
        return try_emplace(member.first, std::move(member.second));
    }
    template <typename P, typename = std::enable_if_t<std::is_constructible_v<value_type, P&&>>>
    std::pair<iterator, bool> insert(P&& member) {
        return emplace(std::forward<P>(member));
    }
    iterator insert(const_iterator, const value_type& member) { return insert(member).first; }
    iterator insert(const_iterator, value_type&& member) { return insert(std::move(member)).first; }
    template <typename InputIt>
    void insert(InputIt first, InputIt last) {
        for (; first != last; ++first) insert(*first);
    }
    void insert(std::initializer_list<value_type> members) { insert(members.begin(), members.end()); }
    // (name, value) goes straight in; any other form of arguments builds a member first.
    template <typename Name, typename Value,
              typename = std::enable_if_t<std::is_convertible_v<const Name&, std::string_view>>>
    std::pair<iterator, bool> emplace(Name&& name, Value&& value) {
        return try_emplace(std::forward<Name>(name), std::forward<Value>(value));
    }
    template <typename... Args>
    std::pair<iterator, bool> emplace(Args&&... args) {
        value_type member(std::forward<Args>(args)...);
        return try_emplace(member.first, std::move(member.second));
    }

    iterator erase(const_iterator position);
    iterator erase(iterator position) { return erase(const_iterator(position)); }
    iterator erase(const_iterator first, const_iterator last);
    size_t erase(std::string_view name);

    // Moves in the members of `source` whose names this map lacks; the others stay in `source`.
    void merge(VariantMap& source);
    void merge(VariantMap&& source) { merge(source); }

    // The same names with equal values, in any order.
    friend bool operator==(const VariantMap& a, const VariantMap& b);

    // Moves whatever of this map (its member block and its values) lives in a reader's chunks to the heap;
    // see Variant::detach().
    void detach();

    // For readers of text formats, on a map without members: takes in names[i] with values[i] (moved
    // from) for i below `count`, the first of duplicate names winning. Their block comes from `arena`
    // where it fits; members added later go to blocks of their own, as always.
    void adoptRead(const std::string_view* names, Variant* values, uint32_t count, VariantArena& arena);

private:
    // A run of members. Blocks before the last one in use (tail_) are full; tail_ holds at least one
    // member unless it is the first; blocks after tail_ are empty spares.
    struct Block {
        Block* next;
        uint32_t capacity : 31;
        uint32_t inArena : 1;  // a VariantArena chunk's, not the heap's
        uint32_t used;
        value_type* slots() { return reinterpret_cast<value_type*>(this + 1); }
    };
    static_assert(sizeof(Block) % alignof(value_type) == 0);
    struct IndexEntry {
        Block* block;  // nullptr: an empty entry
        uint32_t hash;
        uint32_t index;
    };
    struct Position {
        Block* block = nullptr;
        uint32_t index = 0;
    };

    static Block* newBlock(uint32_t capacity);
    static void freeBlock(Block* block) noexcept;
    static uint32_t hashOf(std::string_view name);
    iterator iteratorAt(Position p) { return iterator(p.block, p.index); }
    // Where `name` is; with an index, its hash goes to *hash as well.
    Position locate(std::string_view name, uint32_t* hash = nullptr) const;
    // Storage for one more member at the end (constructed by the caller, then committed).
    value_type* nextSlot();
    // `hash` is the new member's, as locate gave it (unused without an index).
    iterator commitSlot(uint32_t hash);
    // Whether an index of `capacity` entries has room for `members` (it always keeps empty entries).
    static bool indexHolds(uint64_t capacity, uint64_t members);
    // An index for at least `members` members, at most two thirds full.
    void buildIndex(uint32_t members);
    void indexAdd(Block* block, uint32_t index, uint32_t hash);
    uint32_t indexFind(const Block* block, uint32_t index, uint32_t hash) const;
    void indexRemove(uint32_t entry);
    void release() noexcept;
    void take(VariantMap& other) noexcept;

    Block* head_ = nullptr;
    Block* tail_ = nullptr;
    IndexEntry* index_ = nullptr;  // capacity indexMask_ + 1, a power of two, at most two thirds full
    uint32_t size_ = 0;
    uint32_t indexMask_ = 0;
};

inline bool operator!=(const VariantMap& a, const VariantMap& b) {
    return !(a == b);
}

inline void swap(VariantMap& a, VariantMap& b) noexcept {
    a.swap(b);
}

}  // namespace engine
