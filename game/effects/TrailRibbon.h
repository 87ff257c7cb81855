#pragma once

#include <span>
#include <vector>

namespace game {

struct TrailPoint {
    double x, y;
};

// One corner of the ribbon: its position and texture coordinate.
struct RibbonVertex {
    double x, y, u, v;
};

// The ribbon around a polyline of at least two points, newest first, as a triangle strip: two
// vertices per point, on the left (v 0) and right (v 1) of the way towards older points, u running
// from 0 at the newest point to 1 at the oldest by distance along the line, and the width going
// from `startWidth` to `endWidth` the same way. At a bend the ribbon is set across the heading
// that halves the turn.
std::vector<RibbonVertex> TrailRibbon(std::span<const TrailPoint> points, double startWidth, double endWidth);

}  // namespace game
