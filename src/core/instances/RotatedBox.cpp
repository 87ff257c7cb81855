/*
 * Tests a turned rectangle against another one, an ellipse, a segment or a point by looking for a
 * line that separates them. Each test takes edge normals as axes, projects both shapes onto them
 * and stops at the first axis where the intervals lie apart. Shapes that only touch count as
 * apart.
 */
#include "core/instances/RotatedBox.h"

#include <algorithm>
#include <cmath>

namespace {

struct Axis {
    float x, y;
    bool valid;
};

// The unit normal of the edge from corner a to corner b; an edge without length gives no axis.
Axis EdgeNormal(const float* xs, const float* ys, int a, int b) {
    const float dx = xs[b] - xs[a], dy = ys[b] - ys[a];
    const float length = std::sqrt(dx * dx + dy * dy);
    // Written as a negated comparison so that a length that is not a number gives no axis either.
    if (!(length > 0)) return {0, 0, false};
    return {-dy / length, dx / length, true};
}

struct Interval {
    float min, max;
};

Interval Project(const Axis& axis, const float* xs, const float* ys, int count) {
    // Starts inside out, so the first corner sets both ends.
    Interval interval{INFINITY, -INFINITY};
    for (int i = 0; i < count; ++i) {
        const float p = xs[i] * axis.x + ys[i] * axis.y;
        interval.min = std::min(interval.min, p);
        interval.max = std::max(interval.max, p);
    }
    return interval;
}

}  // namespace

bool RotatedBox::OverlapsBox(const RotatedBox& other) const {
    const RotatedBox* boxes[2] = {this, &other};
    for (const RotatedBox* owner : boxes) {
        for (int edge = 0; edge < 2; ++edge) {
            // Opposite edges are parallel, so two edges of each box give all the axes needed.
            const Axis axis = EdgeNormal(owner->x, owner->y, edge, edge + 1);
            if (!axis.valid) continue;
            const Interval mine = Project(axis, x, y, 4), theirs = Project(axis, other.x, other.y, 4);
            // Intervals 0 to 10 and 10 to 20 meet only at 10, and 10 <= 10 already separates them.
            if (mine.max <= theirs.min || mine.min >= theirs.max) return false;
        }
    }
    return true;
}

bool RotatedBox::OverlapsEllipse(float centreX, float centreY, float rx, float ry) const {
    // With rx 20, ry 10 and centreX 40 the factor is 0.5: the centre moves to 20 and the shape
    // becomes a circle of radius 10. The box's x coordinates must shrink by the same factor, while
    // y stays as it is.
    const float squeeze = std::fabs(ry / rx);
    const float radius = std::fabs(ry);
    float xs[4];
    for (int i = 0; i < 4; ++i) xs[i] = x[i] * squeeze;
    const float cx = centreX * squeeze;
    for (int edge = 0; edge < 2; ++edge) {
        // Taken from the squeezed corners, because squeezing changes the direction of slanted
        // edges.
        const Axis axis = EdgeNormal(xs, y, edge, edge + 1);
        if (!axis.valid) continue;
        const Interval box = Project(axis, xs, y, 4);
        const float centre = cx * axis.x + centreY * axis.y;
        if (centre - radius >= box.max || centre + radius <= box.min) return false;
    }
    return true;
}

bool RotatedBox::OverlapsSegment(float x1, float y1, float x2, float y2) const {
    const float sx[2] = {x1, x2}, sy[2] = {y1, y2};
    // A segment whose ends coincide gives no third axis and is tested as a point against the box's
    // own two.
    const Axis axes[3] = {EdgeNormal(x, y, 0, 1), EdgeNormal(x, y, 1, 2), EdgeNormal(sx, sy, 0, 1)};
    for (const Axis& axis : axes) {
        if (!axis.valid) continue;
        const Interval box = Project(axis, x, y, 4), segment = Project(axis, sx, sy, 2);
        if (box.max <= segment.min || segment.max <= box.min) return false;
    }
    return true;
}

bool RotatedBox::ContainsPoint(float px, float py) const {
    for (int edge = 0; edge < 2; ++edge) {
        // A box without area holds no point strictly inside.
        const Axis axis = EdgeNormal(x, y, edge, edge + 1);
        if (!axis.valid) return false;
        const Interval box = Project(axis, x, y, 4);
        const float p = px * axis.x + py * axis.y;
        if (p >= box.max || p <= box.min) return false;
    }
    return true;
}
