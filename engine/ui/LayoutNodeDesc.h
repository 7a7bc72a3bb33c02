#pragma once
// One node of a parsed UI-editor layout file: plain data, validated by LayoutParser and turned into
// engine nodes by LayoutLoader. The format is described in docs/ASSETS.md. Any thread (pure data).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine::ui {

enum class LayoutNodeType : uint8_t {
    NODE,
    PANEL,
    BUTTON,
    TEXT,
    TEXT_BMFONT,
    IMAGE_VIEW,
    LOADING_BAR,
    SLIDER,
    SCROLL_VIEW,
};

// Where a node's pictures are looked up: the sprite-frame cache or an image file.
enum class LayoutPictureSource : uint8_t { FRAME, FILE };

struct LayoutNodeDesc {
    LayoutNodeType type = LayoutNodeType::NODE;

    // Members every type has.
    std::string name;
    int tag = -1;
    Vec2 position;
    Size size;
    bool hasSize = false;
    Vec2 anchor;
    bool visible = true;
    bool touchEnabled = false;
    bool enabled = true;
    int zOrder = 0;
    LayoutPictureSource pictureSource = LayoutPictureSource::FRAME;

    // Text, bitmap-font text and button title.
    std::string text;
    std::string fontName;
    float fontSize = 20.0f;
    Color4B textColor = Color4B::WHITE;
    Color4B outlineColor = Color4B::BLACK;
    int outlineSize = 0;
    Color3B color = Color3B::WHITE;

    // Pictures: image view and loading bar use `picture`; buttons normal/pressed/disabled; sliders
    // bar/progressBar/ball.
    std::string picture;
    std::string normal;
    std::string pressed;
    std::string disabled;
    std::string bar;
    std::string progressBar;
    std::string ball;

    // Loading bar.
    float percent = 100.0f;
    bool fillFromRight = false;

    // Slider.
    int sliderPercent = 0;
    int maxPercent = 100;

    // Scroll view.
    enum class Direction : uint8_t { NONE, VERTICAL, HORIZONTAL, BOTH };
    Direction direction = Direction::VERTICAL;
    Size innerSize;
    bool hasInnerSize = false;
    bool bounce = false;
    bool scrollBar = true;
    bool clipping = true;

    std::vector<LayoutNodeDesc> children;
};

}  // namespace engine::ui
