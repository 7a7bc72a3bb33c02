#pragma once
// The engine's tagged value. Server replies, master-data rows and local tables are held as variants.
//
// Conversions never fail: a value of another kind converts as documented on each as...() below, and a
// missing map member (see valueOf) reads as none, which converts to 0, false or "".
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/base/NodeHeap.h"

namespace engine {

class Variant;
class VariantMap;    // engine/base/VariantMap.h
class VariantArena;  // engine/base/VariantArena.h

namespace detail {
void* allocateListBuffer(uintptr_t& state, size_t bytes);
void releaseListBuffer(void* buffer, size_t bytes) noexcept;
}  // namespace detail

// The element buffer of a list a reader made comes from the reader's chunks (VariantArena.h), like the
// list itself; every other buffer is the heap's. The allocator carries which buffer of its list is the
// chunk's, so the buffer goes back by address and wherever the list's buffer goes (a move, a swap) the
// allocator goes too. A list copied is the heap's, and a list that grows past its chunk buffer moves to
// the heap and gives the chunk buffer back.
template <typename T>
class VariantListAllocator {
public:
    using value_type = T;
    using propagate_on_container_copy_assignment = std::false_type;
    // A list moved into another takes its elements into that list's own buffer unless both share one
    // allocator state: a list moved out of a read tree holds heap storage, not the tree's chunk.
    using propagate_on_container_move_assignment = std::false_type;
    using propagate_on_container_swap = std::true_type;
    using is_always_equal = std::false_type;
    template <typename U>
    struct rebind {
        using other = VariantListAllocator<U>;
    };

    VariantListAllocator() noexcept = default;
    template <typename U>
    VariantListAllocator(const VariantListAllocator<U>& other) noexcept : state_(other.state_) {}
    // An allocator whose next allocation (the buffer of a list being read) comes from `arena`.
    static VariantListAllocator reading(VariantArena& arena) noexcept {
        VariantListAllocator made;
        made.state_ = reinterpret_cast<uintptr_t>(&arena) | 1;
        return made;
    }

    T* allocate(size_t n) {
        if (state_ == 0) return static_cast<T*>(nodeheap::take(n * sizeof(T)));
        return static_cast<T*>(detail::allocateListBuffer(state_, n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept {
        if (state_ != 0 && reinterpret_cast<uintptr_t>(p) == state_) {
            state_ = 0;
            detail::releaseListBuffer(p, n * sizeof(T));
            return;
        }
        nodeheap::give(p, n * sizeof(T));
    }
    // A copy of a list is the heap's, wherever the original's buffer lives.
    VariantListAllocator select_on_container_copy_construction() const noexcept { return {}; }
    // Whether the list's buffer is a chunk's.
    bool holdsChunkBuffer() const noexcept { return state_ != 0 && (state_ & 1) == 0; }

    friend bool operator==(const VariantListAllocator& a, const VariantListAllocator& b) noexcept {
        return a.state_ == b.state_;
    }
    friend bool operator!=(const VariantListAllocator& a, const VariantListAllocator& b) noexcept {
        return a.state_ != b.state_;
    }

private:
    template <typename U>
    friend class VariantListAllocator;
    // 0: the heap's; the arena's address | 1: the next allocation is a read list's, from that arena;
    // else the address of the one buffer that is a chunk's.
    uintptr_t state_ = 0;
};

using VariantList = std::vector<Variant, VariantListAllocator<Variant>>;
using VariantIntMap = std::unordered_map<int, Variant>;

class alignas(8) Variant {
public:
    enum class Type : uint8_t {
        NONE,
        BYTE,
        INTEGER,
        FLOAT,
        DOUBLE,
        BOOLEAN,
        STRING,
        VECTOR,
        MAP,
        INT_KEY_MAP
    };

    static const Variant Null;

    Variant() = default;
    explicit Variant(unsigned char v);
    Variant(int v);
    Variant(float v);
    Variant(double v);
    Variant(bool v);
    Variant(const char* v);
    Variant(std::string v);
    Variant(std::string_view v);
    Variant(VariantList v);
    Variant(VariantMap v);
    Variant(VariantIntMap v);

    Variant(const Variant& other);
    Variant(Variant&& other) noexcept { moveFrom(other); }
    Variant& operator=(const Variant& other);
    Variant& operator=(Variant&& other) noexcept;
    ~Variant() {
        if (ownsStorage()) destroy();
    }

    Type getType() const { return type_; }
    bool isNull() const { return type_ == Type::NONE; }
    bool isNumber() const;

    unsigned char asByte() const;
    // Doubles and floats truncate toward zero (saturating at the int range); texts parse an optional sign
    // and leading digits ("12abc" is 12, "abc" is 0); booleans are 0 or 1.
    int asInt() const;
    unsigned int asUnsignedInt() const;
    int64_t asInt64() const;
    float asFloat() const;
    double asDouble() const;
    // A text is false only when it is "0" or "false" (the empty text is true); a number is false only
    // when 0; none and containers are false.
    bool asBool() const;
    // Integers in decimal; floats and doubles with an integral value print without a fraction ("12"),
    // others in the shortest form that reads back to the same value ("0.5", "1e+20"); booleans "true" or
    // "false"; none and containers "".
    std::string asString() const;

    // Container access. The const forms return an empty container for other kinds; the mutable forms
    // turn a variant of another kind into an empty container of the asked kind first.
    const VariantList& asVariantList() const;
    VariantList& asVariantList();
    const VariantMap& asVariantMap() const;
    VariantMap& asVariantMap();
    const VariantIntMap& asIntKeyMap() const;
    VariantIntMap& asIntKeyMap();

    bool operator==(const Variant& other) const;
    bool operator!=(const Variant& other) const { return !(*this == other); }

    // A short description for logs and test failures (JSON-like).
    std::string describe() const;

    // For readers of text formats: values whose storage (long texts, the list and map objects and a
    // map's members) comes from `arena` where it fits. They behave as any other variant; see
    // VariantArena.h for what their storage costs.
    static Variant readText(std::string_view v, VariantArena& arena);
    // A list of the `count` values from `first` on (moved from).
    static Variant readList(Variant* first, size_t count, VariantArena& arena);
    // An object of `count` members, names[i] with values[i] (moved from); the first of duplicate names
    // wins.
    static Variant readMap(const std::string_view* names, Variant* values, uint32_t count,
                           VariantArena& arena);

    // Moves whatever of this value (its members and elements included) lives in a reader's chunks to the
    // heap; the value is unchanged. A part of a large tree kept after the rest of it is gone then holds
    // what it needs, not the chunks the whole tree was read into. Throws std::bad_alloc, leaving the
    // value whole (partly moved).
    void detach();

private:
    // What a variant owns: a text too long to stay in place, a list with elements, a map.
    bool ownsStorage() const {
        return type_ > Type::STRING || (type_ == Type::STRING && textSize_ > kInlineText);
    }
    // Releases what the variant owns; the variant is left without a live member (type_ unchanged).
    void destroy() noexcept;
    // A container for a value read with `arena`: in one of its chunks when it holds one (textSize_ then
    // says so), else on the heap.
    template <typename Container, typename... Args>
    Container* newContainer(VariantArena& arena, Args&&... args);
    // Frees a list or map this variant points to, wherever newContainer (or the heap) put it.
    template <typename Container>
    void deleteContainer(Container* container) noexcept;
    // For a variant without a live member: takes other's content and leaves other as none. Every kind is
    // held in place or behind one pointer, so a move copies the sixteen bytes.
    void moveFrom(Variant& other) noexcept {
        type_ = other.type_;
        textSize_ = other.textSize_;
        std::memcpy(bytes_, other.bytes_, sizeof bytes_);
        other.type_ = Type::NONE;
    }
    void copyFrom(const Variant& other);

    struct HeapText;
    std::string_view text() const;
    // Sets the text (type_ is the caller's to set).
    void setText(std::string_view v);
    VariantList* listPointer() const { return load<VariantList*>(); }

    // Sixteen bytes, so list elements and map members stay small: the kind, then either a text of up to
    // kInlineText bytes in place or, eight-aligned at bytes_ + 6, the scalar or the one owning pointer
    // (a long text, a list, a map). Containers behind a pointer keep references into them valid while
    // the variant holding them moves (in a list that grows, say). An empty list owns nothing.
    // textSize_ tells where what the pointer leads to lives: for a text kHeapText or kInArena, for a
    // list or map 0 (the heap) or kInArena (a VariantArena chunk).
    static constexpr uint8_t kHeapText = 0xff;
    static constexpr uint8_t kInArena = 0xfe;
    static constexpr size_t kInlineText = 14;
    static constexpr size_t kPayload = 6;
    template <typename T>
    T load() const {
        T v;
        std::memcpy(&v, bytes_ + kPayload, sizeof v);
        return v;
    }
    template <typename T>
    void store(T v) {
        std::memcpy(bytes_ + kPayload, &v, sizeof v);
    }

    Type type_ = Type::NONE;
    uint8_t textSize_ = 0;  // a STRING's length in place, kHeapText or kInArena; for containers 0 or kInArena
    unsigned char bytes_[kInlineText] = {};
};

// Variant::detach() for a list held on its own: a buffer of a reader's chunk is moved to the heap and
// every element detached. Throws std::bad_alloc, leaving the list whole.
void detach(VariantList& list);

// The member `key` of `map`, or Variant::Null when it is absent (no insertion).
const Variant& valueOf(const VariantMap& map, std::string_view key);
// The element `index` of `list`, or Variant::Null when out of range.
const Variant& valueAt(const VariantList& list, long long index);

const char* toString(Variant::Type type);

}  // namespace engine

#include "engine/base/VariantMap.h"
