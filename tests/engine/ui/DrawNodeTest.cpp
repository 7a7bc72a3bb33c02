/*
 * Draws into a node and reads back its list of primitives: a polygon is stored with its points and
 * fill colour, a line takes the width set before the call, and clear empties the list.
 */
#include <gtest/gtest.h>

#include "engine/scene/DrawNode.h"
#include "engine/testing/Driver.h"

namespace {

using engine::Color4F;
using engine::DrawNode;
using engine::Vec2;

TEST(DrawNodeTest, RecordsFilledPolygonsWithBordersAndLinesOfTheCurrentWidthUntilCleared) {
    engine::testing::Driver driver;
    DrawNode* node = DrawNode::create();
    EXPECT_EQ(node->getLineWidth(), 2.0f);

    const Vec2 square[] = {{0, 0}, {106, 0}, {106, 106}, {0, 106}};
    node->drawPolygon(square, 4, Color4F(0, 0, 0, 0.75f), 0.0f, Color4F(0, 0, 0, 1));
    // Two points enclose no area, so this call must add nothing. The count of 2 below, one polygon
    // and one line, depends on it.
    node->drawPolygon(square, 2, Color4F(0, 0, 0, 1), 0.0f, Color4F(0, 0, 0, 1));  // not a polygon
    node->setLineWidth(4.0f);
    node->drawLine({0, 0}, {10, 10}, Color4F(1, 0, 0, 1));
    ASSERT_EQ(node->getPrimitives().size(), 2u);
    const DrawNode::Primitive& fill = node->getPrimitives()[0];
    EXPECT_EQ(fill.type, DrawNode::PrimitiveType::POLYGON);
    EXPECT_EQ(fill.points.size(), 4u);
    EXPECT_EQ(fill.points[2], Vec2(106, 106));
    EXPECT_EQ(fill.fillColor.a, 0.75f);
    EXPECT_EQ(node->getPrimitives()[1].type, DrawNode::PrimitiveType::LINE);
    EXPECT_EQ(node->getPrimitives()[1].width, 4.0f);

    node->clear();
    EXPECT_TRUE(node->getPrimitives().empty());
}

}  // namespace
