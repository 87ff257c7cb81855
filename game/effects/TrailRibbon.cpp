#include "effects/TrailRibbon.h"

#include <cmath>
#include <numbers>

namespace game {

namespace {

constexpr double kDegrees = 180 / std::numbers::pi;
constexpr double kAcross = 90;
// Headings more than half a turn apart straddle 0 degrees, so that their plain average points
// backwards.
constexpr double kStraddle = 180, kStraddleTolerance = 1e-5;

// Degrees from 0 up to 360, y pointing down: 0 is +x and 90 is up the screen.
double Heading(const TrailPoint& from, const TrailPoint& to) {
    const double degrees = std::atan2(from.y - to.y, to.x - from.x) * kDegrees;
    return degrees < 0 ? degrees + 360 : degrees;
}

double Distance(const TrailPoint& a, const TrailPoint& b) { return std::hypot(b.x - a.x, b.y - a.y); }

double Normal(std::span<const TrailPoint> points, size_t k) {
    const size_t last = points.size() - 1;
    if (k == 0) return Heading(points[0], points[1]) + kAcross;
    if (k == last) return Heading(points[last - 1], points[last]) + kAcross;
    const double in = Heading(points[k - 1], points[k]), out = Heading(points[k], points[k + 1]);
    return (in + out) / 2 + (std::fabs(out - in) - kStraddle > kStraddleTolerance ? -kAcross : kAcross);
}

}  // namespace

std::vector<RibbonVertex> TrailRibbon(std::span<const TrailPoint> points, double startWidth, double endWidth) {
    std::vector<RibbonVertex> ribbon;
    if (points.size() < 2) return ribbon;
    double length = 0;
    for (size_t k = 1; k < points.size(); ++k) length += Distance(points[k - 1], points[k]);
    double travelled = 0;
    for (size_t k = 0; k < points.size(); ++k) {
        if (k > 0) travelled += Distance(points[k - 1], points[k]);
        // Points all at one place make no length to spread the texture over.
        const double u = length > 0 ? travelled / length : 0, half = (startWidth + (endWidth - startWidth) * u) / 2;
        const double radians = Normal(points, k) / kDegrees;
        const double dx = half * std::cos(radians), dy = -half * std::sin(radians);
        ribbon.push_back({points[k].x + dx, points[k].y + dy, u, 0});
        ribbon.push_back({points[k].x - dx, points[k].y - dy, u, 1});
    }
    return ribbon;
}

}  // namespace game
