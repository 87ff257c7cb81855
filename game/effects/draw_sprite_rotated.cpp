// Draws the left part of a sprite frame rotated about any pivot: the runner rotates a part about
// its own top-left corner, so the corner is placed where the rotation leaves the pivot in place.
#include "common/GameCode.h"

namespace {

using namespace game;

// The arguments by position.
enum Argument {
    kSprite,
    kFrame,
    kX,
    kY,
    kXScale,
    kYScale,
    kRotation,
    kPivotX,
    kPivotY,
    kColour1,
    kColour2,
    kColour3,
    kColour4,
    kAlpha,
    kPartWidth,
};

Value draw_sprite_rotated(const Script& s) {
    const Value height = s.Call<"sprite_get_height">(s.Arg(kSprite));
    const double x = s.Real(kX), y = s.Real(kY), pivotX = s.Real(kPivotX), pivotY = s.Real(kPivotY);
    // The corner-to-pivot vector after scaling, as a distance and an angle with y taken as written.
    const double vx = (pivotX - x) * s.Real(kXScale), vy = (pivotY - y) * s.Real(kYScale);
    const double distance = s.Call<"point_distance">(0, 0, vx, vy).Real();
    const double angle = s.Call<"point_direction">(0, 0, vx, -vy).Real();
    const double turn = s.Call<"degtorad">(s.Real(kRotation) - angle).Real();
    const double cx = x + distance * s.Call<"cos">(turn).Real();
    const double cy = y - distance * s.Call<"sin">(turn).Real();
    s.Call<"draw_sprite_general">(s.Arg(kSprite), s.Arg(kFrame), 0, 0, s.Arg(kPartWidth), height, x + (pivotX - cx),
                                  y + (pivotY - cy), s.Arg(kXScale), s.Arg(kYScale), s.Arg(kRotation), s.Arg(kColour1),
                                  s.Arg(kColour2), s.Arg(kColour3), s.Arg(kColour4), s.Arg(kAlpha));
    return Value();
}

GAME_SCRIPT_ASSET(draw_sprite_rotated, GAME_FUNCTION(draw_sprite_rotated));

}  // namespace
