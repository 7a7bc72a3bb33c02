#pragma once
// A software renderer of the scene tree: draws a node and everything under it into an RGBA picture the
// way the device shows the screen, with cairo. It walks the tree in the draw phase's visit order
// (children of negative z, the node, the rest; invisible subtrees skipped) and reads what each node
// shows:
//   sprites and sprite frames (rotated and trimmed frames, flips, blend), texture-less sprites as a
//     rectangle of the node colour, tile layers, colour layers and gradients, draw nodes;
//   image views, buttons (picture and title), check boxes, loading bars, sliders, edit boxes; a
//     scale-nine picture in nine pieces (corners as they are, edges and centre stretched);
//   labels and text widgets through the installed text face (engine/render/Font.h), bitmap-font
//     labels from their ".fnt" pages; an animation part shows its cell's sprite frame of that name;
//   clipping rectangle nodes and clipping panels (scroll views) cut what they hold;
//   blend functions over, additive and multiply.
// Position, anchor, scale, rotation and skew come from the nodes' transforms; opacity and colour are
// the displayed ones (the cascade already applied). A picture that is missing or cannot be decoded
// is not drawn (the texture store logs it once). Pictures are decoded once and kept (TextureStore);
// glyphs are cached by the font and cairo.
//
// Nothing here runs in a frame: the game's draw phase stays free, and a picture costs only when it is
// asked for. Main thread only.
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/render/Image.h"

namespace engine {
class Node;
}

namespace engine::render {

// What one node drew, for screen checks.
struct DrawnBounds {
    const Node* node = nullptr;
    // The box it drew, in picture pixels (x right, y down from the top-left corner), cut by its clipping
    // ancestors and the picture's edges; empty when nothing of it shows.
    Rect rect;
    // Its text for a label, text widget or button title; "" otherwise.
    std::string text;
    // Whether a clipping ancestor or the picture's edge cut something of it.
    bool clipped = false;
};

struct RenderOptions {
    // What the screen shows where nothing is drawn.
    Color4B background{0, 0, 0, 255};
    // Filled with one entry per node that drew something, in draw order, when given.
    std::vector<DrawnBounds>* bounds = nullptr;
};

class Renderer {
public:
    // The running scene as the screen shows it: the director's visible area, one pixel a point. An empty
    // image when no scene runs.
    static Image renderScene(const RenderOptions& options = {});
    // `node` and what it holds where it stands on the screen (its ancestors' transforms apply, their
    // clipping does not), in the director's visible area.
    static Image renderNode(const Node* node, const RenderOptions& options = {});
    // The same over `area` of world space (points), `scale` pixels a point. Empty for an empty area or a
    // side over 8192 pixels.
    static Image render(const Node* node, const Rect& area, float scale, const RenderOptions& options = {});
};

}  // namespace engine::render
