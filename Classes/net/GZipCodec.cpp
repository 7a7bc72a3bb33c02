#include "net/GZipCodec.h"

#include <zlib.h>

#include <climits>

namespace {

constexpr int kGzipWindowBits = 15 + 16;  // gzip framing, 32 KiB window
constexpr size_t kChunkBytes = 16384;

}  // namespace

bool GZipCodec::Uncompress(const std::string& in, std::string& out, size_t maxOutput) {
    if (in.size() > UINT_MAX) return false;
    z_stream stream{};
    if (inflateInit2(&stream, kGzipWindowBits) != Z_OK) return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    stream.avail_in = static_cast<uInt>(in.size());
    size_t produced = 0;
    unsigned char chunk[kChunkBytes];
    for (;;) {
        stream.next_out = chunk;
        stream.avail_out = kChunkBytes;
        const int status = inflate(&stream, Z_NO_FLUSH);
        if (status == Z_NEED_DICT || status == Z_DATA_ERROR || status == Z_MEM_ERROR ||
            status == Z_STREAM_ERROR) {
            inflateEnd(&stream);
            return false;
        }
        const size_t have = kChunkBytes - stream.avail_out;
        if (produced + have > maxOutput) {
            out.append(reinterpret_cast<const char*>(chunk), maxOutput - produced);
            inflateEnd(&stream);
            return false;
        }
        out.append(reinterpret_cast<const char*>(chunk), have);
        produced += have;
        // A full chunk may hide more output; anything less means the input is used up or the member ended.
        if (status == Z_STREAM_END || stream.avail_out != 0) break;
    }
    return inflateEnd(&stream) == Z_OK;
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
