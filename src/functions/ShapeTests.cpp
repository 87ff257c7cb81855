/*
 * Decides containment and overlap with stateless float arithmetic. The point tests answer
 * directly, while the rectangle tests look for full containment or clear separation and answer 2
 * for what is left. The rectangle-triangle test builds on the others: it counts corners with the
 * point test, then compares projected intervals when no corner is inside.
 */
#include "functions/ShapeTests.h"

#include <algorithm>
#include <cmath>
#include <utility>

bool Geom_PointInRectangle(float px, float py, float x1, float y1, float x2, float y2) {
    return x1 <= px && px <= x2 && y1 <= py && py <= y2;
}

bool Geom_PointInTriangle(float px, float py, float x1, float y1, float x2, float y2, float x3, float y3) {
    float e1x = x2 - x1, e1y = y2 - y1;
    float e2x = x3 - x1, e2y = y3 - y1;
    float qx = px - x1, qy = py - y1;
    float d11 = e1x * e1x + e1y * e1y;
    float d22 = e2x * e2x + e2y * e2y;
    float d12 = e1x * e2x + e1y * e2y;
    float p1 = qx * e1x + qy * e1y;
    float p2 = qx * e2x + qy * e2y;
    // A degenerate triangle makes k infinite, and the weights NaN or infinite: never inside.
    float k = 1.0f / (d11 * d22 - d12 * d12);
    // u and v are the point's weights along the two edges from (x1, y1). For the triangle (0,0),
    // (4,0), (0,4) and the point (1,1), both are 16 * 4 / 256 = 0.25 and the sum 0.5 is inside;
    // (2,2) gives a sum of 1, which is outside.
    float u = (d11 * p2 - p1 * d12) * k;
    float v = (p1 * d22 - p2 * d12) * k;
    return u >= 0.0f && v >= 0.0f && u + v < 1.0f;
}

bool Geom_PointInCircle(float px, float py, float cx, float cy, float radius) {
    float dx = px - cx, dy = py - cy;
    return std::sqrt(dx * dx + dy * dy) <= radius;
}

void Geom_ProjectPoints(const float* points, int count, float axisX, float axisY, float& min, float& max) {
    min = max = points[0] * axisX + points[1] * axisY;
    for (int i = 1; i < count; ++i) {
        float d = points[2 * i] * axisX + points[2 * i + 1] * axisY;
        if (d < min) min = d;
        else if (d > max) max = d;
    }
}

int Geom_RectangleInRectangle(float sx1, float sy1, float sx2, float sy2, float dx1, float dy1, float dx2, float dy2) {
    if (sx1 > sx2) std::swap(sx1, sx2);
    if (sy1 > sy2) std::swap(sy1, sy2);
    if (dx1 > dx2) std::swap(dx1, dx2);
    if (dy1 > dy2) std::swap(dy1, dy2);
    // Containment also satisfies the overlap test below, so it has to be tried first.
    if (sx1 >= dx1 && sx2 <= dx2 && sy1 >= dy1 && sy2 <= dy2) return 1;
    return (sx1 <= dx2 && dx1 <= sx2 && sy1 <= dy2 && dy1 <= sy2) ? 2 : 0;
}

int Geom_RectangleInTriangle(float sx1, float sy1, float sx2, float sy2, float x1, float y1, float x2, float y2,
                             float x3, float y3) {
    const float rect[8] = {sx1, sy1, sx2, sy1, sx2, sy2, sx1, sy2};
    int inside = 0;
    for (int i = 0; i < 4; ++i) inside += Geom_PointInTriangle(rect[2 * i], rect[2 * i + 1], x1, y1, x2, y2, x3, y3);
    if (inside == 4) return 1;
    if (inside > 0) return 2;

    const float tri[6] = {x1, y1, x2, y2, x3, y3};
    // The normals of the rectangle's sides and of the triangle's three edges: two convex shapes
    // are apart exactly when their projections on one of these are. The axes need no unit length,
    // as both shapes are scaled alike.
    const float axes[5][2] = {{0, 1}, {1, 0}, {y1 - y2, x2 - x1}, {y2 - y3, x3 - x2}, {y3 - y1, x1 - x3}};
    for (const auto& axis : axes) {
        float triMin, triMax, rectMin, rectMax;
        Geom_ProjectPoints(tri, 3, axis[0], axis[1], triMin, triMax);
        Geom_ProjectPoints(rect, 4, axis[0], axis[1], rectMin, rectMax);
        if (triMin >= rectMax || rectMin >= triMax) return 0;
    }
    return 2;
}

int Geom_RectangleInCircle(float sx1, float sy1, float sx2, float sy2, float cx, float cy, float radius) {
    float r2 = radius * radius;
    auto outside = [&](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) > r2; };
    // Clamping the centre to the rectangle gives its nearest point: for x and y from 0 to 4 and
    // centre (6,2) that is (4,2), so radius 1 answers 0.
    if (outside(std::min(sx2, std::max(sx1, cx)), std::min(sy2, std::max(sy1, cy)))) return 0;
    bool allIn = !outside(sx1, sy1) && !outside(sx2, sy1) && !outside(sx2, sy2) && !outside(sx1, sy2);
    return allIn ? 1 : 2;
}
