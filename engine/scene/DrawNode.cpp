/*
 * Records shapes as primitives in call order, each with its points, two colours and a width;
 * nothing is drawn during the call.
 */
#include "engine/scene/DrawNode.h"

namespace engine {

DrawNode* DrawNode::create(float defaultLineWidth) {
    DrawNode* node = createAutoreleased<DrawNode>();
    if (node) node->setLineWidth(defaultLineWidth);
    return node;
}

void DrawNode::drawPolygon(const Vec2* vertices, int count, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor) {
    // Fewer than three points enclose no area, so nothing is recorded. The points are copied, and
    // the caller's array may go afterwards.
    if (!vertices || count < 3) return;
    primitives_.push_back({PrimitiveType::POLYGON, std::vector<Vec2>(vertices, vertices + count), fillColor,
                           borderColor, borderWidth});
}

void DrawNode::drawLine(const Vec2& from, const Vec2& to, const Color4F& color) {
    // A line takes the node's current lineWidth_, where drawSegment() stores its own radius.
    primitives_.push_back({PrimitiveType::LINE, {from, to}, color, color, lineWidth_});
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
    primitives_.push_back({PrimitiveType::SEGMENT, {from, to}, color, color, radius});
}

}  // namespace engine
