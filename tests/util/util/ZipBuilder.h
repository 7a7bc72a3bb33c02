/*
 * Lays out a zip archive in a string from a list of entries. Each entry appends a local header,
 * name and data to the output, while its central record gathers in a second string that goes in
 * behind the last entry, followed by the end record. Entries are added first and adjusted through
 * the reference that add returns; build only reads them, so it can run repeatedly.
 */
#pragma once
// Builds small zip archives in memory for tests, with hooks to make them lie about themselves.
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

class ZipBuilder {
public:
    // add fills the first three fields by position, so their order matters.
    struct Entry {
        std::string name;
        std::string content;
        bool deflate = false;
        // Overrides of what the central directory claims (-1: the true value).
        int64_t claimedSize = -1;
        // Wider than the 32-bit header field, so 0xffffffff can be claimed while -1 still means no
        // override.
        int64_t claimedCrc = -1;
        int64_t claimedOffset = -1;
        // 0xffff picks 8 or 0 from deflate; another value changes only the headers, not how the
        // data is stored.
        uint16_t method = 0xffff;
        uint16_t flags = 0;
    };

    // The reference points into the vector, so set overrides before the next add, which may move
    // the entries.
    Entry& add(const std::string& name, const std::string& content, bool deflate = false) {
        entries_.push_back(Entry{name, content, deflate});
        return entries_.back();
    }
    // The name is written as given, so the caller supplies the trailing slash that marks a zip
    // directory.
    Entry& addDirectory(const std::string& name) { return add(name, ""); }

    std::string build() const {
        std::string out;
        std::string directory;
        for (const auto& e : entries_) {
            std::string data = e.deflate ? deflateRaw(e.content) : e.content;
            uint32_t crc = static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(e.content.data()),
                                                       static_cast<uInt>(e.content.size())));
            uint16_t method = e.method != 0xffff ? e.method : (e.deflate ? 8 : 0);
            uint32_t claimedCrc = e.claimedCrc >= 0 ? static_cast<uint32_t>(e.claimedCrc) : crc;
            uint32_t claimedSize = e.claimedSize >= 0 ? static_cast<uint32_t>(e.claimedSize)
                                                      : static_cast<uint32_t>(e.content.size());
            // Taken before the local header is written: after a first entry with a five-letter
            // name and three stored bytes, the next starts at 30 + 5 + 3 = 38.
            uint32_t offset = e.claimedOffset >= 0 ? static_cast<uint32_t>(e.claimedOffset)
                                                   : static_cast<uint32_t>(out.size());
            put32(out, 0x04034b50);
            put16(out, 20);
            put16(out, e.flags);
            put16(out, method);
            put32(out, 0);  // time and date
            put32(out, claimedCrc);
            put32(out, static_cast<uint32_t>(data.size()));
            put32(out, claimedSize);
            put16(out, static_cast<uint16_t>(e.name.size()));
            put16(out, 0);
            out += e.name;
            out += data;

            put32(directory, 0x02014b50);
            put16(directory, 20);
            put16(directory, 20);
            put16(directory, e.flags);
            put16(directory, method);
            put32(directory, 0);
            put32(directory, claimedCrc);
            put32(directory, static_cast<uint32_t>(data.size()));
            put32(directory, claimedSize);
            put16(directory, static_cast<uint16_t>(e.name.size()));
            put16(directory, 0);
            put16(directory, 0);
            put16(directory, 0);
            put16(directory, 0);
            put32(directory, 0);
            put32(directory, offset);
            directory += e.name;
        }
        uint32_t directoryOffset = static_cast<uint32_t>(out.size());
        out += directory;
        put32(out, 0x06054b50);
        put16(out, 0);
        put16(out, 0);
        put16(out, static_cast<uint16_t>(entries_.size()));
        put16(out, static_cast<uint16_t>(entries_.size()));
        put32(out, static_cast<uint32_t>(directory.size()));
        put32(out, directoryOffset);
        put16(out, 0);
        return out;
    }

    // Negative window bits give raw deflate data without the zlib header and checksum, as zip
    // expects. deflateBound sizes the buffer for a single Z_FINISH call, and total_out then trims
    // it.
    static std::string deflateRaw(const std::string& text) {
        z_stream stream{};
        deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        std::string out(deflateBound(&stream, static_cast<uLong>(text.size())), '\0');
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
        stream.avail_in = static_cast<uInt>(text.size());
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = static_cast<uInt>(out.size());
        deflate(&stream, Z_FINISH);
        out.resize(stream.total_out);
        deflateEnd(&stream);
        return out;
    }

private:
    static void put16(std::string& out, uint16_t v) {
        out += static_cast<char>(v & 0xff);
        out += static_cast<char>(v >> 8);
    }
    // Low half first, so 0x04034b50 becomes the bytes 50 4b 03 04.
    static void put32(std::string& out, uint32_t v) {
        put16(out, static_cast<uint16_t>(v & 0xffff));
        put16(out, static_cast<uint16_t>(v >> 16));
    }

    std::vector<Entry> entries_;
};
