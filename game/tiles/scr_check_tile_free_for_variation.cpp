// Whether a variant that reaches over several cells fits: the cells it would cover in one direction
// from its start all hold the expected tile, and the start lies outside the area being re-tiled.
#include "common/GameCode.h"

namespace {

using namespace game;

// The cell steps of the direction codes: 0 down, 1 up, 2 left, 3 right.
constexpr int kSteps[4][2] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}};

Value scr_check_tile_free_for_variation(const Script& s) {
    const Value tilemap = s.Arg(0), direction = s.Arg(3), expected = s.Arg(5);
    if (Equal(tilemap, Value(-1))) return false;
    const double x = s.Real(1), y = s.Real(2);
    if (!Equal(s.Arg(6), Value(-1)) && s.CallScript<"is_between">(x, s.Arg(7), s.Arg(8)).Truth() &&
        s.CallScript<"is_between">(y, s.Arg(9), s.Arg(10)).Truth()) {
        return false;
    }
    const double distance = s.Real(4);
    for (double i = 1; Less(i, distance + 1); ++i) {
        // An unknown direction reads no cell and holds -1.
        Value value(-1);
        for (int code = 0; code < 4; ++code) {
            if (Equal(direction, Value(code))) {
                value = s.Call<"tilemap_get">(tilemap, x + kSteps[code][0] * i, y + kSteps[code][1] * i);
            }
        }
        if (!Equal(value, expected)) return false;
    }
    return true;
}

GAME_SCRIPT_ASSET(scr_check_tile_free_for_variation, GAME_FUNCTION(scr_check_tile_free_for_variation));

}  // namespace
