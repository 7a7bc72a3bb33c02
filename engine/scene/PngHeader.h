#pragma once
// Reads a PNG picture's size from its signature and IHDR chunk (the first 33 bytes) without decoding
// any pixels. Stateless; safe from any thread.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace engine {

class PngHeader {
public:
    static constexpr size_t kHeaderBytes = 33;

    struct Info {
        uint32_t width = 0;
        uint32_t height = 0;
        uint8_t bitDepth = 0;
        uint8_t colorType = 0;
    };

    // The header of PNG bytes: the signature, then an IHDR chunk of length 13 with a matching CRC,
    // sizes from 1 to 2^31 - 1, and a bit depth and colour type PNG allows. nullopt otherwise.
    static std::optional<Info> parse(const unsigned char* data, size_t size);
    // The header of the file at `path` (a path as the OS takes it); nullopt when unreadable or not PNG.
    static std::optional<Info> readFile(const std::string& path);
};

}  // namespace engine
