/*
 * Judges the numbers and points bound for the engine through one table, whose rows pair a kind of
 * refusal with a check and the words that report it. A call picks its row by the enum value, runs
 * the check over a flat list of floats, and on failure reports and returns false. Point arrays are
 * first flattened to x, y pairs, so they take the same path. The checks keep no state, and those
 * that read shapes rebuild the points from the list.
 */
#include "simulation/physics/PhysicsRefusals.h"

#include "simulation/physics/PhysicsPolygon.h"

#include "runtime/diagnostics/ErrorReport.h"

#include <box2d/b2_common.h>
#include <box2d/b2_polygon_shape.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace {

using Values = std::span<const float>;

// An empty list passes, here and in the three sign and size checks below.
bool AllFinite(Values values) {
    return std::all_of(values.begin(), values.end(), [](float value) { return std::isfinite(value); });
}
// The finite test is what turns away infinity, which the comparison alone would let through.
bool NoneNegative(Values values) {
    return std::all_of(values.begin(), values.end(), [](float value) { return std::isfinite(value) && value >= 0; });
}
bool AllPositive(Values values) {
    return std::all_of(values.begin(), values.end(), [](float value) { return std::isfinite(value) && value > 0; });
}
bool AboveEpsilon(Values values) {
    return std::all_of(values.begin(), values.end(), [](float value) { return std::isfinite(value) && value > b2_epsilon; });
}
// Lower and upper.
bool InOrder(Values values) { return AllFinite(values) && values.size() == 2 && values[0] <= values[1]; }

// Testing i + 1 keeps the unsigned index right for an empty list and drops an odd value left at
// the end.
std::vector<b2Vec2> Points(Values values) {
    std::vector<b2Vec2> points;
    for (size_t i = 0; i + 1 < values.size(); i += 2) points.emplace_back(values[i], values[i + 1]);
    return points;
}
bool PolygonArea(Values values) {
    const std::vector<b2Vec2> points = Points(values);
    b2PolygonShape polygon;
    // The finite test comes first so that no NaN reaches the weld and area sums. Points are
    // counted after welding, so nine with one repeated can still pass.
    return AllFinite(values) && Physics_SetPolygon(polygon, points.data(), int32_t(points.size()));
}
// Strict: points exactly one slop apart are refused.
bool Apart(b2Vec2 a, b2Vec2 b) { return b2DistanceSquared(a, b) > b2_linearSlop * b2_linearSlop; }
bool ChainOf(Values values, size_t least, bool closed) {
    const std::vector<b2Vec2> points = Points(values);
    if (!AllFinite(values) || points.size() < least) return false;
    // Only neighbours are compared, so a chain may come back to an earlier point.
    for (size_t i = 1; i < points.size(); i++)
        if (!Apart(points[i - 1], points[i])) return false;
    // back() and front() need a point, which a least count of 2 or 3 ensures.
    return !closed || Apart(points.back(), points.front());
}
bool Chain(Values values) { return ChainOf(values, 2, false); }
bool Loop(Values values) { return ChainOf(values, 3, true); }
// x1, y1, x2, y2.
bool Edge(Values values) { return AllFinite(values) && values.size() == 4 && Apart({values[0], values[1]}, {values[2], values[3]}); }
// Mass, centre x, centre y, inertia about the origin. The engine keeps the inertia about the
// centre, which must stay above 0; it takes a mass of 0 or less as 1, and an inertia of 0 or less
// as none.
bool Inertia(Values values) {
    if (!AllFinite(values) || values.size() != 4) return false;
    const float mass = values[0] > 0 ? values[0] : 1.0f, inertia = values[3];
    // With mass 2 and centre (3, 4) the bound is 2 × 25 = 50: an inertia of 50 is refused, 51
    // taken, and 0 passes whatever the centre.
    return inertia <= 0 || inertia > mass * (values[1] * values[1] + values[2] * values[2]);
}

// Physics_Accepts indexes this by enum value, so a new kind needs its row at the same place.
constexpr PhysicsRefusalRule kRules[] = {
    {PhysicsRefusal::NotFinite, AllFinite, "must be finite numbers"},
    {PhysicsRefusal::Negative, NoneNegative, "must be finite numbers of 0 or more"},
    {PhysicsRefusal::NotPositive, AllPositive, "must be finite numbers above 0"},
    {PhysicsRefusal::RatioTooSmall, AboveEpsilon, "must be finite numbers above 0.00000012"},
    {PhysicsRefusal::LimitsReversed, InOrder, "must be finite numbers, the lower not above the upper"},
    {PhysicsRefusal::PolygonWithoutArea, PolygonArea,
     "must have 3 to 8 points apart from each other that enclose an area"},
    {PhysicsRefusal::ChainTooShort, Chain, "must have 2 or more points, each more than 0.005 metres from the one before"},
    {PhysicsRefusal::LoopTooShort, Loop,
     "must have 3 or more points, each more than 0.005 metres from the one before and the last from the first"},
    {PhysicsRefusal::EdgeTooShort, Edge, "must be longer than 0.005 metres"},
    {PhysicsRefusal::InertiaTooSmall, Inertia,
     "must be above the mass times the squared distance of the centre of mass from the body's origin"},
};

constexpr bool InEnumOrder() {
    for (size_t i = 0; i < std::size(kRules); i++)
        if (size_t(kRules[i].what) != i) return false;
    return true;
}
static_assert(InEnumOrder(), "a row for each kind, in the enum's order");

}  // namespace

std::span<const PhysicsRefusalRule> Physics_RefusalRules() { return kRules; }

bool Physics_Accepts(PhysicsRefusal what, const char* function, const char* subject, std::span<const float> values) {
    const PhysicsRefusalRule& rule = kRules[size_t(what)];
    if (rule.accepts(values)) return true;
    Error_Report("%s: %s %s", function, subject, rule.message);
    return false;
}

bool Physics_AcceptsPoints(PhysicsRefusal what, const char* function, const char* subject, const b2Vec2* points,
                           size_t count) {
    std::vector<float> values;
    values.reserve(2 * count);
    // With a count of 0 the pointer is not read, and the row judges an empty list.
    for (size_t i = 0; i < count; i++) {
        values.push_back(points[i].x);
        values.push_back(points[i].y);
    }
    return Physics_Accepts(what, function, subject, values);
}
