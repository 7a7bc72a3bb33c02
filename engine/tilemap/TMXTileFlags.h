#pragma once
// Flag bits a tile GID carries above its tile number (flips and the hexagonal 120-degree turn).
#include <cstdint>

namespace engine {

enum TMXTileFlags : uint32_t {
    kTMXTileHorizontalFlag = 0x80000000u,
    kTMXTileVerticalFlag = 0x40000000u,
    kTMXTileDiagonalFlag = 0x20000000u,
    kTMXTileRotatedHexagonal120Flag = 0x10000000u,
    kTMXFlippedAll = kTMXTileHorizontalFlag | kTMXTileVerticalFlag | kTMXTileDiagonalFlag |
                     kTMXTileRotatedHexagonal120Flag,
    kTMXFlippedMask = ~kTMXFlippedAll,
};

}  // namespace engine
