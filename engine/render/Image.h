#pragma once
// A drawn picture: RGBA, 8 bits a channel, straight (not premultiplied) alpha, rows from the top.
// Value type; any thread.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine::render {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes

    bool empty() const { return width <= 0 || height <= 0; }
    // The pixel at (x, y), x right and y down from the top-left corner; transparent outside.
    Color4B at(int x, int y) const;
    // PNG bytes (8-bit RGBA); false for an empty image.
    bool encodePng(std::string& out) const;
    // Writes the PNG to `path` (a path as the OS takes it); false when it cannot.
    bool writePng(const std::string& path) const;
};

}  // namespace engine::render
