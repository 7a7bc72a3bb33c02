#include "net/GZipCodec.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

constexpr int kGzipWindowBits = 15 + 16;  // gzip framing, 32 KiB window
constexpr size_t kChunkBytes = 16384;     // room first given when none was reserved
constexpr size_t kLeastReserved = 1024;   // less than this was not reserved for the output

}  // namespace

bool GZipCodec::Uncompress(const std::string& in, std::string& out, size_t maxOutput) {
    if (in.size() > UINT_MAX) return false;
    z_stream stream{};
    if (inflateInit2(&stream, kGzipWindowBits) != Z_OK) return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    stream.avail_in = static_cast<uInt>(in.size());
    // Straight into out, from the room reserved there on (a caller that knows the size reserves it): with
    // room for the whole member, one call inflates it and zlib keeps no window of its own to copy into. A
    // byte beyond maxOutput is room too, so output past the bound is seen rather than mistaken for the end.
    const size_t start = out.size();
    const size_t limit = maxOutput == SIZE_MAX ? maxOutput : maxOutput + 1;
    const size_t reserved = out.capacity() - start;
    size_t room = std::min(reserved >= kLeastReserved ? reserved : kChunkBytes, limit);
    size_t produced = 0;
    bool ok = true;
    // The stream's state is freed whatever happens; growing out may throw.
    struct End {
        z_stream& stream;
        bool done = false;
        bool finish() {
            done = true;
            return inflateEnd(&stream) == Z_OK;
        }
        ~End() {
            if (!done) inflateEnd(&stream);
        }
    } end{stream};
    for (;;) {
        out.resize(start + room);
        const size_t give = std::min<size_t>(room - produced, UINT_MAX);
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + start + produced);
        stream.avail_out = static_cast<uInt>(give);
        const int status = inflate(&stream, Z_FINISH);
        produced += give - stream.avail_out;
        if (status == Z_NEED_DICT || status == Z_DATA_ERROR || status == Z_MEM_ERROR ||
            status == Z_STREAM_ERROR) {
            ok = false;
            break;
        }
        if (produced > maxOutput) {
            produced = maxOutput;
            ok = false;
            break;
        }
        // The member ended, or the input is used up before it (a member cut short gives what it produced).
        if (status == Z_STREAM_END || stream.avail_out != 0) break;
        if (produced == room) room = room > limit / 2 ? limit : room * 2;
    }
    out.resize(start + produced);
    return end.finish() && ok;
}

bool GZipCodec::Compress(const std::string& in, std::string& out, int level) {
    if (in.size() > UINT_MAX) return false;
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, kGzipWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    stream.avail_in = static_cast<uInt>(in.size());
    unsigned char chunk[kChunkBytes];
    for (;;) {
        stream.next_out = chunk;
        stream.avail_out = kChunkBytes;
        const int status = deflate(&stream, Z_FINISH);
        if (status == Z_STREAM_ERROR) {
            deflateEnd(&stream);
            return false;
        }
        out.append(reinterpret_cast<const char*>(chunk), kChunkBytes - stream.avail_out);
        if (status == Z_STREAM_END || stream.avail_out != 0) break;
    }
    return deflateEnd(&stream) == Z_OK;
}
