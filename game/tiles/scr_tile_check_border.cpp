// Whether a neighbour counts as wall for the wall autotiler: any filled cell, and in the companion
// tilemap any filled cell outside the area that is being re-tiled.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_tile_check_border(const Script& s) { return !Equal(s.Arg(0), Value(0)); }

Value scr_tile_check_border_with_ignore(const Script& s) {
    const Value x = s.Arg(1), y = s.Arg(2);
    if (!Equal(s.Arg(3), Value(-1)) && s.CallScript<"is_between">(x, s.Arg(4), s.Arg(5)).Truth() &&
        s.CallScript<"is_between">(y, s.Arg(6), s.Arg(7)).Truth()) {
        return false;
    }
    return !Equal(s.Call<"tilemap_get">(s.Arg(0), x, y), Value(0));
}

GAME_SCRIPT_ASSET(scr_tile_check_border, GAME_FUNCTION(scr_tile_check_border),
                  GAME_FUNCTION(scr_tile_check_border_with_ignore));

}  // namespace
