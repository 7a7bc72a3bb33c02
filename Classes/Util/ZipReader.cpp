/*
 * Reads a zip archive held in memory. open() finds the end record by searching backwards, then
 * walks the central directory it points to and fills the entry list; read() locates one entry's
 * data through its local header, unpacks it and checks its CRC. Lengths and offsets come from the
 * archive, so they are checked against the buffer before use. The reader keeps the caller's
 * pointer, so the buffer must outlive it.
 */
#include "Util/ZipReader.h"

#include <zlib.h>

#include <algorithm>

namespace {

constexpr uint32_t kEndOfDirectorySignature = 0x06054b50;
constexpr uint32_t kDirectoryEntrySignature = 0x02014b50;
constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
// These sizes cover only the fixed part of each record; names, extra fields and comments follow
// it.
constexpr size_t kEndOfDirectorySize = 22;
constexpr size_t kDirectoryEntrySize = 46;
constexpr size_t kLocalHeaderSize = 30;
constexpr size_t kMaxCommentSize = 0xffff;
constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflated = 8;
constexpr uint16_t kFlagEncrypted = 0x0001;

// Puts little-endian bytes together one by one, so neither alignment nor the host's byte order
// matters: 50 4b gives 0x4b50. Callers check the bounds first.
uint16_t read16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t read32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool inflateRaw(const unsigned char* in, size_t inSize, std::vector<char>& out, size_t expected) {
    z_stream stream{};
    // Negative window bits select raw deflate data, without the zlib header and checksum, as zip
    // entries store it.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return false;
    // One byte of room beyond the declared size, so data that inflates to more is caught.
    out.assign(expected + 1, '\0');
    stream.next_in = const_cast<Bytef*>(in);
    stream.avail_in = static_cast<uInt>(inSize);
    // The extra byte also keeps this pointer non-null for an empty entry; inflate refuses a null
    // output pointer.
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    int status = inflate(&stream, Z_FINISH);
    size_t produced = stream.total_out;
    inflateEnd(&stream);
    // For a declared 100 bytes the buffer holds 101: a stream that yields 101 or more fails one of
    // these two tests, and one that ends early fails the second.
    if (status != Z_STREAM_END || produced != expected) return false;
    out.resize(expected);
    return true;
}

}  // namespace

bool ZipReader::open(const unsigned char* data, size_t size) {
    data_ = data;
    size_ = data ? size : 0;
    entries_.clear();
    if (size_ < kEndOfDirectorySize) return false;

    // The end record sits at the end, followed only by its comment.
    size_t last = size_ - kEndOfDirectorySize;
    size_t first = last > kMaxCommentSize ? last - kMaxCommentSize : 0;
    size_t end = 0;
    bool found = false;
    // Visits last down to first, both included, without an unsigned wrap in the test: for a
    // 22-byte archive both are 0, p starts at 1 and position 0 is still looked at.
    for (size_t p = last + 1; p-- > first;) {
        // The comment length must reach exactly the end of the buffer, as in 0 + 22 + 5 == 27,
        // which rules out most chance signatures inside a comment.
        if (read32(data_ + p) == kEndOfDirectorySignature &&
            p + kEndOfDirectorySize + read16(data_ + p + 20) == size_) {
            end = p;
            found = true;
            break;
        }
    }
    if (!found) return false;

    const unsigned char* record = data_ + end;
    uint16_t count = read16(record + 10);
    uint32_t directorySize = read32(record + 12);
    uint32_t directoryOffset = read32(record + 16);
    if (read16(record + 4) != 0 || read16(record + 6) != 0) return false;  // spanned archives
    // Added in 64 bits, since two 32-bit values could wrap and pass.
    if (static_cast<uint64_t>(directoryOffset) + directorySize > end) return false;

    size_t offset = directoryOffset;
    size_t directoryEnd = static_cast<size_t>(directoryOffset) + directorySize;
    for (uint16_t i = 0; i < count; ++i) {
        if (!readDirectoryEntry(offset, directoryEnd)) {
            // One bad entry rejects the whole archive, so no partial list remains.
            entries_.clear();
            return false;
        }
    }
    return true;
}

// Moves offset to the next entry only on success. The fixed 46 bytes are checked before any field
// is read, the variable part once its lengths are known.
bool ZipReader::readDirectoryEntry(size_t& offset, size_t end) {
    if (offset + kDirectoryEntrySize > end) return false;
    const unsigned char* p = data_ + offset;
    if (read32(p) != kDirectoryEntrySignature) return false;
    Entry entry;
    entry.flags = read16(p + 8);
    entry.method = read16(p + 10);
    entry.crc = read32(p + 16);
    entry.compressedSize = read32(p + 20);
    entry.size = read32(p + 24);
    size_t nameLength = read16(p + 28);
    size_t extraLength = read16(p + 30);
    size_t commentLength = read16(p + 32);
    entry.localHeaderOffset = read32(p + 42);
    size_t next = offset + kDirectoryEntrySize + nameLength + extraLength + commentLength;
    if (next > end) return false;
    // The name is kept as stored, with any ".." or leading slash; whoever builds a path from it
    // has to check it.
    entry.name.assign(reinterpret_cast<const char*>(p + kDirectoryEntrySize), nameLength);
    entries_.push_back(std::move(entry));
    offset = next;
    return true;
}

// readChecked can fail with bytes already in out, for example on a wrong CRC; clearing here keeps
// them from the caller.
bool ZipReader::read(size_t index, std::vector<char>& out) const {
    bool ok = readChecked(index, out);
    if (!ok) out.clear();
    return ok;
}

bool ZipReader::readChecked(size_t index, std::vector<char>& out) const {
    if (index >= entries_.size()) return false;
    const Entry& entry = entries_[index];
    if (entry.flags & kFlagEncrypted) return false;
    // Checked before anything is allocated, because the size is only the archive's claim.
    if (entry.size > kMaxEntrySize) return false;

    size_t header = entry.localHeaderOffset;
    if (static_cast<uint64_t>(header) + kLocalHeaderSize > size_) return false;
    const unsigned char* p = data_ + header;
    if (read32(p) != kLocalHeaderSignature) return false;
    // The name and extra lengths are read again here because the local header's extra field may
    // differ from the directory's. Sizes and CRC come from the directory, since a local header may
    // leave them zero.
    uint64_t start = static_cast<uint64_t>(header) + kLocalHeaderSize + read16(p + 26) + read16(p + 28);
    if (start + entry.compressedSize > size_) return false;
    const unsigned char* in = data_ + start;

    switch (entry.method) {
        case kMethodStored:
            if (entry.compressedSize != entry.size) return false;
            out.assign(reinterpret_cast<const char*>(in), reinterpret_cast<const char*>(in) + entry.size);
            break;
        case kMethodDeflated:
            if (!inflateRaw(in, entry.compressedSize, out, entry.size)) return false;
            break;
        default:
            return false;
    }
    // An empty entry gives 0 here, the CRC of no bytes, even when out.data() is null.
    uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(out.data()), static_cast<uInt>(out.size()));
    return crc == entry.crc;
}
