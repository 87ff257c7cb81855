#include "simulation/physics/PhysicsPolygon.h"

#include <box2d/b2_polygon_shape.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The engine welds polygon points closer than this.
constexpr float kWeldDistance = 0.5f * b2_linearSlop;
// Below this a polygon has no area the engine can give a mass to.
constexpr float kLeastPolygonArea = 1e-5f;

// Twice the area of the largest triangle of three of the points: the hull the engine makes of
// them, in whatever order they come, is at least that large.
float TwiceLargestTriangle(const std::vector<b2Vec2>& points) {
    float largest = 0;
    for (size_t i = 0; i < points.size(); i++)
        for (size_t j = i + 1; j < points.size(); j++)
            for (size_t k = j + 1; k < points.size(); k++)
                largest = std::max(largest, std::fabs(b2Cross(points[j] - points[i], points[k] - points[i])));
    return largest;
}

}  // namespace

bool Physics_SetPolygon(b2PolygonShape& polygon, const b2Vec2* points, int32_t count) {
    std::vector<b2Vec2> distinct;
    for (int32_t i = 0; i < count; i++) {
        const b2Vec2 point = points[i];
        const bool welded = std::any_of(distinct.begin(), distinct.end(), [&](const b2Vec2& kept) {
            return b2DistanceSquared(kept, point) < kWeldDistance * kWeldDistance;
        });
        if (!welded) distinct.push_back(point);
    }
    if (distinct.size() < 3 || distinct.size() > b2_maxPolygonVertices ||
        !(TwiceLargestTriangle(distinct) >= 2 * kLeastPolygonArea))
        return false;
    polygon.Set(distinct.data(), int32_t(distinct.size()));
    return true;
}
