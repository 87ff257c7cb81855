// One element of a level's stat array; -1 for a level that the slot holds no entry for.
#include "flow/LevelStats.h"

namespace {

using namespace game;

Value scr_get_levelstat(const Script& s) {
    const Value map = s.CallScript<"scr_internal_get_levelstats">();
    const Value stats = s.Call<"ds_map_find_value">(map, LevelKey(s, s.Arg(0), s.Arg(1)));
    // The map goes first (the value keeps the array alive), so that a bad index, which the runtime
    // reports, leaves no map behind.
    s.Call<"ds_map_destroy">(map);
    if (!s.Call<"is_array">(stats).Truth()) return Value(-1);
    return s.Call<"array_get">(stats, s.Arg(2));
}

GAME_SCRIPT_ASSET(scr_get_levelstat, GAME_FUNCTION(scr_get_levelstat));

}  // namespace
