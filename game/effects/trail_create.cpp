// Makes a trail of up to `points` positions behind a moving thing, starting with the one given:
// a grid whose first column holds the count in use and the capacity, and each further column a
// point, newest first. Fewer than two points make no trail (false).
#include "common/GameCode.h"

namespace {

using namespace game;

Value trail_create(const Script& s) {
    const double points = s.Real(0);
    if (Less(points, 2)) return Value(false);
    const Value trail = s.Call<"ds_grid_create">(points + 1, 2);
    s.Call<"ds_grid_set">(trail, 0, 0, 1);
    s.Call<"ds_grid_set">(trail, 0, 1, points);
    s.Call<"ds_grid_set">(trail, 1, 0, s.Arg(1));
    s.Call<"ds_grid_set">(trail, 1, 1, s.Arg(2));
    return trail;
}

GAME_SCRIPT_ASSET(trail_create, GAME_FUNCTION(trail_create));

}  // namespace
