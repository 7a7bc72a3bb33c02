/*
 * Draws a node tree into an RGBA picture with cairo on the CPU. Renderer checks the size and makes
 * a Canvas, which first walks the tree and records a command per visible node with its matrix and
 * clips, then sorts the commands by global z and draws them, and at last converts cairo's pixels
 * in place. Matrices lead from node space (y up) to picture pixels (y down). Drawing needs the
 * finished walk, because the walk also collects the sprite frames that animation parts show. Where
 * the options ask for bounds, the drawing steps also report where things landed.
 */
#include "engine/render/Renderer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/anim/Player.h"
#include "engine/base/TextMetrics.h"
#include "engine/director/Director.h"
#include "engine/render/Font.h"
#include "engine/render/TextureStore.h"
#include "engine/scene/ClippingRectangleNode.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"
#include "engine/scene/TransitionScene.h"
#include "engine/tilemap/TMXLayer.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ControlSlider.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextBMFont.h"

namespace engine::render {

namespace {

// Largest side of a picture in pixels. At four bytes a pixel, a full 8192 by 8192 picture takes
// 256 MiB.
constexpr int kMaxSide = 8192;

// Selects the drawing routine in Canvas::draw(), and marks the nodes that visit() treats
// specially: clippers, layouts, animation players and transitions. PLAIN is what remains when no
// cast in kindOf() matches.
enum class Kind {
    PLAIN,
    SPRITE,
    LABEL,
    LAYER_COLOR,
    LAYER_GRADIENT,
    DRAW_NODE,
    TILE_LAYER,
    CLIPPING_RECT,
    LAYOUT,
    BUTTON,
    IMAGE_VIEW,
    CHECK_BOX,
    LOADING_BAR,
    SLIDER,
    CONTROL_SLIDER,
    TEXT,
    TEXT_BMFONT,
    EDIT_BOX,
    ANIM_PLAYER,
    TRANSITION,
};

// What a node is, found once per class: most nodes of a screen are of a handful of classes.
Kind kindOf(const Node* node) {
    static std::unordered_map<std::type_index, Kind> kinds;
    // typeid of the dereferenced pointer gives the node's dynamic class, so a subclass gets its
    // own entry and its own run through the casts below.
    const std::type_index type(typeid(*node));
    auto found = kinds.find(type);
    if (found != kinds.end()) return found->second;
    Kind kind = Kind::PLAIN;
    // Subclasses before their bases.
    if (dynamic_cast<const Sprite*>(node))
        kind = Kind::SPRITE;
    else if (dynamic_cast<const Label*>(node))
        kind = Kind::LABEL;
    else if (dynamic_cast<const LayerGradient*>(node))
        kind = Kind::LAYER_GRADIENT;
    else if (dynamic_cast<const LayerColor*>(node))
        kind = Kind::LAYER_COLOR;
    else if (dynamic_cast<const DrawNode*>(node))
        kind = Kind::DRAW_NODE;
    else if (dynamic_cast<const TMXLayer*>(node))
        kind = Kind::TILE_LAYER;
    else if (dynamic_cast<const ClippingRectangleNode*>(node))
        kind = Kind::CLIPPING_RECT;
    else if (dynamic_cast<const ui::Button*>(node))
        kind = Kind::BUTTON;
    else if (dynamic_cast<const ui::ImageView*>(node))
        kind = Kind::IMAGE_VIEW;
    else if (dynamic_cast<const ui::CheckBox*>(node))
        kind = Kind::CHECK_BOX;
    else if (dynamic_cast<const ui::LoadingBar*>(node))
        kind = Kind::LOADING_BAR;
    else if (dynamic_cast<const ui::Slider*>(node))
        kind = Kind::SLIDER;
    else if (dynamic_cast<const ui::ControlSlider*>(node))
        kind = Kind::CONTROL_SLIDER;
    else if (dynamic_cast<const ui::Text*>(node))
        kind = Kind::TEXT;
    else if (dynamic_cast<const ui::TextBMFont*>(node))
        kind = Kind::TEXT_BMFONT;
    else if (dynamic_cast<const ui::EditBox*>(node))
        kind = Kind::EDIT_BOX;
    else if (dynamic_cast<const ui::Layout*>(node))
        kind = Kind::LAYOUT;
    else if (dynamic_cast<const ss::Player*>(node))
        kind = Kind::ANIM_PLAYER;
    else if (dynamic_cast<const TransitionScene*>(node))
        kind = Kind::TRANSITION;
    // PLAIN is stored as well, so a class that matches nothing does not repeat the whole chain of
    // casts for its next node.
    kinds.emplace(type, kind);
    return kind;
}

// cairo takes the components in the same order: x' = a * x + c * y + tx and y' = b * x + d * y +
// ty.
cairo_matrix_t toCairo(const AffineTransform& t) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    return m;
}

// cairo puts a context into a lasting error state when it is given a matrix without an inverse,
// which would stop the rest of the picture, so visit() drops such nodes first. A scale of 0.001 on
// both axes has determinant 0.000001 and passes; a zero scale on one axis gives 0 and fails. NaN
// and infinite values fail too.
bool invertible(const cairo_matrix_t& m) {
    const double det = m.xx * m.yy - m.yx * m.xy;
    return std::isfinite(det) && std::fabs(det) > 1e-12 && std::isfinite(m.x0) && std::isfinite(m.y0);
}

// A rectangle of a picture to show: the picture, the rectangle in its pixels (the unrotated shown size;
// a rotated rectangle lies turned a quarter clockwise in the picture), and where the rectangle sits in
// the untrimmed box, in points.
struct Picture {
    // Borrowed from the texture, not copied, so a Picture is meant to be used at once and not
    // kept.
    const std::string* path = nullptr;
    Rect rectInPixels;
    bool rotated = false;
    Vec2 quadOrigin;  // lower-left corner of the shown rectangle in the untrimmed box
    Size quadSize;
    Size original;
};

// Fills `out` from a sprite frame. On false, when the frame, its texture or the texture's image is
// absent, `out` is left untouched.
bool pictureOfFrame(const SpriteFrame* frame, Picture& out) {
    if (!frame || !frame->getTexture() || !frame->getTexture()->hasImage()) return false;
    out.path = &frame->getTexture()->getPath();
    out.rectInPixels = frame->getRectInPixels();
    out.rotated = frame->isRotated();
    out.quadSize = frame->getRect().size;
    out.original = frame->getOriginalSize();
    // The offset runs from the centre of the untrimmed box to the centre of the trimmed rectangle;
    // this turns it into a corner. With a 100 by 80 box, a 60 by 40 rectangle and offset (5, -10),
    // the corner is (5 + 20, -10 + 20) = (25, 10).
    out.quadOrigin = {frame->getOffset().x + (out.original.width - out.quadSize.width) / 2.0f,
                      frame->getOffset().y + (out.original.height - out.quadSize.height) / 2.0f};
    return true;
}

// Resolves a widget's picture by its resource type: a PLIST name is looked up among the sprite
// frames, another name is taken as a texture. False means there is nothing to draw, and callers
// then skip the picture without an error.
bool pictureOf(const ui::WidgetPicture& picture, Picture& out) {
    if (picture.isEmpty() || picture.isMissing()) return false;
    if (picture.getResType() == ui::Widget::TextureResType::PLIST) {
        return pictureOfFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(picture.getName()), out);
    }
    TextureCache* cache = TextureCache::getInstance();
    Texture2D* texture = cache->getTextureForKey(picture.getName());
    // A texture not yet in the cache is loaded here, so drawing a widget can add to the texture
    // cache.
    if (!texture) texture = cache->addImage(picture.getName());
    if (!texture || !texture->hasImage()) return false;
    out.path = &texture->getPath();
    out.rectInPixels = {0.0f, 0.0f, static_cast<float>(texture->getPixelsWide()),
                        static_cast<float>(texture->getPixelsHigh())};
    out.rotated = false;
    out.quadSize = texture->getContentSize();
    // A whole texture has no trim, so the shown size equals the original size and the corner is
    // zero.
    out.original = out.quadSize;
    out.quadOrigin = Vec2::ZERO;
    return true;
}

// One picture being drawn. The order of use is construction, drawRoot(), then image(), which gives
// the pixel buffer away. clips_ and clip_ describe the clipping at the current point of the walk;
// during drawing, clip_ is set again from the command at hand.
class Canvas {
public:
    Canvas(const Rect& area, float scale, const RenderOptions& options)
        : area_(area), scale_(scale), options_(options) {
        // Rounded as Renderer::render() rounds, so the size checked there is the size allocated
        // here.
        width_ = static_cast<int>(std::lround(area.size.width * scale));
        height_ = static_cast<int>(std::lround(area.size.height * scale));
        // cairo draws into the picture's own bytes (a row of ARGB32 is width * 4 bytes, so no padding),
        // which image() then turns into RGBA where they lie: one buffer a picture, written twice.
        // Cleared row by row, each row copied from the first: the bytes are written once.
        const Color4B& bg = options.background;
        const uint32_t a = bg.a;
        // cairo's ARGB32 holds premultiplied colour, so each channel is scaled by alpha, with 127
        // added to round to nearest. A red of 200 at alpha 128 gives (25600 + 127) / 255 = 100.
        const uint32_t clear =
            a << 24 | (bg.r * a + 127) / 255 << 16 | (bg.g * a + 127) / 255 << 8 | (bg.b * a + 127) / 255;
        const size_t rowBytes = static_cast<size_t>(width_) * 4;
        std::vector<uint8_t> row(rowBytes);
        for (size_t at = 0; at < rowBytes; at += 4) std::memcpy(&row[at], &clear, 4);
        // Reserving the full size spares regrowth while rows are appended. Once the surface below
        // has been given data(), the vector must not be resized, because cairo keeps drawing
        // through that address.
        pixels_.reserve(rowBytes * static_cast<size_t>(height_));
        for (int y = 0; y < height_; ++y) pixels_.insert(pixels_.end(), row.begin(), row.end());
        surface_ = cairo_image_surface_create_for_data(pixels_.data(), CAIRO_FORMAT_ARGB32, width_, height_,
                                                       width_ * 4);
        cr_ = cairo_create(surface_);
        fontOptions_ = cairo_font_options_create();
        // Hinting is off for outlines and metrics alike, so that glyphs keep the unhinted
        // positions drawLines() computes.
        cairo_font_options_set_hint_style(fontOptions_, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(fontOptions_, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(fontOptions_, CAIRO_ANTIALIAS_GRAY);
        cairo_set_font_options(cr_, fontOptions_);
        // Before any clipper is met, drawn bounds are limited by the picture itself.
        clip_ = {0.0f, 0.0f, static_cast<float>(width_), static_cast<float>(height_)};
        // World (y up) to picture pixels (y down).
        cairo_matrix_init(&worldToDevice_, scale, 0.0, 0.0, -scale, -area.origin.x * scale,
                          (area.origin.y + area.size.height) * scale);
    }

    // Runs before the members are destroyed. The surface does not own the bytes it was created
    // over, so destroying it frees none of them.
    ~Canvas() {
        cairo_font_options_destroy(fontOptions_);
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }

    bool ok() const { return cairo_status(cr_) == CAIRO_STATUS_SUCCESS; }

    // Draws `node` with its ancestors' transforms applied.
    void drawRoot(const Node* node) {
        // Collects the transforms of the ancestors alone; the node's own is applied in visit(). An
        // ancestor's visibility and clipping are not consulted, so a node under a hidden parent is
        // still drawn when it is the root here.
        AffineTransform parentToWorld;
        for (const Node* p = node->getParent(); p; p = p->getParent()) {
            parentToWorld = p->getNodeToParentTransform().concat(parentToWorld);
        }
        cairo_matrix_t parentToWorldM = toCairo(parentToWorld);
        cairo_matrix_t parent;
        // cairo_matrix_multiply applies its second argument first and its third after it: parent
        // space to world, then world to pixels.
        cairo_matrix_multiply(&parent, &parentToWorldM, &worldToDevice_);
        visit(node, parent);
        // As the draw phase orders its commands: by global z, visit order among equals.
        std::stable_sort(commands_.begin(), commands_.end(), [](const Command& a, const Command& b) {
            // A strict comparison on global z alone leaves equal nodes to the stable sort, which
            // keeps the walk's order. With z values 0, 1, 0 in walk order, the first and third
            // node are drawn before the second.
            return a.node->getGlobalZOrder() < b.node->getGlobalZOrder();
        });
        for (const Command& command : commands_) {
            const bool clipped = !command.clips.empty();
            if (clipped) {
                // Successive clips narrow each other, and cairo fixes a clip in device space when
                // it is set, so every region can use the matrix of its own clipper. The restore
                // after the drawing lifts them together.
                cairo_save(cr_);
                for (const ClipRegion& region : command.clips) {
                    cairo_set_matrix(cr_, &region.m);
                    cairo_new_path(cr_);
                    cairo_rectangle(cr_, region.rect.origin.x, region.rect.origin.y, region.rect.size.width,
                                    region.rect.size.height);
                    cairo_clip(cr_);
                }
            }
            // The walk has ended and left clip_ at its starting value, so record() needs the box
            // saved with this command.
            clip_ = command.clipBox;
            draw(command.node, command.kind, command.m);
            if (clipped) cairo_restore(cr_);
        }
        commands_.clear();
    }

    // The picture, leaving the canvas spent.
    Image image() {
        // cairo may hold back drawing; the flush makes the bytes current before they are read
        // directly.
        cairo_surface_flush(surface_);
        for (size_t at = 0; at < pixels_.size(); at += 4) {
            uint8_t* to = &pixels_[at];
            uint32_t argb;
            // Copied through memcpy because the buffer is a byte vector and cairo stores a pixel
            // as a 32-bit word in the machine's byte order.
            std::memcpy(&argb, to, 4);
            const unsigned a = argb >> 24;
            if (a == 255) {
                // Most of a screen is opaque: ARGB to the bytes R, G, B, A without a division.
                const uint32_t rgba = (argb & 0xFF00FF00u) | ((argb >> 16) & 0xFFu) | ((argb & 0xFFu) << 16);
                // Red and blue trade places while green and alpha stay. 0xFF112233 becomes
                // 0xFF332211, which lies in little-endian memory as 11 22 33 FF.
                std::memcpy(to, &rgba, 4);
            } else if (a == 0) {
                // A fully transparent pixel has no colour to recover, and the division below would
                // be by zero.
                std::memset(to, 0, 4);
            } else {
                // Undoes the premultiplication, with half of alpha added for rounding: a stored
                // 100 at alpha 128 gives (25500 + 64) / 128 = 199. The cap at 255 covers a channel
                // that is larger than its alpha.
                to[0] = static_cast<uint8_t>(std::min(255u, (((argb >> 16) & 0xFFu) * 255 + a / 2) / a));
                to[1] = static_cast<uint8_t>(std::min(255u, (((argb >> 8) & 0xFFu) * 255 + a / 2) / a));
                to[2] = static_cast<uint8_t>(std::min(255u, ((argb & 0xFFu) * 255 + a / 2) / a));
                to[3] = static_cast<uint8_t>(a);
            }
        }
        Image out;
        out.width = width_;
        out.height = height_;
        // Moving the vector hands the buffer over without a copy; nothing can be drawn on this
        // canvas afterwards.
        out.rgba = std::move(pixels_);
        return out;
    }

private:
    // Walks the subtree and appends commands without drawing. `parent` maps the parent's space to
    // picture pixels. An invisible node ends its branch, so its children are left out as well.
    void visit(const Node* node, const cairo_matrix_t& parent) {
        if (!node->isVisible()) return;
        cairo_matrix_t local = toCairo(node->getNodeToParentTransform());
        cairo_matrix_t m;
        // The node's own transform applies first, then the parent's; the product takes this node's
        // space straight to pixels and is passed on to the children.
        cairo_matrix_multiply(&m, &local, &parent);
        // A node scaled to nothing shows nothing, nor does what it holds.
        if (!invertible(m)) return;
        const Kind kind = kindOf(node);
        // Kept so that the siblings visited after this node see the box as it was before the clip.
        const Rect savedClip = clip_;
        bool clipping = false;
        if (kind == Kind::CLIPPING_RECT) {
            const auto* clipper = static_cast<const ClippingRectangleNode*>(node);
            if (clipper->isClippingEnabled()) {
                // Pushed before the node and its children are recorded, so the clip covers the
                // whole subtree, including children behind the node.
                pushClip(m, clipper->getClippingRegion());
                clipping = true;
            }
        } else if (kind == Kind::LAYOUT) {
            const auto* layout = static_cast<const ui::Layout*>(node);
            if (layout->isClippingEnabled()) {
                const Size& size = node->getContentSize();
                pushClip(m, {0.0f, 0.0f, size.width, size.height});
                clipping = true;
            }
        }
        // Parts are noted here and drawn after the walk, so it does not matter whether a part is
        // visited before or after others.
        if (kind == Kind::ANIM_PLAYER) notePartCells(static_cast<const ss::Player*>(node));
        if (kind == Kind::TRANSITION) {
            // As the draw phase does: the outgoing scene, the incoming one, then the transition's own nodes.
            const auto* transition = static_cast<const TransitionScene*>(node);
            // Both scenes start from the world matrix and not from `m`, so the transition node's
            // own transform does not move them.
            if (transition->getOutScene()) visit(transition->getOutScene(), worldToDevice_);
            if (transition->getInScene()) visit(transition->getInScene(), worldToDevice_);
        }
        const std::vector<Node*>& children = node->getChildren();
        size_t i = 0;
        // Children with a negative local z go behind the node. The loop stops at the first one
        // that is not negative, so the split relies on the list being ordered by local z: with -1,
        // 0 and 2 the order is -1, the node, 0, 2.
        for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) visit(children[i], m);
        // The clip list is copied into the command, since clips_ keeps changing as the walk goes
        // on. The node is recorded even when its kind draws nothing.
        commands_.push_back(Command{node, kind, m, clips_, clip_});
        for (; i < children.size(); ++i) visit(children[i], m);
        if (clipping) {
            // Undoes exactly the push made above, which is why `clipping` remembers whether there
            // was one.
            clips_.pop_back();
            clip_ = savedClip;
        }
    }

    // Keeps two forms of the clip. clips_ holds the exact regions with their matrices for cairo,
    // rotation included; clip_ holds an upright box around their overlap, which serves the
    // reported bounds and cuts no pixels.
    void pushClip(const cairo_matrix_t& m, const Rect& region) {
        clips_.push_back(ClipRegion{m, region});
        clip_ = intersect(clip_, deviceBox(m, region));
    }

    static Rect intersect(const Rect& a, const Rect& b) {
        const float x0 = std::max(a.getMinX(), b.getMinX());
        const float y0 = std::max(a.getMinY(), b.getMinY());
        const float x1 = std::min(a.getMaxX(), b.getMaxX());
        const float y1 = std::min(a.getMaxY(), b.getMaxY());
        // Boxes that do not overlap, or touch along an edge, give a rectangle of zero size that
        // still has a position; record() relies on this to report a node that is clipped away.
        if (x1 <= x0 || y1 <= y0) return {x0, y0, 0.0f, 0.0f};
        return {x0, y0, x1 - x0, y1 - y0};
    }

    // Returns the upright box in pixels around a transformed rectangle. All four corners are
    // needed because the matrix may rotate, and because y is flipped. At scale 1 over an area 100
    // high with its origin at zero, (10, 20, 30, 40) spans y from 100 - 60 = 40 to 100 - 20 = 80,
    // so the result is (10, 40, 30, 40).
    static Rect deviceBox(const cairo_matrix_t& m, const Rect& r) {
        double xs[4] = {r.getMinX(), r.getMaxX(), r.getMinX(), r.getMaxX()};
        double ys[4] = {r.getMinY(), r.getMinY(), r.getMaxY(), r.getMaxY()};
        for (int k = 0; k < 4; ++k) cairo_matrix_transform_point(&m, &xs[k], &ys[k]);
        const double x0 = std::min({xs[0], xs[1], xs[2], xs[3]});
        const double x1 = std::max({xs[0], xs[1], xs[2], xs[3]});
        const double y0 = std::min({ys[0], ys[1], ys[2], ys[3]});
        const double y1 = std::max({ys[0], ys[1], ys[2], ys[3]});
        return {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1 - x0),
                static_cast<float>(y1 - y0)};
    }

    // Reports where a node's drawing landed, in picture pixels, when the caller asked for bounds.
    // Rectangles without area are left out. Opacity plays no part, so a node faded to nothing is
    // still reported, and one node may be reported several times, as a button is for its picture
    // and its title.
    void record(const Node* node, const cairo_matrix_t& m, const Rect& local, std::string text = {}) {
        if (!options_.bounds || local.size.width <= 0.0f || local.size.height <= 0.0f) return;
        const Rect full = deviceBox(m, local);
        DrawnBounds drawn;
        drawn.node = node;
        drawn.rect = intersect(full, clip_);
        // The margin of a hundredth of a pixel keeps float rounding from marking an uncut node as
        // clipped.
        drawn.clipped = drawn.rect.size.width + 0.01f < full.size.width ||
                        drawn.rect.size.height + 0.01f < full.size.height;
        drawn.text = std::move(text);
        options_.bounds->push_back(std::move(drawn));
    }

    static float opacityOf(const Node* node) { return node->getDisplayedOpacity() / 255.0f; }

    // Multiplies the node's displayed colour by the drawing's own colour, channel by channel,
    // dropping fractions: 200 by 128 gives 25600 / 255 = 100. White as the own colour leaves the
    // displayed colour unchanged.
    static Color3B tintOf(const Node* node, const Color3B& own = Color3B::WHITE) {
        const Color3B& d = node->getDisplayedColor();
        return {static_cast<uint8_t>(d.r * own.r / 255), static_cast<uint8_t>(d.g * own.g / 255),
                static_cast<uint8_t>(d.b * own.b / 255)};
    }

    // --- Pictures ------------------------------------------------------------------------------------

    // Draws `quad` (node space) from `rectInPixels` of the picture.
    void drawQuad(const cairo_matrix_t& m, const std::string& path, const Color3B& tint, const Rect& rectPx,
                  bool rotated, bool flipX, bool flipY, const Rect& quad, float alpha,
                  cairo_operator_t op = CAIRO_OPERATOR_OVER) {
        const double w = quad.size.width, h = quad.size.height;
        // Beyond skipping invisible work, this keeps the divisions by w and h below away from
        // zero.
        if (w <= 0.0 || h <= 0.0 || alpha <= 0.0f || rectPx.size.width <= 0.0f || rectPx.size.height <= 0.0f)
            return;
        // The store returns the picture with the tint already worked in, so the pattern needs no
        // colour step. The surface is not destroyed here; the pattern made from it is.
        cairo_surface_t* surface = TextureStore::getInstance().tinted(path, tint);
        if (!surface) return;
        const double rx = rectPx.origin.x, ry = rectPx.origin.y;
        const double rw = rectPx.size.width, rh = rectPx.size.height;
        // A flip reverses the direction along an axis (-1) and starts from the far edge (the added
        // 1), so one formula serves both cases.
        const double sx = flipX ? -1.0 : 1.0, fx = flipX ? 1.0 : 0.0;
        const double sy = flipY ? -1.0 : 1.0, fy = flipY ? 1.0 : 0.0;
        const double qx = quad.origin.x, qy = quad.origin.y;
        // Node space to picture pixels (see Picture for the rotated layout).
        cairo_matrix_t p;
        if (!rotated) {
            // A pattern matrix leads from drawing space to picture pixels, the reverse of placing
            // the picture. For quad (0, 0, 50, 20) and source (100, 200, 100, 40), node point (0,
            // 0) maps to (100, 240), the bottom-left of the source, and (50, 20) to (200, 200),
            // its top-right.
            cairo_matrix_init(&p, rw * sx / w, 0.0, 0.0, -rh * sy / h, rx + rw * fx - rw * sx * qx / w,
                              ry + rh - rh * fy + rh * sy * qy / h);
        } else {
            // Here x and y change places: moving right in the node goes down the picture, and
            // moving up goes right. A shown size of 60 by 20 therefore reads an area 20 wide and
            // 60 high, and the node's top-left corner reads the top-right of that area.
            cairo_matrix_init(&p, 0.0, rw * sx / w, rh * sy / h, 0.0, rx + rh * fy - rh * sy * qy / h,
                              ry + rw * fx - rw * sx * qx / w);
        }
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
        cairo_pattern_set_matrix(pattern, &p);
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
        // When the quad shows the entire surface, repeating its edge pixels keeps the bilinear
        // filter from mixing transparency into the border. The width and height comparison swaps
        // for a rotated picture, as its area lies on its side.
        const bool whole = rx == 0.0 && ry == 0.0 &&
                           (rotated ? rh : rw) == cairo_image_surface_get_width(surface) &&
                           (rotated ? rw : rh) == cairo_image_surface_get_height(surface);
        cairo_pattern_set_extend(pattern, whole ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
        fillQuad(m, pattern, op, quad, alpha);
        cairo_pattern_destroy(pattern);
    }

    // Saves the drawing state and clips to `rect` (node space, `m` to the picture); restored by the caller.
    void clipTo(const cairo_matrix_t& m, const Rect& rect) {
        // This save needs one cairo_restore() from the caller; a missing one would leave the clip
        // on later nodes.
        cairo_save(cr_);
        cairo_set_matrix(cr_, &m);
        cairo_new_path(cr_);
        cairo_rectangle(cr_, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
        cairo_clip(cr_);
    }

    // `pattern` over `quad` (node space, `m` to the picture), faded by `alpha`.
    void fillQuad(const cairo_matrix_t& m, cairo_pattern_t* pattern, cairo_operator_t op, const Rect& quad,
                  float alpha) {
        // Matrix, operator, source and clip set below are undone by the restore, so the next
        // drawing does not inherit them.
        cairo_save(cr_);
        cairo_set_matrix(cr_, &m);
        if (op != CAIRO_OPERATOR_OVER) cairo_set_operator(cr_, op);
        cairo_set_source(cr_, pattern);
        cairo_new_path(cr_);
        cairo_rectangle(cr_, quad.origin.x, quad.origin.y, quad.size.width, quad.size.height);
        if (alpha >= 1.0f) {
            cairo_fill(cr_);
        } else {
            // cairo_fill() takes no opacity. The quad therefore becomes a clip, and the pattern is
            // painted through it with the alpha.
            cairo_clip(cr_);
            cairo_paint_with_alpha(cr_, alpha);
        }
        cairo_restore(cr_);
    }

    // Additive (destination factor one) and multiply (zero, source colour) as cairo has them; the rest
    // over. Cairo's multiply equals the product where the picture is opaque, which is how multiplying
    // pictures are made (white leaves what lies beneath).
    static cairo_operator_t operatorOf(const BlendFunc& blend) {
        // A destination factor of one is enough for the additive case, whatever the source factor
        // is.
        if (blend.dst == BlendFactor::ONE) return CAIRO_OPERATOR_ADD;
        if (blend.src == BlendFactor::ZERO && blend.dst == BlendFactor::SRC_COLOR)
            return CAIRO_OPERATOR_MULTIPLY;
        return CAIRO_OPERATOR_OVER;
    }

    // The picture stretched over `dest` (node space), cut to the part of `dest` in `visible` when given.
    void drawPicture(const Node* node, const cairo_matrix_t& m, const Picture& picture, const Rect& dest,
                     const Color3B& tint, float alpha, bool flipX = false, bool flipY = false,
                     const Rect* visible = nullptr) {
        // The two divisions that follow need a non-empty original size.
        if (picture.original.width <= 0.0f || picture.original.height <= 0.0f) return;
        // `dest` stands for the whole untrimmed box, so a trimmed picture covers just its share.
        // With an original width of 100, a corner at 25 and a shown width of 60, a `dest` 200 wide
        // gives kx = 2, and the quad starts 50 in and is 120 wide.
        const float kx = dest.size.width / picture.original.width;
        const float ky = dest.size.height / picture.original.height;
        Vec2 origin = picture.quadOrigin;
        // Flipping mirrors the trimmed margins too: from the corner at 25, with width 60 in a box
        // of 100, the new corner is 100 - 25 - 60 = 15. drawQuad() then flips the pixels inside
        // the quad.
        if (flipX) origin.x = picture.original.width - origin.x - picture.quadSize.width;
        if (flipY) origin.y = picture.original.height - origin.y - picture.quadSize.height;
        const Rect quad{dest.origin.x + origin.x * kx, dest.origin.y + origin.y * ky,
                        picture.quadSize.width * kx, picture.quadSize.height * ky};
        if (visible) clipTo(m, *visible);
        drawQuad(m, *picture.path, tint, picture.rectInPixels, picture.rotated, flipX, flipY, quad, alpha);
        if (visible) cairo_restore(cr_);
        // The bounds cover the part that `visible` lets through, matching the clip used for
        // drawing.
        record(node, m, visible ? intersectLocal(quad, *visible) : quad);
    }

    // Unlike intersect(), an empty overlap gives a rectangle that record() ignores, so a progress
    // picture at zero leaves no bounds.
    static Rect intersectLocal(const Rect& a, const Rect& b) {
        const float x0 = std::max(a.getMinX(), b.getMinX()), y0 = std::max(a.getMinY(), b.getMinY());
        const float x1 = std::min(a.getMaxX(), b.getMaxX()), y1 = std::min(a.getMaxY(), b.getMaxY());
        return x1 > x0 && y1 > y0 ? Rect{x0, y0, x1 - x0, y1 - y0} : Rect{};
    }

    // Draws one of a widget's pictures over `dest`, with the widget's tint and opacity. `visible`
    // cuts the result without squeezing it, which is how sliders and loading bars show a fraction.
    // A picture that cannot be resolved draws and records nothing.
    void drawWidgetPicture(const Node* node, const cairo_matrix_t& m, const ui::WidgetPicture& widgetPicture,
                           const Rect& dest, const Rect* visible = nullptr) {
        Picture picture;
        if (!pictureOf(widgetPicture, picture)) return;
        // A rotated or trimmed frame is stretched whole: its pieces would not lie side by side.
        const bool whole = !picture.rotated && picture.quadOrigin.x == 0.0f && picture.quadOrigin.y == 0.0f &&
                           picture.quadSize.width == picture.original.width &&
                           picture.quadSize.height == picture.original.height;
        if (widgetPicture.isScale9() && whole) {
            drawNine(node, m, picture, widgetPicture.getCapInsets(), dest, visible);
        } else {
            drawPicture(node, m, picture, dest, tintOf(node), opacityOf(node), false, false, visible);
        }
    }

    // A scale-nine picture over `dest`: the corners as they are, the top and bottom edges stretched across,
    // the side edges up and down, the centre both ways. Caps wider or taller than the box shrink in
    // proportion.
    void drawNine(const Node* node, const cairo_matrix_t& m, const Picture& picture, const Rect& insets,
                  const Rect& dest, const Rect* visible) {
        // Works in picture points; the conversion to pixels comes later through px and py.
        const float w = picture.original.width, h = picture.original.height;
        if (w <= 0.0f || h <= 0.0f) return;
        // Insets without area fall back to thirds: a picture 30 by 30 gets the centre (10, 10, 10,
        // 10) and caps of 10 on every side.
        const Rect centre = insets.size.width > 0.0f && insets.size.height > 0.0f
                                ? insets
                                : Rect{w / 3.0f, h / 3.0f, w / 3.0f, h / 3.0f};
        // The insets give the centre's rectangle with y down from the top, so its origin is the
        // left and top cap. Clamping the right and bottom caps to what is left over keeps the two
        // caps of an axis from exceeding the picture.
        const float left = std::clamp(centre.origin.x, 0.0f, w);
        const float right = std::clamp(w - centre.getMaxX(), 0.0f, w - left);
        const float top = std::clamp(centre.origin.y, 0.0f, h);
        const float bottom = std::clamp(h - centre.getMaxY(), 0.0f, h - top);
        // Caps of 10 and 10 in a box 15 wide give kx = 0.75, so both become 7.5 and the centre
        // column has no width. In a box of 20 or more they keep their size. The two axes are
        // treated separately.
        const float kx = left + right > dest.size.width ? dest.size.width / (left + right) : 1.0f;
        const float ky = top + bottom > dest.size.height ? dest.size.height / (top + bottom) : 1.0f;
        // Picture points (x right, y down) and node space (y up), both from the top-left corner.
        const float sx[4] = {0.0f, left, w - right, w};
        const float sy[4] = {0.0f, top, h - bottom, h};
        // Four grid lines per axis bound three strips. With caps of 10 and a `dest` of (0, 0, 100,
        // 50), the lines are 0, 10, 90, 100 across and 50, 40, 10, 0 downward.
        const float dx[4] = {dest.getMinX(), dest.getMinX() + left * kx, dest.getMaxX() - right * kx,
                             dest.getMaxX()};
        const float dy[4] = {dest.getMaxY(), dest.getMaxY() - top * ky, dest.getMinY() + bottom * ky,
                             dest.getMinY()};
        // Pixels per point of the picture, which lets the source rectangles follow a texture of
        // higher resolution than its size in points.
        const float px = picture.rectInPixels.size.width / w, py = picture.rectInPixels.size.height / h;
        const Color3B tint = tintOf(node);
        const float alpha = opacityOf(node);
        // One clip spans the nine pieces, so a cut through the middle of the box hits them at the
        // same place.
        if (visible) clipTo(m, *visible);
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                const Rect source{picture.rectInPixels.origin.x + sx[column] * px,
                                  picture.rectInPixels.origin.y + sy[row] * py,
                                  (sx[column + 1] - sx[column]) * px, (sy[row + 1] - sy[row]) * py};
                // dy falls as the row number rises, so the lower edge of a piece is the next line,
                // and the height is the difference taken the other way round.
                const Rect quad{dx[column], dy[row + 1], dx[column + 1] - dx[column], dy[row] - dy[row + 1]};
                // Strips of zero width or height, from absent caps or a vanished centre, are
                // dropped inside drawPiece().
                drawPiece(m, *picture.path, tint, source, quad, alpha);
            }
        }
        if (visible) cairo_restore(cr_);
        // Reported as a single box for the node and not piece by piece.
        record(node, m, visible ? intersectLocal(dest, *visible) : dest);
    }

    // `rectPx` of the picture stretched over `quad` (node space), its edge texels repeated outwards so
    // that pieces side by side meet without a seam.
    void drawPiece(const cairo_matrix_t& m, const std::string& path, const Color3B& tint, const Rect& rectPx,
                   const Rect& quad, float alpha) {
        const double w = quad.size.width, h = quad.size.height;
        const double rw = rectPx.size.width, rh = rectPx.size.height;
        if (w <= 0.0 || h <= 0.0 || rw <= 0.0 || rh <= 0.0 || alpha <= 0.0f) return;
        cairo_surface_t* surface = TextureStore::getInstance().tinted(path, tint);
        if (!surface) return;
        // A sub-surface ends at the piece's own edges, so the filter repeats those edges and does
        // not pick up the neighbouring piece.
        cairo_surface_t* piece =
            cairo_surface_create_for_rectangle(surface, rectPx.origin.x, rectPx.origin.y, rw, rh);
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(piece);
        cairo_matrix_t p;
        // Coordinates are relative to the sub-surface, hence no source origin. The top of the
        // quad, y = origin + h, maps to row 0, and its bottom to row rh.
        cairo_matrix_init(&p, rw / w, 0.0, 0.0, -rh / h, -quad.origin.x * rw / w,
                          (quad.origin.y + h) * rh / h);
        cairo_pattern_set_matrix(pattern, &p);
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        fillQuad(m, pattern, CAIRO_OPERATOR_OVER, quad, alpha);
        // The pattern and the sub-surface are created per call, and both references are released
        // here; the tinted surface beneath stays with the store.
        cairo_pattern_destroy(pattern);
        cairo_surface_destroy(piece);
    }

    // Draws a sprite in one of two ways: as a filled rectangle when it has no texture, otherwise
    // as the texture rectangle placed at the sprite's offset position. A texture without an image
    // draws and records nothing.
    void drawSprite(const Sprite* sprite, const cairo_matrix_t& m) {
        const Size& content = sprite->getContentSize();
        Texture2D* texture = sprite->getTexture();
        const float alpha = opacityOf(sprite);
        if (!texture) {
            // A texture-less sprite is a rectangle of its colour.
            const Rect& rect = sprite->getTextureRect();
            const Rect quad{sprite->getOffsetPosition().x, sprite->getOffsetPosition().y, rect.size.width,
                            rect.size.height};
            fillRect(m, quad, sprite->getDisplayedColor(), alpha);
            record(sprite, m, quad);
            return;
        }
        if (!texture->hasImage()) return;
        // Texture rectangles are in points, and the content scale factor turns them into pixels. A
        // factor that is zero or negative counts as 1, so the source rectangle cannot collapse.
        const float csf = Director::getInstance()->getContentScaleFactor() > 0.0f
                              ? Director::getInstance()->getContentScaleFactor()
                              : 1.0f;
        const Rect& rect = sprite->getTextureRect();
        // With a factor of 2, the rectangle (10, 20, 50, 40) in points reads pixels (20, 40, 100,
        // 80), while the quad below keeps the size of 50 by 40.
        const Rect rectPx{rect.origin.x * csf, rect.origin.y * csf, rect.size.width * csf,
                          rect.size.height * csf};
        const Rect quad{sprite->getOffsetPosition().x, sprite->getOffsetPosition().y, rect.size.width,
                        rect.size.height};
        // The blend function is honoured for sprites here; the other callers of drawQuad() use the
        // default of drawing over.
        drawQuad(m, texture->getPath(), tintOf(sprite), rectPx, sprite->isTextureRectRotated(),
                 sprite->isFlippedX(), sprite->isFlippedY(), quad, alpha, operatorOf(sprite->getBlendFunc()));
        (void)content;
        record(sprite, m, quad);
    }

    // Draws a tile layer as one quad per occupied cell, row by row, under the layer's single tint
    // and opacity. Later rows therefore cover earlier ones where tiles overlap.
    void drawTiles(const TMXLayer* layer, const cairo_matrix_t& m) {
        Texture2D* texture = layer->getTexture();
        if (!texture || !texture->hasImage()) return;
        const float csf = Director::getInstance()->getContentScaleFactor() > 0.0f
                              ? Director::getInstance()->getContentScaleFactor()
                              : 1.0f;
        const Size& size = layer->getLayerSize();
        const int columns = static_cast<int>(size.width), rows = static_cast<int>(size.height);
        const std::vector<uint32_t>& tiles = layer->getTiles();
        const Color3B tint = tintOf(layer);
        const float alpha = opacityOf(layer);
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                const size_t index =
                    static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(column);
                // The grid size and the tile list come from separate getters; this keeps the read
                // inside the list.
                if (index >= tiles.size()) return;
                // The upper bits of a tile value carry flip flags. The mask leaves the tile's
                // number, and 0 stands for an empty cell.
                const uint32_t gid = tiles[index] & kTMXFlippedMask;
                if (gid == 0) continue;
                const Rect rect = layer->getTileSet()->getRectForGID(gid);
                const Vec2 at = layer->getPositionAt({static_cast<float>(column), static_cast<float>(row)});
                // The tile set's rectangle is used as pixels, so the size is divided here where
                // drawSprite() multiplies: a tile of 64 pixels at factor 2 covers 32 points.
                const Rect quad{at.x, at.y, rect.size.width / csf, rect.size.height / csf};
                drawQuad(m, texture->getPath(), tint, rect, false,
                         (tiles[index] & kTMXTileHorizontalFlag) != 0,
                         (tiles[index] & kTMXTileVerticalFlag) != 0, quad, alpha);
            }
        }
        // One entry stands for the layer's whole content box, empty cells included.
        record(layer, m, {0.0f, 0.0f, layer->getContentSize().width, layer->getContentSize().height});
    }

    // --- Shapes --------------------------------------------------------------------------------------

    void fillRect(const cairo_matrix_t& m, const Rect& r, const Color3B& color, float alpha) {
        if (alpha <= 0.0f || r.size.width <= 0.0f || r.size.height <= 0.0f) return;
        // Matrix and source are left set on the context; this works because each drawing routine
        // sets its own before it draws.
        cairo_set_matrix(cr_, &m);
        cairo_set_source_rgba(cr_, color.r / 255.0, color.g / 255.0, color.b / 255.0, alpha);
        cairo_new_path(cr_);
        cairo_rectangle(cr_, r.origin.x, r.origin.y, r.size.width, r.size.height);
        cairo_fill(cr_);
    }

    // Paints a linear gradient over the layer's content box, along the layer's direction vector.
    void drawGradient(const LayerGradient* layer, const cairo_matrix_t& m) {
        const Size& size = layer->getContentSize();
        if (size.width <= 0.0f || size.height <= 0.0f) return;
        Vec2 u = layer->getVector();
        const float length = std::sqrt(u.x * u.x + u.y * u.y);
        // The vector's length has no effect, as it is normalised. A zero vector would divide by
        // zero, so it becomes straight down.
        u = length > 0.0f ? Vec2(u.x / length, u.y / length) : Vec2(0.0f, -1.0f);
        // Half the box's extent measured along the direction, so the gradient line reaches just as
        // far as the outermost corners. For a box 100 by 50 and direction (0.6, 0.8) it is (60 +
        // 40) / 2 = 50. For (0, -1) it is 25, and the line runs from y = 50 down to y = 0.
        const float half = (std::fabs(u.x) * size.width + std::fabs(u.y) * size.height) / 2.0f;
        const Vec2 c{size.width / 2.0f, size.height / 2.0f};
        cairo_pattern_t* pattern = cairo_pattern_create_linear(c.x - u.x * half, c.y - u.y * half,
                                                               c.x + u.x * half, c.y + u.y * half);
        const float alpha = opacityOf(layer);
        const Color3B start = layer->getDisplayedColor();
        const Color3B end = layer->getEndColor();
        // Opacity at an end is its own opacity times the node's: 128 at the start with the node at
        // half gives about 0.25.
        cairo_pattern_add_color_stop_rgba(pattern, 0.0, start.r / 255.0, start.g / 255.0, start.b / 255.0,
                                          layer->getStartOpacity() / 255.0 * alpha);
        cairo_pattern_add_color_stop_rgba(pattern, 1.0, end.r / 255.0, end.g / 255.0, end.b / 255.0,
                                          layer->getEndOpacity() / 255.0 * alpha);
        cairo_set_matrix(cr_, &m);
        cairo_set_source(cr_, pattern);
        cairo_new_path(cr_);
        cairo_rectangle(cr_, 0.0, 0.0, size.width, size.height);
        cairo_fill(cr_);
        cairo_pattern_destroy(pattern);
        record(layer, m, {0.0f, 0.0f, size.width, size.height});
    }

    // Draw node colours are floats, so the product with the node's opacity is clamped before it
    // reaches cairo.
    void setColor(const Color4F& c, float alpha) {
        cairo_set_source_rgba(cr_, c.r, c.g, c.b, std::clamp(c.a * alpha, 0.0f, 1.0f));
    }

    // Draws the stored primitives in list order, each from its own path, and gathers one box
    // around them for the bounds. Points are in node space, so line widths scale with the node.
    void drawPrimitives(const DrawNode* node, const cairo_matrix_t& m) {
        const float alpha = opacityOf(node);
        cairo_save(cr_);
        cairo_set_matrix(cr_, &m);
        // Starting inside out makes the first point set all four edges, and a node with nothing to
        // draw fails the x1 > x0 test at the end.
        float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
        for (const DrawNode::Primitive& p : node->getPrimitives()) {
            if (p.points.empty()) continue;
            cairo_new_path(cr_);
            cairo_move_to(cr_, p.points[0].x, p.points[0].y);
            for (size_t k = 1; k < p.points.size(); ++k) cairo_line_to(cr_, p.points[k].x, p.points[k].y);
            float grow = 0.0f;
            switch (p.type) {
                case DrawNode::PrimitiveType::POLYGON:
                    cairo_close_path(cr_);
                    setColor(p.fillColor, alpha);
                    if (p.width > 0.0f) {
                        // A plain fill would consume the path that the border stroke still needs.
                        cairo_fill_preserve(cr_);
                        setColor(p.borderColor, alpha);
                        // A stroke is centred on the path, so twice the width puts the full border
                        // width outside the edge; the other half covers the rim of the fill.
                        // `grow` widens the bounds by that outer part.
                        cairo_set_line_width(cr_, 2.0 * p.width);
                        cairo_set_line_join(cr_, CAIRO_LINE_JOIN_MITER);
                        cairo_stroke(cr_);
                        grow = p.width;
                    } else {
                        cairo_fill(cr_);
                    }
                    break;
                case DrawNode::PrimitiveType::LINE:
                    setColor(p.fillColor, alpha);
                    // A floor of half a unit keeps lines of zero width visible.
                    cairo_set_line_width(cr_, std::max(p.width, 0.5f));
                    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
                    cairo_stroke(cr_);
                    grow = p.width / 2.0f;
                    break;
                case DrawNode::PrimitiveType::SEGMENT:
                    setColor(p.fillColor, alpha);
                    // For segments the width acts as a radius: 3 gives a stroke 6 wide with round
                    // ends of radius 3, and the bounds grow by 3.
                    cairo_set_line_width(cr_, 2.0 * p.width);
                    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
                    cairo_stroke(cr_);
                    grow = p.width;
                    break;
            }
            for (const Vec2& v : p.points) {
                // Points are widened by the stroke's reach on both axes.
                x0 = std::min(x0, v.x - grow), y0 = std::min(y0, v.y - grow);
                x1 = std::max(x1, v.x + grow), y1 = std::max(y1, v.y + grow);
            }
        }
        cairo_restore(cr_);
        if (x1 > x0) record(node, m, {x0, y0, x1 - x0, y1 - y0});
    }

    // --- Text ----------------------------------------------------------------------------------------

    struct TextStyle {
        // Null means that no text is drawn, as drawLines() returns at once.
        Font* font = nullptr;
        float size = 0.0f;
        Color4B color = Color4B::WHITE;
        // Thickness outside the glyph edge, in node units. drawLines() uses it as the margin of
        // the box too.
        float outline = 0.0f;
        Color4B outlineColor = Color4B::BLACK;
        TextHAlignment h = TextHAlignment::LEFT;
        TextVAlignment v = TextVAlignment::TOP;
    };

    // Lines laid out in `box` (node space) as the label measured them: `pad` in from every side.
    void drawLines(const Node* node, const cairo_matrix_t& m, const std::vector<Label::Line>& lines,
                   const TextStyle& style, const Size& box, const std::string& text) {
        // Without a font the text leaves no bounds either, although its node still takes up the
        // size it was measured at.
        if (!style.font || lines.empty() || style.size <= 0.0f) return;
        Font& font = *style.font;
        const float lineHeight = font.lineHeightEm() * style.size;
        const float pad = style.outline;
        const float blockHeight = lineHeight * static_cast<float>(lines.size());
        // Upper edge of the block of lines. In a box 100 high with two lines of 20 and no outline,
        // it is 100 at the top, (100 + 40) / 2 = 70 centred, and 40 at the bottom. Text taller
        // than the box is not cut and overflows on the sides away from its alignment.
        const float top = style.v == TextVAlignment::TOP      ? box.height - pad
                          : style.v == TextVAlignment::CENTER ? (box.height + blockHeight) / 2.0f
                                                              : pad + blockHeight;
        const float ascent = font.ascenderEm() * style.size;
        // Leading that the font's line height adds beyond ascender and descender. At size 20 with
        // 1.2, 0.88 and 0.12, it is 24 - 20 = 4.
        const float gap = lineHeight - (font.ascenderEm() + font.descenderEm()) * style.size;
        cairo_set_font_face(cr_, font.cairoFace());
        cairo_set_font_size(cr_, style.size);
        float x0 = INFINITY, x1 = -INFINITY;
        std::vector<cairo_glyph_t> glyphs;
        for (size_t i = 0; i < lines.size(); ++i) {
            const Label::Line& line = lines[i];
            const float lineTop = top - lineHeight * static_cast<float>(i);
            // Half of the leading goes above the glyphs: with the numbers above, the baseline lies
            // 2 + 17.6 = 19.6 below the line's top.
            const float baseline = lineTop - gap / 2.0f - ascent;
            // Alignment uses the width stored in the line, so it is right only when the line was
            // measured with the same font and size as `style`.
            const float x = style.h == TextHAlignment::LEFT     ? pad
                            : style.h == TextHAlignment::CENTER ? (box.width - line.width) / 2.0f
                                                                : box.width - pad - line.width;
            x0 = std::min(x0, x), x1 = std::max(x1, x + line.width);
            glyphs.clear();
            double pen = 0.0;
            // Positions are summed here and handed to cairo as absolute offsets, so cairo's own
            // advances play no part. A character of 0.6 em at size 20 moves the pen by 12.
            for (char32_t c : line.chars) {
                const Font::Glyph& g = font.glyph(c);
                glyphs.push_back({g.index, pen, 0.0});
                pen += static_cast<double>(g.advanceEm) * style.size;
            }
            // A blank line draws nothing but still takes its height, since positions depend on the
            // line number.
            if (glyphs.empty()) continue;
            // Set afresh for each line, because the translate and the scale below would otherwise
            // build up from line to line.
            cairo_set_matrix(cr_, &m);
            cairo_translate(cr_, x, baseline);
            cairo_scale(cr_, 1.0, -1.0);  // glyphs are drawn y down
            if (style.outline > 0.0f && style.outlineColor.a > 0) {
                cairo_new_path(cr_);
                cairo_glyph_path(cr_, glyphs.data(), static_cast<int>(glyphs.size()));
                const Color4B& o = style.outlineColor;
                cairo_set_source_rgba(cr_, o.r / 255.0, o.g / 255.0, o.b / 255.0,
                                      o.a / 255.0 * opacityOf(node));
                // The stroke straddles the outline of the glyph, so it is twice as wide. The fill
                // drawn afterwards covers the inner half, which is why the outline comes first.
                cairo_set_line_width(cr_, 2.0 * style.outline);
                cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
                cairo_stroke(cr_);
            }
            const Color4B& c = style.color;
            cairo_set_source_rgba(cr_, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0 * opacityOf(node));
            cairo_show_glyphs(cr_, glyphs.data(), static_cast<int>(glyphs.size()));
        }
        // Zero-width text, such as blank lines alone, is not reported. The box includes the
        // outline margin, and the text goes along with it.
        if (x1 > x0)
            record(node, m, {x0 - pad, top - blockHeight - pad, x1 - x0 + 2 * pad, blockHeight + 2 * pad},
                   text);
    }

    // Alpha is passed through, because drawLines() multiplies the node's opacity in separately;
    // adding it here would fade the text twice.
    static Color4B tinted(const Color4B& color, const Color3B& tint) {
        return {static_cast<uint8_t>(color.r * tint.r / 255), static_cast<uint8_t>(color.g * tint.g / 255),
                static_cast<uint8_t>(color.b * tint.b / 255), color.a};
    }

    // Splits at line feeds and does not wrap to a width. There is at least one line, and a
    // trailing line feed adds an empty one: "a\n" gives two lines. Widths come from the text
    // metrics for the named font, the same name the callers pass to Font::forName().
    static std::vector<Label::Line> splitLines(const std::string& text, float size,
                                               const std::string& fontName) {
        std::vector<Label::Line> lines(1);
        for (char32_t c : TextMetrics::decodeUtf8(text)) {
            if (c == U'\n') {
                lines.emplace_back();
                continue;
            }
            lines.back().chars.push_back(c);
            lines.back().width += TextMetrics::advance(c, size, fontName);
        }
        return lines;
    }

    // Draws a label from the pictures of a bitmap font. The label supplies lines and alignment;
    // `owner` supplies tint, opacity and the node named in the bounds, and differs from the label
    // when a widget uses one for measuring. The label's configuration must exist, which
    // drawLabel() checks.
    void drawBitmapLines(const Label* label, const Node* owner, const cairo_matrix_t& m, const Size& box) {
        const BMFontConfiguration& config = *label->getBMFontConfiguration();
        const std::vector<Label::Line> lines = label->getLines();
        const float lineHeight = static_cast<float>(config.lineHeight);
        const float blockHeight = lineHeight * static_cast<float>(lines.size());
        const TextVAlignment v = label->getVerticalAlignment();
        // Same rule as in drawLines() but without an outline margin, and with line heights taken
        // from the font configuration unscaled.
        const float top = v == TextVAlignment::TOP      ? box.height
                          : v == TextVAlignment::CENTER ? (box.height + blockHeight) / 2.0f
                                                        : blockHeight;
        const Color3B tint = tintOf(owner);
        const float alpha = opacityOf(owner);
        float x0 = INFINITY, x1 = -INFINITY;
        for (size_t i = 0; i < lines.size(); ++i) {
            const Label::Line& line = lines[i];
            const float lineTop = top - lineHeight * static_cast<float>(i);
            const TextHAlignment h = label->getHorizontalAlignment();
            float pen = h == TextHAlignment::LEFT     ? 0.0f
                        : h == TextHAlignment::CENTER ? (box.width - line.width) / 2.0f
                                                      : box.width - line.width;
            x0 = std::min(x0, pen), x1 = std::max(x1, pen + line.width);
            for (char32_t c : line.chars) {
                auto found = config.glyphs.find(c);
                if (found != config.glyphs.end()) {
                    const BMFontConfiguration::Glyph& g = found->second;
                    // Glyphs without a picture, for instance a space of zero size, and pages that
                    // are out of range or unnamed are skipped; the pen still moves on.
                    if (g.width > 0 && g.height > 0 && g.page >= 0 &&
                        static_cast<size_t>(g.page) < config.pages.size() &&
                        !config.pages[static_cast<size_t>(g.page)].empty()) {
                        // The y offset counts downward from the line's top, while node space runs
                        // up: a top of 40, an offset of 5 and a height of 20 put the quad between
                        // 15 and 35.
                        const Rect quad{
                            pen + static_cast<float>(g.xoffset),
                            lineTop - static_cast<float>(g.yoffset) - static_cast<float>(g.height),
                            static_cast<float>(g.width), static_cast<float>(g.height)};
                        const Rect rect{static_cast<float>(g.x), static_cast<float>(g.y),
                                        static_cast<float>(g.width), static_cast<float>(g.height)};
                        drawQuad(m, config.directory + config.pages[static_cast<size_t>(g.page)], tint, rect,
                                 false, false, false, quad, alpha);
                    }
                }
                // Outside the lookup, so a character the font lacks leaves the gap that
                // advanceOf() reports.
                pen += static_cast<float>(config.advanceOf(c));
            }
        }
        if (x1 > x0) record(owner, m, {x0, top - blockHeight, x1 - x0, blockHeight}, label->getString());
    }

    // Chooses between bitmap glyphs and the outline font. `box` is the area to align in, passed
    // separately because it belongs to `owner`.
    void drawLabel(const Label* label, const Node* owner, const cairo_matrix_t& m, const Size& box) {
        if (label->getString().empty()) return;
        if (label->getLabelType() == Label::LabelType::BMFONT && label->getBMFontConfiguration()) {
            drawBitmapLines(label, owner, m, box);
            return;
        }
        TextStyle style;
        // True here means a bitmap label whose configuration is absent; it is drawn with the
        // default font at the bitmap default size, without an outline.
        const bool bitmap = label->getLabelType() == Label::LabelType::BMFONT;
        style.font = bitmap ? Font::defaultFont() : Font::forName(label->getFontName());
        style.size = bitmap ? Label::kDefaultBMFontSize : label->getSystemFontSize();
        // Bitmap fonts take the node colour; the others their text colour tinted by it.
        style.color = bitmap ? Color4B(tintOf(owner), 255) : tinted(label->getTextColor(), tintOf(owner));
        if (!bitmap) {
            style.outline = static_cast<float>(label->getOutlineSize());
            style.outlineColor = label->getOutlineColor();
        }
        style.h = label->getHorizontalAlignment();
        style.v = label->getVerticalAlignment();
        // The label's own lines are used and not split anew, so wrapping done by the label is
        // kept.
        drawLines(owner, m, label->getLines(), style, box, label->getString());
    }

    // --- Widgets -------------------------------------------------------------------------------------

    static Rect contentRect(const Node* node) {
        return {0.0f, 0.0f, node->getContentSize().width, node->getContentSize().height};
    }

    // Draws the picture for the button's current state, then the title centred over it. A missing
    // picture does not hold back the title.
    void drawButton(const ui::Button* button, const cairo_matrix_t& m) {
        drawWidgetPicture(button, m, button->getCurrentPicture(), contentRect(button));
        if (button->getTitleText().empty()) return;
        TextStyle style;
        style.font = Font::forName(button->getTitleFontName());
        style.size = button->getTitleFontSize();
        // The title colour has no alpha of its own; 255 leaves the fading to the node's opacity in
        // drawLines().
        style.color = Color4B(tintOf(button, button->getTitleColor()), 255);
        style.h = TextHAlignment::CENTER;
        style.v = TextVAlignment::CENTER;
        drawLines(button, m, splitLines(button->getTitleText(), style.size, button->getTitleFontName()),
                  style, button->getContentSize(), button->getTitleText());
    }

    // Draws bar, filled part and knob, in that order so the knob ends up on top.
    void drawSlider(const ui::Slider* slider, const cairo_matrix_t& m) {
        const Rect all = contentRect(slider);
        drawWidgetPicture(slider, m, slider->getBarPicture(), all);
        // The floor of 1 prevents a division by zero when the maximum is 0. At 30 of 100 on a bar
        // 200 wide, the fill and the knob's centre reach 60.
        const float fraction = static_cast<float>(slider->getPercent()) /
                               static_cast<float>(std::max(1, slider->getMaxPercent()));
        const Rect filled{0.0f, 0.0f, all.size.width * fraction, all.size.height};
        // The progress picture is laid over the full bar and cut at `filled`, so it lines up with
        // the bar beneath at any value.
        drawWidgetPicture(slider, m, slider->getProgressBarPicture(), all, &filled);
        drawKnob(slider, m, slider->getBallPicture(), {all.size.width * fraction, all.size.height / 2.0f});
    }

    void drawKnob(const Node* node, const cairo_matrix_t& m, const ui::WidgetPicture& knob, const Vec2& at) {
        const Size& size = knob.getSize();
        // Centres the knob on `at`; near either end of the bar half of it extends past the content
        // box, where nothing here cuts it.
        drawWidgetPicture(node, m, knob,
                          {at.x - size.width / 2.0f, at.y - size.height / 2.0f, size.width, size.height});
    }

    // Like drawSlider(), but the value lies in a float range that need not start at zero.
    void drawControlSlider(const ui::ControlSlider* slider, const cairo_matrix_t& m) {
        const Rect all = contentRect(slider);
        drawWidgetPicture(slider, m, slider->getBackgroundPicture(), all);
        const float range = slider->getMaximumValue() - slider->getMinimumValue();
        // For a range of -10 to 10, the value 5 gives 15 / 20 = 0.75. An empty or reversed range
        // counts as 0 and avoids a division by zero.
        const float fraction = range > 0.0f ? (slider->getValue() - slider->getMinimumValue()) / range : 0.0f;
        const Rect filled{0.0f, 0.0f, all.size.width * fraction, all.size.height};
        drawWidgetPicture(slider, m, slider->getProgressPicture(), all, &filled);
        drawKnob(slider, m, slider->getKnobPicture(), {all.size.width * fraction, all.size.height / 2.0f});
    }

    void drawLoadingBar(const ui::LoadingBar* bar, const cairo_matrix_t& m) {
        const Rect all = contentRect(bar);
        const float width = all.size.width * bar->getPercent() / 100.0f;
        // The direction names the side the bar starts from. At 25 percent of a width of 200, LEFT
        // shows 0 to 50, and the other direction shows 150 to 200.
        const Rect shown = bar->getDirection() == ui::LoadingBar::Direction::LEFT
                               ? Rect{0.0f, 0.0f, width, all.size.height}
                               : Rect{all.size.width - width, 0.0f, width, all.size.height};
        if (width > 0.0f) drawWidgetPicture(bar, m, bar->getPicture(), all, &shown);
    }

    // Draws the background, then the entered text or, when that is empty, the placeholder with its
    // own font, size and colour. The text is centred vertically and keeps the left alignment of
    // TextStyle.
    void drawEditBox(const ui::EditBox* box, const cairo_matrix_t& m) {
        drawWidgetPicture(box, m, box->getBackgroundPicture(), contentRect(box));
        const bool placeholder = box->getText().empty();
        const std::string& text = placeholder ? box->getPlaceHolder() : box->getText();
        if (text.empty()) return;
        TextStyle style;
        const std::string& fontName = placeholder ? box->getPlaceholderFontName() : box->getFontName();
        style.font = Font::forName(fontName);
        style.size = placeholder ? box->getPlaceholderFontSize() : box->getFontSize();
        style.color = tinted(placeholder ? box->getPlaceholderFontColor() : box->getFontColor(), tintOf(box));
        style.v = TextVAlignment::CENTER;
        drawLines(box, m, splitLines(text, style.size, fontName), style, box->getContentSize(), text);
    }

    // Alignment stays at TextStyle's defaults, top left, with the outline as the margin.
    void drawText(const ui::Text* text, const cairo_matrix_t& m) {
        TextStyle style;
        style.font = Font::forName(text->getFontName());
        style.size = text->getFontSize();
        style.color = tinted(text->getTextColor(), tintOf(text));
        style.outline = static_cast<float>(text->getOutlineSize());
        style.outlineColor = text->getOutlineColor();
        drawLines(text, m, splitLines(text->getString(), style.size, text->getFontName()), style,
                  text->getContentSize(), text->getString());
    }

    // Measured by its label when it names a font file, else by the text metrics at the bitmap size.
    void drawTextBMFont(const ui::TextBMFont* text, const cairo_matrix_t& m) {
        const Label* label = text->getMetricsLabel();
        // The label is passed as the source of the glyphs while this widget stays the owner, so
        // tint, opacity and bounds are the widget's.
        if (!text->getFntFile().empty() && label) {
            drawLabel(label, text, m, text->getContentSize());
            return;
        }
        if (text->getString().empty()) return;
        TextStyle style;
        style.font = Font::defaultFont();
        style.size = Label::kDefaultBMFontSize;
        style.color = Color4B(tintOf(text), 255);
        // The empty font name makes the measuring follow the default font, matching the face
        // chosen above.
        drawLines(text, m, splitLines(text->getString(), style.size, ""), style, text->getContentSize(),
                  text->getString());
    }

    // An animation part shows the sprite frame its cell names, centred on the part: a project's cell
    // sheet (loaded when the project was registered) names its frames "MAP/CELL", other sheets by the
    // cell's name.
    void notePartCells(const ss::Player* player) {
        SpriteFrameCache* frames = SpriteFrameCache::getInstance();
        for (int i = 0; i < player->getPartCount(); ++i) {
            const std::string name = player->getPartName(i);
            const Node* part = player->getPartSprite(name, i);
            // Parts without a node, or whose cell is empty, are not entered in the map, and
            // drawPart() then shows nothing for them.
            if (!part) continue;
            const ss::CellRef cell = player->getPartCell(name);
            if (cell.empty()) continue;
            // The qualified name goes first, so that equal cell names in two maps do not get mixed
            // up.
            SpriteFrame* frame = frames->getSpriteFrameByName(cell.map + "/" + cell.cell);
            if (!frame) frame = frames->getSpriteFrameByName(cell.cell);
            if (frame) partFrames_[part] = frame;
        }
    }

    void drawPart(const Node* part, const cairo_matrix_t& m) {
        auto found = partFrames_.find(part);
        if (found == partFrames_.end()) return;
        Picture picture;
        if (!pictureOfFrame(found->second, picture)) return;
        const Size& size = picture.original;
        // The node's origin is the middle of the picture: a frame of 40 by 20 covers (-20, -10) to
        // (20, 10). The untrimmed size is used, so trimming does not shift the part.
        drawPicture(part, m, picture, {-size.width / 2.0f, -size.height / 2.0f, size.width, size.height},
                    tintOf(part), opacityOf(part));
    }

    // Hands a recorded node to the routine for its kind. The static casts rely on kindOf() having
    // proved the class with a dynamic cast.
    void draw(const Node* node, Kind kind, const cairo_matrix_t& m) {
        switch (kind) {
            case Kind::SPRITE:
                drawSprite(static_cast<const Sprite*>(node), m);
                break;
            case Kind::LABEL:
                drawLabel(static_cast<const Label*>(node), node, m, node->getContentSize());
                break;
            case Kind::LAYER_GRADIENT:
                drawGradient(static_cast<const LayerGradient*>(node), m);
                break;
            case Kind::LAYER_COLOR:
                fillRect(m, contentRect(node), node->getDisplayedColor(), opacityOf(node));
                record(node, m, contentRect(node));
                break;
            case Kind::DRAW_NODE:
                drawPrimitives(static_cast<const DrawNode*>(node), m);
                break;
            case Kind::TILE_LAYER:
                drawTiles(static_cast<const TMXLayer*>(node), m);
                break;
            case Kind::BUTTON:
                drawButton(static_cast<const ui::Button*>(node), m);
                break;
            case Kind::IMAGE_VIEW:
                drawWidgetPicture(node, m, static_cast<const ui::ImageView*>(node)->getPicture(),
                                  contentRect(node));
                break;
            case Kind::CHECK_BOX: {
                const auto* box = static_cast<const ui::CheckBox*>(node);
                drawWidgetPicture(node, m, box->getBackgroundPicture(), contentRect(node));
                // Drawn after the background so that the mark lies on top of it.
                if (box->isSelected()) drawWidgetPicture(node, m, box->getCrossPicture(), contentRect(node));
                break;
            }
            case Kind::LOADING_BAR:
                drawLoadingBar(static_cast<const ui::LoadingBar*>(node), m);
                break;
            case Kind::SLIDER:
                drawSlider(static_cast<const ui::Slider*>(node), m);
                break;
            case Kind::CONTROL_SLIDER:
                drawControlSlider(static_cast<const ui::ControlSlider*>(node), m);
                break;
            case Kind::TEXT:
                drawText(static_cast<const ui::Text*>(node), m);
                break;
            case Kind::TEXT_BMFONT:
                drawTextBMFont(static_cast<const ui::TextBMFont*>(node), m);
                break;
            case Kind::EDIT_BOX:
                drawEditBox(static_cast<const ui::EditBox*>(node), m);
                break;
            case Kind::PLAIN:
                // Parts of an animation player are found among the plain nodes by looking them up
                // in the map; with no player in the tree the lookup is skipped.
                if (!partFrames_.empty()) drawPart(node, m);
                break;
            // Clipping nodes, layouts, animation players and transitions end here: they shape the
            // walk in visit() but draw nothing of their own.
            default:
                break;
        }
    }

    Rect area_;
    float scale_;
    // Held by reference, so the options must outlive the canvas.
    const RenderOptions& options_;
    int width_ = 0;
    int height_ = 0;
    // Backs surface_ directly, from construction until image() moves it out.
    std::vector<uint8_t> pixels_;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    cairo_font_options_t* fontOptions_ = nullptr;
    cairo_matrix_t worldToDevice_;
    // The current clip's box in picture pixels (for the drawn bounds).
    Rect clip_;
    // Filled during the walk and read during drawing. The frame pointers are borrowed, so the
    // frames must stay in place until the drawing ends.
    std::unordered_map<const Node*, SpriteFrame*> partFrames_;
    // A clipper's region, in its node space, over what its subtree draws.
    struct ClipRegion {
        // Node space of the clipper to pixels, fixed at the time it was visited.
        cairo_matrix_t m;
        Rect rect;
    };
    // A node to draw, with the clips over it; drawn once the walk is done, in global z order.
    struct Command {
        const Node* node;
        Kind kind;
        cairo_matrix_t m;
        std::vector<ClipRegion> clips;
        // Upright box around the clips above, copied into clip_ before the node is drawn.
        Rect clipBox;
    };
    // Works as a stack: visit() pushes on entering a clipper and pops on leaving it, so it is
    // empty again when the walk ends.
    std::vector<ClipRegion> clips_;
    std::vector<Command> commands_;
};

}  // namespace

Image Renderer::render(const Node* node, const Rect& area, float scale, const RenderOptions& options) {
    // Cleared before the checks, so a refused request does not leave bounds from an earlier
    // picture.
    if (options.bounds) options.bounds->clear();
    // Rounding a NaN or an infinite value has no defined result, so these are refused before
    // lround() is reached. Callers get an empty Image.
    if (!std::isfinite(scale) || scale <= 0.0f || !std::isfinite(area.size.width) ||
        !std::isfinite(area.size.height)) {
        return {};
    }
    const long width = std::lround(area.size.width * scale);
    const long height = std::lround(area.size.height * scale);
    // Tested after rounding: a width of 0.4 pixels rounds to 0 and is refused, while 0.5 rounds to
    // 1 and is drawn.
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return {};
    Canvas canvas(area, scale, options);
    // Without a node the picture is just the background colour.
    if (node) canvas.drawRoot(node);
    return canvas.image();
}

Image Renderer::renderNode(const Node* node, const RenderOptions& options) {
    Director* director = Director::getInstance();
    // Covers the director's visible area at one pixel per unit, wherever the node lies; parts of
    // it outside that area are cut off.
    return render(node, {director->getVisibleOrigin(), director->getVisibleSize()}, 1.0f, options);
}

Image Renderer::renderScene(const RenderOptions& options) {
    // Needed here as well, since the return for a missing scene comes before render() could clear
    // the list.
    if (options.bounds) options.bounds->clear();
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) return {};
    return renderNode(scene, options);
}

}  // namespace engine::render
