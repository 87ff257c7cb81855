#pragma once

#include <box2d/b2_math.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>

// The values that a physics builtin refuses before the engine sees them: the engine would stop
// on a failed check of its own, or carry NaN into every body it touches. Every such check of the
// physics layer is a row of one table: what is refused, the check, the report.
enum class PhysicsRefusal : uint8_t {
    NotFinite,           // NaN or infinite values
    Negative,            // values below 0 (or not finite): densities, damping, forces, counts
    NotPositive,         // values of 0 or less (or not finite): radii, half sizes, scales
    RatioTooSmall,       // a ratio the engine cannot divide by: not above its epsilon
    LimitsReversed,      // a lower limit above its upper limit (or either not finite)
    PolygonWithoutArea,  // fewer than 3 or more than 8 polygon points once points within half the
                         // slop are one, or points that enclose no area
    ChainTooShort,       // an open chain of fewer than 2 points, or of points within the slop
    LoopTooShort,        // a closed chain of fewer than 3 points, or of points within the slop
    EdgeTooShort,        // an edge no longer than the slop
    InertiaTooSmall,     // an inertia about the origin not above mass × the centre's squared distance
};

// One row of the table. The check reads the values in the caller's order (points as x0, y0, x1,
// y1, ...) and is true when they are taken; the report is "<function>: <subject> <message>".
struct PhysicsRefusalRule {
    PhysicsRefusal what;
    bool (*accepts)(std::span<const float> values);
    const char* message;
};

// The table, one row per kind in the order of the enum.
std::span<const PhysicsRefusalRule> Physics_RefusalRules();

// True when the row of `what` takes the values; else the report and false.
bool Physics_Accepts(PhysicsRefusal what, const char* function, const char* subject, std::span<const float> values);
inline bool Physics_Accepts(PhysicsRefusal what, const char* function, const char* subject,
                            std::initializer_list<float> values) {
    return Physics_Accepts(what, function, subject, std::span<const float>(values.begin(), values.size()));
}
bool Physics_AcceptsPoints(PhysicsRefusal what, const char* function, const char* subject, const b2Vec2* points,
                           size_t count);
// The values of a function that must all be finite numbers.
inline bool Physics_Finite(const char* function, std::initializer_list<float> values) {
    return Physics_Accepts(PhysicsRefusal::NotFinite, function, "the values", values);
}
