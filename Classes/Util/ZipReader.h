#pragma once
// A zip archive held in memory: its central directory and the bytes of each entry, stored or deflated,
// with offsets, sizes and checksums checked so a corrupt or hostile archive reads as an error, never past
// its bytes. Owned by its user; one thread at a time. The archive's bytes must outlive the reader.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ZipReader {
public:
    // Entries that claim more than this are refused unread (a small archive must not inflate without bound).
    static constexpr uint32_t kMaxEntrySize = 64u * 1024u * 1024u;

    struct Entry {
        std::string name;
        uint16_t flags = 0;
        uint16_t method = 0;
        uint32_t crc = 0;
        uint32_t compressedSize = 0;
        uint32_t size = 0;
        uint32_t localHeaderOffset = 0;

        bool isDirectory() const { return !name.empty() && name.back() == '/'; }
    };

    // Reads the central directory; false (and no entries) when the bytes are not an archive it can read.
    bool open(const unsigned char* data, size_t size);

    const std::vector<Entry>& getEntries() const { return entries_; }

    // The entry's bytes; false for an encrypted entry, an unknown method, or data that is cut short,
    // overlong or fails its checksum.
    bool read(size_t index, std::vector<char>& out) const;

private:
    bool readDirectoryEntry(size_t& offset, size_t end);
    bool readChecked(size_t index, std::vector<char>& out) const;

    const unsigned char* data_ = nullptr;
    size_t size_ = 0;
    std::vector<Entry> entries_;
};
