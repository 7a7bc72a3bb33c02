#pragma once
// Horizontal and vertical placement of text inside its box (labels and text widgets).
namespace engine {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

}  // namespace engine
