#pragma once
// A node that holds drawing commands: filled polygons with a border, lines of the current line width
// and segments of a radius, in its own space. Nothing is rasterised headless; the recorded primitives
// are what the draw phase and tests read. clear() drops them. Owned by its parent. Main thread only.
#include <vector>

#include "engine/scene/Node.h"

namespace engine {

class DrawNode : public Node {
public:
    static constexpr float kDefaultLineWidth = 2.0f;

    enum class PrimitiveType { POLYGON, LINE, SEGMENT };
    struct Primitive {
        PrimitiveType type = PrimitiveType::POLYGON;
        std::vector<Vec2> points;
        Color4F fillColor;
        Color4F borderColor;
        // Polygon border width; line width for lines; radius for segments.
        float width = 0.0f;
    };

    DrawNode() = default;
    static DrawNode* create(float defaultLineWidth = kDefaultLineWidth);
    std::string getDescription() const override { return "DrawNode"; }

    void clear() { primitives_.clear(); }
    // A polygon of `count` vertices (nothing when fewer than 3 or `vertices` is null).
    void drawPolygon(const Vec2* vertices, int count, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor);
    void drawLine(const Vec2& from, const Vec2& to, const Color4F& color);
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    void setLineWidth(float width) { lineWidth_ = width; }
    float getLineWidth() const { return lineWidth_; }

    const std::vector<Primitive>& getPrimitives() const { return primitives_; }

private:
    std::vector<Primitive> primitives_;
    float lineWidth_ = kDefaultLineWidth;
};

}  // namespace engine
