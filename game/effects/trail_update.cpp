// Puts a new newest point at the head of a trail, pushing the older ones back and, once the trail
// is full, the oldest off its end. The newest point again is refused (false), so that neighbours
// never coincide.
#include "common/GameCode.h"

#include <algorithm>

namespace {

using namespace game;

Value trail_update(const Script& s) {
    const Value trail = s.Arg(0), x = s.Arg(1), y = s.Arg(2);
    const auto cell = [&](int column, int row) { return s.Call<"ds_grid_get">(trail, column, row); };
    if (Equal(cell(1, 0), x) && Equal(cell(1, 1), y)) return Value(false);
    const double count = std::min(cell(0, 0).Real() + 1, cell(0, 1).Real());
    s.Call<"ds_grid_set">(trail, 0, 0, count);
    for (double k = count; k >= 2; --k) {
        s.Call<"ds_grid_set">(trail, k, 0, cell(k - 1, 0));
        s.Call<"ds_grid_set">(trail, k, 1, cell(k - 1, 1));
    }
    s.Call<"ds_grid_set">(trail, 1, 0, x);
    s.Call<"ds_grid_set">(trail, 1, 1, y);
    return Value(true);
}

GAME_SCRIPT_ASSET(trail_update, GAME_FUNCTION(trail_update));

}  // namespace
