#pragma once
// A map member's name: sixteen bytes, a name of up to 15 bytes in place, a longer one behind a pointer to
// the heap or (for a map a reader made) to the reader's chunk (VariantArena.h). It reads as a text: it
// converts to std::string_view and std::string, compares with texts of every form and offers the text
// calls game code makes on a name; a copy is always the heap's.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

class VariantArena;

class VariantName {
public:
    using size_type = size_t;
    using const_iterator = const char*;
    using iterator = const char*;
    static constexpr size_t npos = std::string_view::npos;

    VariantName() noexcept { setShortSize(0); }
    VariantName(std::string_view text) { assign(text); }
    VariantName(const std::string& text) { assign(text); }
    VariantName(const char* text) { assign(text ? std::string_view(text) : std::string_view()); }
    // For readers: a long name's bytes come from `arena` where it holds them.
    VariantName(std::string_view text, VariantArena& arena);
    VariantName(const VariantName& other) { assign(other.view()); }
    VariantName(VariantName&& other) noexcept {
        std::memcpy(bytes_, other.bytes_, sizeof bytes_);
        other.setShortSize(0);
    }
    VariantName& operator=(const VariantName& other) {
        if (this != &other) {
            VariantName copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    VariantName& operator=(VariantName&& other) noexcept {
        if (this != &other) {
            release();
            std::memcpy(bytes_, other.bytes_, sizeof bytes_);
            other.setShortSize(0);
        }
        return *this;
    }
    ~VariantName() { release(); }

    size_t size() const noexcept { return isLong() ? longSize() : kInPlace - bytes_[kInPlace]; }
    size_t length() const noexcept { return size(); }
    bool empty() const noexcept { return size() == 0; }
    const char* data() const noexcept {
        return isLong() ? longChars() : reinterpret_cast<const char*>(bytes_);
    }
    const char* c_str() const noexcept { return data(); }
    const char* begin() const noexcept { return data(); }
    const char* end() const noexcept { return data() + size(); }
    char front() const noexcept { return *data(); }
    char back() const noexcept { return data()[size() - 1]; }
    char operator[](size_t i) const noexcept { return data()[i]; }

    std::string_view view() const noexcept { return std::string_view(data(), size()); }
    operator std::string_view() const noexcept { return view(); }
    operator std::string() const { return std::string(view()); }
    std::string str() const { return std::string(view()); }

    size_t find(std::string_view text, size_t from = 0) const noexcept { return view().find(text, from); }
    size_t find(char c, size_t from = 0) const noexcept { return view().find(c, from); }
    size_t rfind(std::string_view text, size_t from = npos) const noexcept {
        return view().rfind(text, from);
    }
    size_t rfind(char c, size_t from = npos) const noexcept { return view().rfind(c, from); }
    std::string substr(size_t from = 0, size_t count = npos) const {
        return std::string(view().substr(from, count));
    }
    int compare(std::string_view text) const noexcept { return view().compare(text); }
    bool starts_with(std::string_view text) const noexcept { return view().substr(0, text.size()) == text; }
    bool ends_with(std::string_view text) const noexcept {
        return size() >= text.size() && view().substr(size() - text.size()) == text;
    }

    // Whether the long name's bytes are a chunk's (for tests).
    bool inChunk() const noexcept { return bytes_[kInPlace] == kChunkText; }

private:
    // In place: the bytes, a NUL, and in the last byte kInPlace less the size (0 for 15 bytes, so the
    // last byte is the NUL). Long: the text's address and size, the last byte saying whose it is.
    static constexpr size_t kInPlace = 15;
    static constexpr unsigned char kHeapText = 0xff;
    static constexpr unsigned char kChunkText = 0xfe;

    bool isLong() const noexcept { return bytes_[kInPlace] > kInPlace; }
    size_t longSize() const noexcept {
        uint32_t n;
        std::memcpy(&n, bytes_ + 8, sizeof n);
        return n;
    }
    const char* longChars() const noexcept {
        const char* p;
        std::memcpy(&p, bytes_, sizeof p);
        return p;
    }
    void setShortSize(size_t n) noexcept {
        bytes_[n] = 0;
        bytes_[kInPlace] = static_cast<unsigned char>(kInPlace - n);
    }
    void setLong(char* chars, size_t n, unsigned char whose) noexcept {
        std::memcpy(bytes_, &chars, sizeof chars);
        const auto size = static_cast<uint32_t>(n);
        std::memcpy(bytes_ + 8, &size, sizeof size);
        bytes_[kInPlace] = whose;
    }
    void assign(std::string_view text);
    void release() noexcept {
        if (isLong()) releaseLong();
    }
    void releaseLong() noexcept;

    unsigned char bytes_[16];
};

// Comparison and concatenation take the name as a deduced parameter, so a text is never turned into a
// name to compare (and texts compared with texts never find these). Reversed and != forms are rewritten.
template <typename N, typename T,
          std::enable_if_t<
              std::is_same_v<N, VariantName> && std::is_convertible_v<const T&, std::string_view>, int> = 0>
bool operator==(const N& a, const T& b) noexcept {
    const std::string_view other(b);
    return a.size() == other.size() && std::memcmp(a.data(), other.data(), other.size()) == 0;
}
template <typename N, std::enable_if_t<std::is_same_v<N, VariantName>, int> = 0>
bool operator<(const N& a, const N& b) noexcept {
    return a.view() < b.view();
}

template <typename N, typename T,
          std::enable_if_t<
              std::is_same_v<N, VariantName> && std::is_convertible_v<const T&, std::string_view>, int> = 0>
std::string operator+(const N& a, const T& b) {
    std::string out(a.view());
    out += std::string_view(b);
    return out;
}
template <typename T, typename N,
          std::enable_if_t<std::is_same_v<N, VariantName> && !std::is_same_v<T, VariantName> &&
                               std::is_convertible_v<const T&, std::string_view>,
                           int> = 0>
std::string operator+(const T& a, const N& b) {
    std::string out(std::string_view{a});
    out += b.view();
    return out;
}
template <typename N, std::enable_if_t<std::is_same_v<N, VariantName>, int> = 0>
std::string operator+(const N& a, char b) {
    std::string out(a.view());
    out += b;
    return out;
}
template <typename N, std::enable_if_t<std::is_same_v<N, VariantName>, int> = 0>
std::string operator+(char a, const N& b) {
    std::string out(1, a);
    out += b.view();
    return out;
}

std::ostream& operator<<(std::ostream& out, const VariantName& name);

}  // namespace engine

template <>
struct std::hash<engine::VariantName> {
    size_t operator()(const engine::VariantName& name) const noexcept {
        return std::hash<std::string_view>{}(name.view());
    }
};
