// Frees a trail's grid.
#include "common/GameCode.h"

namespace {

using namespace game;

Value trail_destroy(const Script& s) {
    s.Call<"ds_grid_destroy">(s.Arg(0));
    return Value();
}

GAME_SCRIPT_ASSET(trail_destroy, GAME_FUNCTION(trail_destroy));

}  // namespace
