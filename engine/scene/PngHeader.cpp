/*
 * Checks the fixed 33-byte start of a PNG and takes the picture's size, bit depth and colour type
 * from it. The file reader fetches just those bytes and hands them to the memory parser, which
 * gives up at the first failed test, so a returned Info has passed them all.
 */
#include "engine/scene/PngHeader.h"

#include <zlib.h>

#include <cstring>
#include <fstream>

namespace engine {

namespace {

// Shifting gives the same number on hosts of either byte order. Bytes 00 00 01 40 give 256 + 64 =
// 320. The casts come before the shifts so that a byte of 0x80 or more cannot reach the sign bit
// of an int.
uint32_t bigEndian32(const unsigned char* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

bool validDepthForType(uint8_t depth, uint8_t type) {
    switch (type) {
        case 0:  // grey
            return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case 3:  // palette
            return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case 2:  // RGB
        case 4:  // grey and alpha
        case 6:  // RGBA
            return depth == 8 || depth == 16;
        default:
            return false;
    }
}

}  // namespace

std::optional<PngHeader::Info> PngHeader::parse(const unsigned char* data, size_t size) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!data || size < kHeaderBytes || std::memcmp(data, kSignature, 8) != 0) return std::nullopt;
    const unsigned char* chunk = data + 8;
    if (bigEndian32(chunk) != 13 || std::memcmp(chunk + 4, "IHDR", 4) != 0) return std::nullopt;
    // The CRC covers the chunk type and its data, 4 + 13 = 17 bytes, but not the length field. The
    // stored value follows at 4 + 4 + 13 = 21.
    uint32_t crc = static_cast<uint32_t>(crc32(0L, chunk + 4, 17));
    if (crc != bigEndian32(chunk + 21)) return std::nullopt;
    Info info;
    info.width = bigEndian32(chunk + 8);
    info.height = bigEndian32(chunk + 12);
    info.bitDepth = chunk[16];
    info.colorType = chunk[17];
    constexpr uint32_t kMaxSide = 0x7FFFFFFFu;
    if (info.width == 0 || info.height == 0 || info.width > kMaxSide || info.height > kMaxSide) {
        return std::nullopt;
    }
    if (!validDepthForType(info.bitDepth, info.colorType)) return std::nullopt;
    return info;
}

std::optional<PngHeader::Info> PngHeader::readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    unsigned char bytes[kHeaderBytes];
    in.read(reinterpret_cast<char*>(bytes), sizeof bytes);
    // A file shorter than 33 bytes ends up here, before the unfilled part of the buffer can be
    // read.
    if (in.gcount() != static_cast<std::streamsize>(sizeof bytes)) return std::nullopt;
    return parse(bytes, sizeof bytes);
}

}  // namespace engine
