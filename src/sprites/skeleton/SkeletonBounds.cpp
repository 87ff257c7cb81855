/*
 * Takes a snapshot of the bounding boxes a skeleton shows, as world polygons, and answers point
 * and segment queries against it. Update must run after the skeleton's world transforms are
 * computed, and again after each new pose, because the queries read the stored polygons. They do
 * not consult the surrounding box, which a caller can use for a quick test first.
 */
#include "sprites/skeleton/SkeletonBounds.h"

#include "sprites/skeleton/Skeleton.h"

#include <algorithm>
#include <limits>

namespace skeleton {

void SkeletonBounds::Update(const Skeleton& skeleton, bool updateBox) {
    polygons.clear();
    for (const Slot* slot : skeleton.drawOrder) {
        // An inactive bone is not posed, so its matrix may be left over from an earlier skin.
        if (!slot->attachment || slot->attachment->type != ATTACHMENT_BOUNDING_BOX || !slot->bone->active) continue;
        polygons.push_back({slot->attachment, {}});
        Skeleton::ComputeWorldVertices(*slot, *slot->attachment, &polygons.back().vertices);
    }
    // Without updateBox the box keeps the values of an earlier call and may not fit the new
    // polygons.
    if (!updateBox) return;
    constexpr float kLargest = std::numeric_limits<float>::max();
    // Starts inside out, so the first point replaces all four limits. If it is still inside out at
    // the end, there were no points.
    minX = minY = kLargest;
    maxX = maxY = -kLargest;
    for (const Polygon& polygon : polygons) {
        for (size_t i = 0; i + 1 < polygon.vertices.size(); i += 2) {
            minX = std::min(minX, polygon.vertices[i]);
            maxX = std::max(maxX, polygon.vertices[i]);
            minY = std::min(minY, polygon.vertices[i + 1]);
            maxY = std::max(maxY, polygon.vertices[i + 1]);
        }
    }
    if (minX > maxX) minX = minY = maxX = maxY = 0;
}

namespace {

bool PolygonContains(const std::vector<float>& v, float x, float y) {
    const size_t points = v.size() / 2;
    bool inside = false;
    for (size_t i = 0, j = points - 1; i < points; j = i++) {
        const float xi = v[i * 2], yi = v[i * 2 + 1], xj = v[j * 2], yj = v[j * 2 + 1];
        // Counts the edges crossed to the right of the point. Treating a corner at exactly y as
        // not below it keeps a shared corner from counting twice, and skips level edges, whose
        // division would be by zero.
        if ((yi < y) != (yj < y) && x < xi + (y - yi) / (yj - yi) * (xj - xi)) inside = !inside;
    }
    return inside;
}

// Whether segments (a, b) and (c, d) meet, end points included.
bool SegmentsMeet(float ax, float ay, float bx, float by, float cx, float cy, float dx, float dy) {
    const double rx = double(bx) - ax, ry = double(by) - ay, sx = double(dx) - cx, sy = double(dy) - cy;
    const double denominator = rx * sy - ry * sx;
    if (denominator == 0) return false;  // parallel edges do not cross
    const double qx = double(cx) - ax, qy = double(cy) - ay;
    // How far along each segment the lines cross. For (0, 0) to (4, 0) and (1, -1) to (1, 1), the
    // denominator is 8, t is 0.25 and u is 0.5, so they meet.
    const double t = (qx * sy - qy * sx) / denominator, u = (qx * ry - qy * rx) / denominator;
    return t >= 0 && t <= 1 && u >= 0 && u <= 1;
}

}  // namespace

bool SkeletonBounds::ContainsPoint(float x, float y) const {
    for (const Polygon& polygon : polygons) {
        if (polygon.vertices.size() >= 6 && PolygonContains(polygon.vertices, x, y)) return true;
    }
    return false;
}

// Tests edges alone: a segment lying wholly inside a polygon gives false.
bool SkeletonBounds::IntersectsSegment(float x1, float y1, float x2, float y2) const {
    for (const Polygon& polygon : polygons) {
        const std::vector<float>& v = polygon.vertices;
        const size_t points = v.size() / 2;
        for (size_t i = 0, j = points - 1; i < points; j = i++) {
            if (SegmentsMeet(x1, y1, x2, y2, v[j * 2], v[j * 2 + 1], v[i * 2], v[i * 2 + 1])) return true;
        }
    }
    return false;
}

}  // namespace skeleton
