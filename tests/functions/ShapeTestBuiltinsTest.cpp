/*
 * Calls the shape tests by their registered names, as a script would, and checks that the
 * arguments arrive in the right order and are converted to numbers. The fixture registers the game
 * builtins on top of the base setup, and each table row is one call with its expected answer.
 */
#include "functions/GameBuiltins.h"

#include "BuiltinCalls.h"
#include "runtime/ReportCapture.h"
#include "runtime/ValueBuilders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ShapeTestBuiltins : public BuiltinCalls {
protected:
    void SetUp() override {
        BuiltinCalls::SetUp();
        Function_Game_Register();
    }
};

TEST_F(ShapeTestBuiltins, EveryNameIsRegisteredOnceWithItsCount) {
    // The counts are the sums of the coordinates: a rectangle takes 4 and a triangle 6, so
    // rectangle_in_triangle takes 10.
    const Registration expected[] = {
        {"point_in_rectangle", 6},     {"point_in_triangle", 8},     {"point_in_circle", 5},
        {"rectangle_in_rectangle", 8}, {"rectangle_in_triangle", 10}, {"rectangle_in_circle", 7},
    };
    ExpectRegisteredOnceInOrder(expected);
}

TEST_F(ShapeTestBuiltins, ArgumentsReachTheTestInOrder) {
    // The rectangle tests answer 0 for apart, 1 for the first shape fully inside the second and 2
    // for any other contact, so swapped shapes change the result. The point (3, 4) lies exactly 5
    // from the origin: radius 5 gives 1 and 4.9 gives 0.
    const RealAnswerCase cases[] = {
        {"point inside a rectangle", "point_in_rectangle", {5, 5, 0, 0, 10, 10}, 1},
        {"rectangle corners given right to left", "point_in_rectangle", {5, 5, 10, 0, 0, 10}, 0},
        {"point on the first vertex of a triangle", "point_in_triangle", {0, 0, 0, 0, 10, 0, 0, 10}, 1},
        {"point on the far edge of a triangle", "point_in_triangle", {5, 5, 0, 0, 10, 0, 0, 10}, 0},
        {"point on the rim of a circle", "point_in_circle", {3, 4, 0, 0, 5}, 1},
        {"point beyond the radius", "point_in_circle", {3, 4, 0, 0, 4.9}, 0},
        {"rectangles sharing an edge", "rectangle_in_rectangle", {0, 0, 10, 10, 10, 0, 20, 10}, 2},
        {"rectangle inside a rectangle", "rectangle_in_rectangle", {2, 2, 4, 4, 0, 0, 10, 10}, 1},
        {"rectangle apart from a rectangle", "rectangle_in_rectangle", {0, 0, 1, 1, 5, 5, 6, 6}, 0},
        {"rectangle inside a triangle", "rectangle_in_triangle", {1, 1, 2, 2, 0, 0, 20, 0, 0, 20}, 1},
        {"rectangle across a triangle's edge", "rectangle_in_triangle", {8, 8, 14, 14, 0, 0, 20, 0, 0, 20}, 2},
        {"rectangle containing the circle", "rectangle_in_circle", {-10, -10, 10, 10, 0, 0, 2}, 2},
        {"rectangle inside the circle", "rectangle_in_circle", {-1, -1, 1, 1, 0, 0, 2}, 1},
        {"rectangle away from the circle", "rectangle_in_circle", {5, 5, 6, 6, 0, 0, 2}, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Real(c.name, c.args), c.expected) << c.what;
}

TEST_F(ShapeTestBuiltins, ArgumentsAreReadAsFloats) {
    RValue args[] = {StringValue("-1"), RealValue(0), RealValue(-2), RealValue(-2), RealValue(2), RealValue(2)};
    EXPECT_EQ(Call("point_in_rectangle", args).real, 1) << "the float reader takes negative number texts";
    // The test made this string value and has to release it itself.
    Value_Free(&args[0]);

    RValue wrong[] = {RealValue(0), StringValue("y"), RealValue(0), RealValue(0), RealValue(1)};
    ReportCapture capture;
    // The bad argument is reported but does not stop the call, which still gives an answer. The
    // message counts arguments from 1, so the \"y\" in the second place is argument 2.
    EXPECT_EQ(Call("point_in_circle", wrong).real, 1);
    const std::vector<std::string> expected = {
        "ERROR!!! :: point_in_circle argument 2 incorrect type (string) expecting a Number (TVGF)\n"};
    EXPECT_EQ(capture.Lines(), expected);
    Value_Free(&wrong[1]);
}

}  // namespace
