// The table of values that the physics layer refuses before the engine sees them: every row
// takes what the engine can take, and refuses the rest with its report.
#include "simulation/physics/PhysicsRefusals.h"

#include "runtime/ReportCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

namespace {

TEST(PhysicsRefusalsTest, EveryRowTakesWhatTheEngineCanAndReportsTheRest) {
    using enum PhysicsRefusal;
    const float nan = NAN, inf = INFINITY;
    using Values = std::vector<float>;
    const struct {
        PhysicsRefusal what;
        std::vector<Values> taken, refused;
    } cases[] = {
        {NotFinite, {{1, -2, 0}, {}}, {{nan}, {0, inf}, {-inf}}},
        {Negative, {{0, 3}}, {{-0.001f}, {1, nan}, {inf}}},
        {NotPositive, {{0.001f, 5}}, {{0}, {1, -1}, {nan}, {inf}}},
        {RatioTooSmall, {{2e-7f, 1}}, {{1e-7f}, {0}, {-1}, {nan}}},
        {LimitsReversed, {{-1, 1}, {2, 2}}, {{1, -1}, {nan, 1}, {0, inf}}},
        {PolygonWithoutArea,
         // A square; a square with a point welded to a corner (half the slop off).
         {{0, 0, 1, 0, 1, 1, 0, 1}, {0, 0, 1, 0, 1, 1, 0, 1, 0.002f, 0}},
         // Collinear; three points within the slop; two points; nine points; a NaN point.
         {{0, 0, 1, 0, 2, 0},
          {0, 0, 0.001f, 0, 0.001f, 0.001f},
          {0, 0, 1, 0},
          {0, -10, 7, -7, 10, 0, 7, 7, 0, 10, -7, 7, -10, 0, -7, -7, -3, -9},
          {0, 0, 1, 0, nan, 1}}},
        {ChainTooShort, {{0, 0, 1, 0}, {0, 0, 1, 0, 0, 0}}, {{0, 0}, {0, 0, 0.004f, 0, 1, 0}, {0, 0, inf, 0}}},
        {LoopTooShort, {{0, 0, 1, 0, 1, 1}}, {{0, 0, 1, 0}, {0, 0, 1, 0, 1, 1, 0.004f, 0}, {0, 0, 1, 0, nan, 1}}},
        {EdgeTooShort, {{0, 0, 1, 0}}, {{0, 0, 0.005f, 0}, {0, 0, 0, 0}, {nan, 0, 1, 0}}},
        // Mass, centre x and y, inertia about the origin; no inertia at all leaves the engine's own.
        {InertiaTooSmall, {{1, 2, 0, 4.5f}, {1, 5, 5, 0}, {0, 1, 0, 1.5f}}, {{1, 2, 0, 4}, {0, 2, 0, 3}, {1, nan, 0, 1}}},
    };
    ASSERT_EQ(std::size(cases), Physics_RefusalRules().size()) << "a case for every row";
    for (const auto& c : cases) {
        const PhysicsRefusalRule& rule = Physics_RefusalRules()[size_t(c.what)];
        ASSERT_EQ(rule.what, c.what);
        for (const Values& values : c.taken) {
            ReportCapture capture;
            EXPECT_TRUE(Physics_Accepts(c.what, "physics_f", "the values", values)) << rule.message;
            EXPECT_TRUE(capture.Lines().empty()) << rule.message;
        }
        for (size_t i = 0; i < c.refused.size(); i++) {
            ReportCapture capture;
            EXPECT_FALSE(Physics_Accepts(c.what, "physics_f", "the values", c.refused[i])) << rule.message << " " << i;
            ASSERT_EQ(capture.Lines().size(), 1u) << rule.message << " " << i;
            EXPECT_NE(capture.Lines()[0].find(std::string("physics_f: the values ") + rule.message), std::string::npos)
                << capture.Lines()[0];
        }
    }
}

}  // namespace
