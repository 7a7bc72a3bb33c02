/*
 * Implements a 16-byte tagged value that holds a scalar, a text, a list or a map. type_ names the
 * kind, while textSize_ is either the length of a text held in place or a mark telling where the
 * outside storage came from: heap or arena. The read functions build values in an arena as far as
 * it has room, detach() moves such values to the heap, and copies go to the heap from the start.
 * Whatever frees storage must consult textSize_ first and hand back the same byte count that was
 * taken. The as-methods convert between kinds without failing on a mismatch.
 */
#include "engine/base/Variant.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>

#include "engine/base/NodeHeap.h"
#include "engine/base/VariantArena.h"

namespace engine {

// The shared answer for failed lookups in valueOf() and valueAt(), which return references and so
// need an object that outlives the call.
const Variant Variant::Null;

// Lists reallocate by moving their elements only when the move cannot throw.
static_assert(std::is_nothrow_move_constructible_v<Variant> && std::is_nothrow_move_assignable_v<Variant>);
// The payload, the kind and the textSize_ mark must fit in 16 bytes together; a field that
// enlarges the variant stops the build here.
static_assert(sizeof(Variant) == 16);

// A text longer than the variant holds in place: its length, then its bytes and a terminating NUL.
struct Variant::HeapText {
    // Also needed to free the block, whose size is computed again from it.
    size_t size;
    char* chars() { return reinterpret_cast<char*>(this + 1); }
};

namespace {

// The const accessors return references to these when the variant holds another kind.
const VariantList kEmptyList;
const VariantMap kEmptyMap;
const VariantIntMap kEmptyIntMap;

// A list or map behind a variant, on the heap (NodeHeap.h).
template <typename T, typename... Args>
T* heapNew(Args&&... args) {
    void* memory = nodeheap::take(sizeof(T));
    try {
        return new (memory) T(std::forward<Args>(args)...);
    } catch (...) {
        // The constructor may throw after the memory was taken; without this the block would leak.
        nodeheap::give(memory, sizeof(T));
        throw;
    }
}

template <typename T>
void heapDelete(T* made) noexcept {
    // Null is a legal argument because an empty list is stored as a null pointer.
    if (!made) return;
    made->~T();
    nodeheap::give(made, sizeof(T));
}

// Casting an out-of-range double to int is undefined behaviour, so the limits are tested first. In
// range, the fraction is cut towards zero: -2.7 gives -2.
int saturatingInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

int64_t saturatingInt64(double v) {
    if (std::isnan(v)) return 0;
    // The constant is 2^63. The largest int64_t has no exact double, so the test is against the
    // first value that no longer fits, with >= to catch it too.
    if (v >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
    if (v <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
}

// Optional whitespace, sign and leading digits, as atoi reads them, saturating instead of overflowing.
int64_t parseLeadingInteger(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Up to this bound, value * 10 + 9 still fits in 64 bits, so the step below cannot
        // overflow. The bound is 922337203685477579, which leads to at most 9223372036854775799.
        if (value > (std::numeric_limits<int64_t>::max() - 9) / 10) {
            return negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
        }
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

// strtod over a text that need not end in a NUL.
double textToDouble(std::string_view text) {
    char buffer[64];
    // strtod needs a terminating NUL, which a view does not promise. Texts of up to 63 bytes are
    // copied to the stack, leaving one byte for the NUL; longer ones pay for a string.
    if (text.size() < sizeof buffer) {
        std::memcpy(buffer, text.data(), text.size());
        buffer[text.size()] = '\0';
        return std::strtod(buffer, nullptr);
    }
    return std::strtod(std::string(text).c_str(), nullptr);
}

template <typename T>
std::string shortestReal(T v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    // Whole numbers below 1e15 print without fraction or exponent, so 3.0 becomes "3" and -0.0
    // becomes "0". The limit also keeps the cast to long long in range.
    if (v == std::trunc(v) && std::fabs(v) < 1e15) {
        return std::to_string(static_cast<long long>(v));
    }
    char buffer[64];
    // Yields the shortest digits that read back as the same T. This is why the function is a
    // template: 0.1f prints as "0.1", whereas widened to double it would show the digits of its
    // rounding error.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, result.ptr);
}

// Escapes quotes and backslashes alone; newlines and other control characters pass through
// unchanged.
void appendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
}

}  // namespace

Variant::Variant(unsigned char v) : type_(Type::BYTE) {
    store(v);
}
Variant::Variant(int v) : type_(Type::INTEGER) {
    store(v);
}
Variant::Variant(float v) : type_(Type::FLOAT) {
    store(v);
}
Variant::Variant(double v) : type_(Type::DOUBLE) {
    store(v);
}
Variant::Variant(bool v) : type_(Type::BOOLEAN) {
    store(v);
}
// A null pointer is read as an empty text.
Variant::Variant(const char* v) : Variant(std::string_view(v ? v : "")) {}
Variant::Variant(std::string v) : Variant(std::string_view(v)) {}
Variant::Variant(std::string_view v) {
    setText(v);
    type_ = Type::STRING;
}
Variant::Variant(VariantList v) {
    // A list with no capacity is stored as a null pointer and costs no allocation. Code that reads
    // a VECTOR must therefore allow for null.
    store(v.capacity() ? heapNew<VariantList>(std::move(v)) : static_cast<VariantList*>(nullptr));
    type_ = Type::VECTOR;
}
Variant::Variant(VariantMap v) {
    store(heapNew<VariantMap>(std::move(v)));
    type_ = Type::MAP;
}
Variant::Variant(VariantIntMap v) {
    // Int-key maps use plain new, unlike the other containers, and destroy() matches it with plain
    // delete.
    store(new VariantIntMap(std::move(v)));
    type_ = Type::INT_KEY_MAP;
}

// Overwrites the payload without freeing what was there and leaves type_ alone; both are the
// caller's business. Memory is taken before any field changes, so a failed allocation leaves the
// variant as it was.
void Variant::setText(std::string_view v) {
    if (v.size() <= kInlineText) {
        if (!v.empty()) std::memcpy(bytes_, v.data(), v.size());
        textSize_ = static_cast<uint8_t>(v.size());
        return;
    }
    // One block holds header, text and NUL. With an 8-byte size_t, a text of 100 bytes takes 8 +
    // 100 + 1 = 109, and each release must name the same sum.
    auto* heap = static_cast<HeapText*>(nodeheap::take(sizeof(HeapText) + v.size() + 1));
    heap->size = v.size();
    std::memcpy(heap->chars(), v.data(), v.size());
    heap->chars()[v.size()] = '\0';
    store(heap);
    textSize_ = kHeapText;
}

// state is a tagged word. With the low bit set it is the address of an arena still to be asked;
// afterwards it holds the address of the buffer the arena gave, or 0 if the buffer came from the
// heap.
void* detail::allocateListBuffer(uintptr_t& state, size_t bytes) {
    if (state & 1) {
        auto* arena = reinterpret_cast<VariantArena*>(state & ~uintptr_t{1});
        state = 0;  // one buffer only: whatever the list takes after it is the heap's
        if (arena->holds(bytes)) {
            void* buffer = arena->allocate(bytes);
            state = reinterpret_cast<uintptr_t>(buffer);
            return buffer;
        }
    }
    return nodeheap::take(bytes);
}

void detail::releaseListBuffer(void* buffer, size_t bytes) noexcept {
    VariantArena::release(buffer, bytes);
}

template <typename Container, typename... Args>
Container* Variant::newContainer(VariantArena& arena, Args&&... args) {
    // Falls back to the heap when the arena cannot hold the object. textSize_ records which of the
    // two happened, and deleteContainer() relies on it. The caller still has to store the pointer
    // and set type_.
    if (!arena.holds(sizeof(Container))) {
        Container* made = heapNew<Container>(std::forward<Args>(args)...);
        textSize_ = 0;
        return made;
    }
    Container* made = new (arena.allocate(sizeof(Container))) Container(std::forward<Args>(args)...);
    textSize_ = kInArena;  // only once allocated: a failure leaves the variant as it was
    return made;
}

template <typename Container>
void Variant::deleteContainer(Container* container) noexcept {
    // Reads this variant's own mark, so call it before textSize_ is changed for a replacement.
    // Null is accepted on the heap path, where an empty list ends up.
    if (textSize_ != kInArena) {
        heapDelete(container);
        return;
    }
    container->~Container();
    VariantArena::release(container, sizeof(Container));
}

// Builds a STRING, using the arena just for texts too long to be held in place. A text that the
// arena has no room for goes through setText() to the heap.
Variant Variant::readText(std::string_view v, VariantArena& arena) {
    Variant out;
    const size_t bytes = sizeof(HeapText) + v.size() + 1;
    if (v.size() <= kInlineText || !arena.holds(bytes)) {
        out.setText(v);
    } else {
        auto* heap = new (arena.allocate(bytes)) HeapText{v.size()};
        std::memcpy(heap->chars(), v.data(), v.size());
        heap->chars()[v.size()] = '\0';
        out.store(heap);
        out.textSize_ = kInArena;
    }
    out.type_ = Type::STRING;
    return out;
}

// Moves count elements out of the range starting at first, so the caller's array is left with
// moved-from variants. An empty range gives the null-pointer form of a list and takes nothing from
// the arena.
Variant Variant::readList(Variant* first, size_t count, VariantArena& arena) {
    Variant out;
    if (count == 0) {
        out.store(static_cast<VariantList*>(nullptr));
        out.type_ = Type::VECTOR;
        return out;
    }
    // The kind only once the list stands: a failed allocation leaves none, with nothing to free.
    VariantList* list = out.newContainer<VariantList>(arena, VariantListAllocator<Variant>::reading(arena));
    out.store(list);
    out.type_ = Type::VECTOR;  // owned from here on, should the elements' buffer fail
    list->reserve(count);      // the buffer from a chunk where it fits
    // The reserve above makes this a plain fill. Growing here instead would ask for a second
    // buffer, and the allocator takes that from the heap.
    list->insert(list->end(), std::make_move_iterator(first), std::make_move_iterator(first + count));
    return out;
}

Variant Variant::readMap(const std::string_view* names, Variant* values, uint32_t count,
                         VariantArena& arena) {
    Variant out;
    VariantMap* map = out.newContainer<VariantMap>(arena);
    out.store(map);
    // Set before the members are adopted, so that out already owns the map if adoptRead() throws.
    out.type_ = Type::MAP;
    map->adoptRead(names, values, count, arena);
    return out;
}

// Replaces arena storage by heap storage, going down through nested containers. Values already on
// the heap keep their own block, but their elements are still visited, since those may hold arena
// storage themselves.
void Variant::detach() {
    switch (type_) {
        case Type::STRING:
            if (textSize_ == kInArena) {
                // The old pointer must be saved, because setText() overwrites the payload that
                // holds it. The arena block is released last, as the copy reads from it. An arena
                // text is longer than the in-place limit, so it lands on the heap.
                HeapText* held = load<HeapText*>();
                setText(std::string_view(held->chars(), held->size));  // the heap's copy, or a throw
                VariantArena::release(held, sizeof(HeapText) + held->size + 1);
            }
            break;
        case Type::VECTOR: {
            VariantList* list = listPointer();
            if (!list) break;
            if (textSize_ == kInArena) {
                // If this allocation throws, the variant still owns its arena list. The old object
                // is deleted while textSize_ still says arena; resetting the mark first would send
                // arena memory to the heap's release.
                auto* moved = heapNew<VariantList>(std::move(*list));  // the buffer goes with its allocator
                deleteContainer(list);
                store(moved);
                textSize_ = 0;
                list = moved;
            }
            engine::detach(*list);
            break;
        }
        case Type::MAP: {
            auto* map = load<VariantMap*>();
            if (textSize_ == kInArena) {
                auto* moved = heapNew<VariantMap>(std::move(*map));
                deleteContainer(map);
                store(moved);
                textSize_ = 0;
                map = moved;
            }
            map->detach();
            break;
        }
        case Type::INT_KEY_MAP:
            // The map object itself comes from plain new and needs no move, but its values may
            // have been read into an arena.
            for (auto& member : *load<VariantIntMap*>()) member.second.detach();
            break;
        default:
            break;
    }
}

void detach(VariantList& list) {
    // Moving the list object alone keeps its element buffer, so a buffer from the arena needs this
    // second step. The new list reserves first, and a failure there leaves the old list untouched.
    if (list.get_allocator().holdsChunkBuffer()) {
        VariantList moved;
        moved.reserve(list.size());
        moved.insert(moved.end(), std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
        list.swap(moved);  // the chunk's buffer goes with moved
    }
    // Runs after the swap, so it visits the elements in their final buffer.
    for (Variant& element : list) element.detach();
}

// Valid for the STRING kind alone. A short text lies inside the variant itself, so the view dies
// when the variant is moved, changed or destroyed. setText() writes no NUL after such a text, so
// callers must go by the size.
std::string_view Variant::text() const {
    if (textSize_ <= kInlineText) return std::string_view(reinterpret_cast<const char*>(bytes_), textSize_);
    HeapText* heap = load<HeapText*>();
    return std::string_view(heap->chars(), heap->size);
}

Variant::Variant(const Variant& other) {
    copyFrom(other);
}

Variant& Variant::operator=(const Variant& other) {
    if (this != &other) {
        // Copying before the old value is dropped also means that a throwing copy leaves this
        // variant unchanged.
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
        // A text or scalar cannot contain other, so its storage may go first without the detour
        // through a temporary.
        if (ownsStorage()) destroy();
        moveFrom(other);
    }
    return *this;
}

// Frees the storage but leaves type_ and the payload as they were. The caller must overwrite them
// at once, or a second call would free the same block again.
void Variant::destroy() noexcept {
    switch (type_) {
        case Type::STRING:
            if (textSize_ == kHeapText) {
                HeapText* heap = load<HeapText*>();
                nodeheap::give(heap, sizeof(HeapText) + heap->size + 1);
            } else if (textSize_ == kInArena) {
                HeapText* heap = load<HeapText*>();
                VariantArena::release(heap, sizeof(HeapText) + heap->size + 1);
            }
            break;
        case Type::VECTOR:
            deleteContainer(listPointer());
            break;
        case Type::MAP:
            deleteContainer(load<VariantMap*>());
            break;
        case Type::INT_KEY_MAP:
            delete load<VariantIntMap*>();
            break;
        default:
            break;
    }
}

// Expects a variant that owns nothing, since the old payload is overwritten and not freed.
void Variant::copyFrom(const Variant& other) {
    switch (other.type_) {
        case Type::STRING:
            // Going through text() drops the source's storage mark: setText() chooses anew between
            // in place and heap.
            setText(other.text());
            break;
        case Type::VECTOR: {
            // A copy is the heap's, wherever the original lives.
            const VariantList* list = other.listPointer();
            store(list && !list->empty() ? heapNew<VariantList>(*list) : static_cast<VariantList*>(nullptr));
            textSize_ = 0;
            break;
        }
        case Type::MAP:
            store(heapNew<VariantMap>(*other.load<VariantMap*>()));
            textSize_ = 0;
            break;
        case Type::INT_KEY_MAP:
            store(new VariantIntMap(*other.load<VariantIntMap*>()));
            textSize_ = 0;
            break;
        default:
            // Scalars own no storage, so a byte copy is a full copy.
            textSize_ = other.textSize_;
            std::memcpy(bytes_, other.bytes_, sizeof bytes_);
            break;
    }
    type_ = other.type_;  // only once the copy stands, so a throwing copy leaves none
}

bool Variant::isNumber() const {
    return type_ == Type::BYTE || type_ == Type::INTEGER || type_ == Type::FLOAT || type_ == Type::DOUBLE;
}

unsigned char Variant::asByte() const {
    // Keeps the low eight bits: 300 gives 44 and -1 gives 255.
    return static_cast<unsigned char>(asInt());
}

int Variant::asInt() const {
    switch (type_) {
        case Type::BYTE:
            return load<unsigned char>();
        case Type::INTEGER:
            return load<int>();
        case Type::FLOAT:
            return saturatingInt(load<float>());
        case Type::DOUBLE:
            return saturatingInt(load<double>());
        case Type::BOOLEAN:
            return load<bool>() ? 1 : 0;
        case Type::STRING: {
            // Reads as far as the digits go: " 42abc" gives 42 and "abc" gives 0. Parsing in 64
            // bits lets the two tests below clamp to the int range.
            int64_t v = parseLeadingInteger(text());
            if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
            if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
            return static_cast<int>(v);
        }
        default:
            return 0;
    }
}

// Goes through 64 bits so that the text "3000000000" survives, which asInt() would clamp. Negative
// values wrap, so -1 gives 4294967295, while values that are too large saturate.
unsigned int Variant::asUnsignedInt() const {
    int64_t v = asInt64();
    if (v < 0) return static_cast<unsigned int>(static_cast<int>(v));
    if (v > std::numeric_limits<unsigned int>::max()) return std::numeric_limits<unsigned int>::max();
    return static_cast<unsigned int>(v);
}

int64_t Variant::asInt64() const {
    switch (type_) {
        case Type::FLOAT:
            return saturatingInt64(load<float>());
        case Type::DOUBLE:
            return saturatingInt64(load<double>());
        case Type::STRING:
            return parseLeadingInteger(text());
        default:
            // The remaining scalars fit in an int, and asInt() gives 0 for containers and NONE.
            return asInt();
    }
}

float Variant::asFloat() const {
    return static_cast<float>(asDouble());
}

double Variant::asDouble() const {
    switch (type_) {
        case Type::BYTE:
            return load<unsigned char>();
        case Type::INTEGER:
            return load<int>();
        case Type::FLOAT:
            return load<float>();
        case Type::DOUBLE:
            return load<double>();
        case Type::BOOLEAN:
            return load<bool>() ? 1.0 : 0.0;
        case Type::STRING:
            // Understands fractions and exponents, unlike the integer readers: "1e3" is 1000 here
            // but 1 in asInt(). Text that starts with no number gives 0.
            return textToDouble(text());
        default:
            return 0.0;
    }
}

bool Variant::asBool() const {
    switch (type_) {
        case Type::BYTE:
            return load<unsigned char>() != 0;
        case Type::INTEGER:
            return load<int>() != 0;
        case Type::FLOAT:
            return load<float>() != 0.0f;
        case Type::DOUBLE:
            return load<double>() != 0.0;
        case Type::BOOLEAN:
            return load<bool>();
        case Type::STRING:
            // Text is not parsed as a number: whatever differs from these two exact spellings is
            // true, including "FALSE" and "0.0".
            return !(text() == "0" || text() == "false");
        default:
            return false;
    }
}

std::string Variant::asString() const {
    switch (type_) {
        case Type::BYTE:
            return std::to_string(load<unsigned char>());
        case Type::INTEGER:
            return std::to_string(load<int>());
        case Type::FLOAT:
            return shortestReal(load<float>());
        case Type::DOUBLE:
            return shortestReal(load<double>());
        case Type::BOOLEAN:
            return load<bool>() ? "true" : "false";
        case Type::STRING:
            return std::string(text());
        default:
            // Containers and NONE have no plain text form; describe() is the method that writes
            // them out.
            return "";
    }
}

// Never changes the variant: a different kind, or a list stored as null, reads as the shared empty
// list.
const VariantList& Variant::asVariantList() const {
    const VariantList* list = type_ == Type::VECTOR ? listPointer() : nullptr;
    return list ? *list : kEmptyList;
}
// Asking for a mutable list turns a variant of another kind into an empty list and discards its
// old value. The caller needs a real object to fill, so a null list is allocated here and marked
// as the heap's.
VariantList& Variant::asVariantList() {
    if (type_ != Type::VECTOR) *this = Variant(VariantList{});
    VariantList* list = listPointer();
    if (!list) {
        list = heapNew<VariantList>();
        store(list);
        textSize_ = 0;
    }
    return *list;
}
const VariantMap& Variant::asVariantMap() const {
    return type_ == Type::MAP ? *load<VariantMap*>() : kEmptyMap;
}
VariantMap& Variant::asVariantMap() {
    // As with the mutable list, a mismatch replaces the old value. Use the const overload or check
    // the type when merely looking.
    if (type_ != Type::MAP) *this = Variant(VariantMap{});
    return *load<VariantMap*>();
}
const VariantIntMap& Variant::asIntKeyMap() const {
    return type_ == Type::INT_KEY_MAP ? *load<VariantIntMap*>() : kEmptyIntMap;
}
VariantIntMap& Variant::asIntKeyMap() {
    if (type_ != Type::INT_KEY_MAP) *this = Variant(VariantIntMap{});
    return *load<VariantIntMap*>();
}

bool Variant::operator==(const Variant& other) const {
    // Kinds are not converted for comparison, so the integer 1 and the double 1.0 differ.
    if (type_ != other.type_) return false;
    switch (type_) {
        case Type::NONE:
            return true;
        case Type::BYTE:
            return load<unsigned char>() == other.load<unsigned char>();
        case Type::INTEGER:
            return load<int>() == other.load<int>();
        case Type::FLOAT:
            return load<float>() == other.load<float>();
        case Type::DOUBLE:
            return load<double>() == other.load<double>();
        case Type::BOOLEAN:
            return load<bool>() == other.load<bool>();
        case Type::STRING:
            return text() == other.text();
        case Type::VECTOR:
            // The accessor turns a null list into the empty one, so an unallocated list equals an
            // allocated list without elements.
            return asVariantList() == other.asVariantList();
        case Type::MAP:
            return *load<VariantMap*>() == *other.load<VariantMap*>();
        case Type::INT_KEY_MAP:
            return *load<VariantIntMap*>() == *other.load<VariantIntMap*>();
    }
    return false;
}

// Writes nested values recursively in a JSON-like form. A list of 1 and "a" gives [1,"a"], and an
// int-key map from 3 to true gives {3:true}, with its key unquoted.
std::string Variant::describe() const {
    std::string out;
    switch (type_) {
        case Type::NONE:
            return "null";
        case Type::STRING:
            appendQuoted(out, text());
            return out;
        case Type::VECTOR: {
            out += '[';
            bool first = true;
            for (const auto& v : asVariantList()) {
                if (!first) out += ',';
                first = false;
                out += v.describe();
            }
            return out + ']';
        }
        case Type::MAP: {
            out += '{';
            bool first = true;
            for (const auto& [k, v] : *load<VariantMap*>()) {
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
            for (const auto& [k, v] : *load<VariantIntMap*>()) {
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

// Returns a reference into the map, or to Variant::Null on a miss, so a missing key and a stored
// null compare equal.
const Variant& valueOf(const VariantMap& map, std::string_view key) {
    auto it = map.find(key);
    return it == map.end() ? Variant::Null : it->second;
}

const Variant& valueAt(const VariantList& list, long long index) {
    // The sign is tested before the cast, because a negative index would turn into a huge unsigned
    // one.
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return Variant::Null;
    return list[static_cast<size_t>(index)];
}

// There is no default label, so a compiler can warn about a new kind without a name. The final "?"
// answers a value outside the enum.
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
