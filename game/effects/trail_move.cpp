// Shifts the points of a trail that are in use; the columns beyond them stay as they are.
#include "common/GameCode.h"

namespace {

using namespace game;

Value trail_move(const Script& s) {
    const Value trail = s.Arg(0);
    const double dx = s.Real(1), dy = s.Real(2);
    for (int k = 1; LessEqual(k, s.Call<"ds_grid_get">(trail, 0, 0).Real()); ++k) {
        s.Call<"ds_grid_set">(trail, k, 0, s.Call<"ds_grid_get">(trail, k, 0).Real() + dx);
        s.Call<"ds_grid_set">(trail, k, 1, s.Call<"ds_grid_get">(trail, k, 1).Real() + dy);
    }
    return Value();
}

GAME_SCRIPT_ASSET(trail_move, GAME_FUNCTION(trail_move));

}  // namespace
