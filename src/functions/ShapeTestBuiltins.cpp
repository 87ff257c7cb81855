/*
 * Binds the six shape tests to the names scripts call, through FloatBuiltin; the number closing
 * each record equals the count of float parameters its test takes, so a changed signature needs
 * its record changed too.
 */
#include "functions/GameBuiltins.h"
#include "functions/NumericBuiltin.h"
#include "functions/ShapeTests.h"

namespace {

constexpr BuiltinFunctionRecord kShapeTestBuiltins[] = {
    {"point_in_rectangle", FloatBuiltin<Geom_PointInRectangle>, 6},
    {"point_in_triangle", FloatBuiltin<Geom_PointInTriangle>, 8},
    {"point_in_circle", FloatBuiltin<Geom_PointInCircle>, 5},
    {"rectangle_in_rectangle", FloatBuiltin<Geom_RectangleInRectangle>, 8},
    {"rectangle_in_triangle", FloatBuiltin<Geom_RectangleInTriangle>, 10},
    {"rectangle_in_circle", FloatBuiltin<Geom_RectangleInCircle>, 7},
};

}  // namespace

const std::span<const BuiltinFunctionRecord> Game_ShapeTestBuiltins{kShapeTestBuiltins};
