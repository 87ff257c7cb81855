/*
 * Checks the geometry functions directly, mostly at their borders, where corners, edges and rims
 * decide the answer. Point tests give true or false; rectangle tests give 0 for apart, 1 for fully
 * inside and 2 for a partial overlap or for a rectangle around the other shape. The calls run
 * while each table is built, and the loop after it only compares and names the failing row.
 */
#include <gtest/gtest.h>

#include "functions/ShapeTests.h"

namespace {

TEST(ShapeTests, PointTests) {
    // A rectangle includes its border but needs its smaller coordinates first. A triangle includes
    // its first vertex and the edges that meet there but not the edge opposite: (5, 5) lies on the
    // line from (10, 0) to (0, 10) and is outside. Three points on one line enclose no area and
    // hold no point, not even a vertex. On the rim 9 + 16 equals 25 and counts; with 4.1 the sum
    // is 25.81 and does not.
    const struct {
        const char* name;
        bool actual, expected;
    } cases[] = {
        {"rectangle inside", Geom_PointInRectangle(5, 5, 0, 0, 10, 10), true},
        {"rectangle on the corner", Geom_PointInRectangle(10, 10, 0, 0, 10, 10), true},
        {"rectangle outside", Geom_PointInRectangle(11, 5, 0, 0, 10, 10), false},
        {"rectangle given right to left", Geom_PointInRectangle(5, 5, 10, 0, 0, 10), false},
        {"rectangle given bottom to top", Geom_PointInRectangle(5, 5, 0, 10, 10, 0), false},
        {"triangle inside", Geom_PointInTriangle(1, 1, 0, 0, 10, 0, 0, 10), true},
        {"triangle first vertex", Geom_PointInTriangle(0, 0, 0, 0, 10, 0, 0, 10), true},
        {"triangle edge at the first vertex", Geom_PointInTriangle(5, 0, 0, 0, 10, 0, 0, 10), true},
        {"triangle far edge midpoint", Geom_PointInTriangle(5, 5, 0, 0, 10, 0, 0, 10), false},
        {"triangle outside", Geom_PointInTriangle(-1, 1, 0, 0, 10, 0, 0, 10), false},
        {"triangle either winding", Geom_PointInTriangle(1, 1, 0, 0, 0, 10, 10, 0), true},
        {"degenerate triangle", Geom_PointInTriangle(1, 1, 0, 0, 1, 1, 2, 2), false},
        {"degenerate triangle at its vertex", Geom_PointInTriangle(0, 0, 0, 0, 1, 1, 2, 2), false},
        {"circle on the rim", Geom_PointInCircle(3, 4, 0, 0, 5), true},
        {"circle outside", Geom_PointInCircle(3, 4.1f, 0, 0, 5), false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST(ShapeTests, RectangleTests) {
    // Unlike the point test, Geom_RectangleInRectangle takes corners in either order. The crossing
    // pair has no corner of one inside the other, so looking at corners alone would miss the
    // overlap. Touching counts as 2 for rectangles and circles, but a rectangle whose corner (5,
    // 5) only meets the triangle's long edge gives 0. The corner (4, 4) is outside radius 5,
    // because 16 + 16 is more than 25.
    const struct {
        const char* name;
        int actual, expected;
    } cases[] = {
        {"rectangle in itself", Geom_RectangleInRectangle(0, 0, 10, 10, 0, 0, 10, 10), 1},
        {"rectangle inside, corners reversed", Geom_RectangleInRectangle(8, 8, 2, 2, 10, 10, 0, 0), 1},
        {"rectangles sharing an edge", Geom_RectangleInRectangle(10, 0, 20, 10, 0, 0, 10, 10), 2},
        {"larger around smaller", Geom_RectangleInRectangle(0, 0, 10, 10, 4, 4, 6, 6), 2},
        {"rectangles crossing without corners inside", Geom_RectangleInRectangle(0, 4, 10, 6, 4, 0, 6, 10), 2},
        {"rectangles apart", Geom_RectangleInRectangle(0, 0, 1, 1, 2, 2, 3, 3), 0},
        {"rectangle in triangle", Geom_RectangleInTriangle(1, 1, 2, 2, 0, 0, 10, 0, 0, 10), 1},
        {"rectangle half in triangle", Geom_RectangleInTriangle(4, 4, 8, 8, 0, 0, 10, 0, 0, 10), 2},
        {"triangle inside rectangle", Geom_RectangleInTriangle(-5, -5, 20, 20, 0, 0, 10, 0, 0, 10), 2},
        {"rectangle touching a triangle edge", Geom_RectangleInTriangle(5, 5, 8, 8, 0, 0, 10, 0, 0, 10), 0},
        {"rectangle apart from triangle", Geom_RectangleInTriangle(20, 20, 30, 30, 0, 0, 10, 0, 0, 10), 0},
        {"rectangle beside the hypotenuse", Geom_RectangleInTriangle(6, 6, 9, 9, 0, 0, 10, 0, 0, 10), 0},
        {"triangle corner through a rectangle side", Geom_RectangleInTriangle(0, 0, 10, 10, 5, -5, 15, 5, 15, -5), 2},
        {"rectangle in circle", Geom_RectangleInCircle(-1, -1, 1, 1, 0, 0, 5), 1},
        {"rectangle around circle", Geom_RectangleInCircle(-10, -10, 10, 10, 0, 0, 5), 2},
        {"rectangle across the rim", Geom_RectangleInCircle(3, -1, 8, 1, 0, 0, 5), 2},
        {"rectangle outside circle", Geom_RectangleInCircle(4, 4, 8, 8, 0, 0, 5), 0},
        {"rectangle touching the rim", Geom_RectangleInCircle(5, -1, 8, 1, 0, 0, 5), 2},
    };
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST(ShapeTests, ProjectPoints) {
    // The array holds x and y in turn, so these are the three points (1, 2), (-3, 0) and (5, 1).
    const float points[] = {1, 2, -3, 0, 5, 1};
    float min, max;
    // Each point is reduced to its position along the axis. The axis (1, 0) leaves the x values 1,
    // -3 and 5.
    Geom_ProjectPoints(points, 3, 1, 0, min, max);
    EXPECT_EQ(min, -3);
    EXPECT_EQ(max, 5);
    // min and max still hold -3 and 5 here, so the results 0 and 2 also show that the function
    // starts afresh and does not widen the old range.
    Geom_ProjectPoints(points, 3, 0, 1, min, max);
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, 2);
}

}  // namespace
