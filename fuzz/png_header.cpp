// Feeds arbitrary bytes to the PNG header reader.
#include <cstddef>
#include <cstdint>

#include "engine/scene/PngHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto info = engine::PngHeader::parse(data, size);
    if (info && (info->width == 0 || info->height == 0)) __builtin_trap();  // never accepted
    return 0;
}
