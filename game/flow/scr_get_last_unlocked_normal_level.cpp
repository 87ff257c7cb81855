// The level before a world's first locked level in play order: -1 when its first level is locked,
// its last level when none is. Levels past the first locked one do not count.
#include "flow/LevelStats.h"

namespace {

using namespace game;

Value scr_get_last_unlocked_normal_level(const Script& s) {
    const Value world = s.Arg(0);
    const Value map = s.CallScript<"scr_internal_get_levelstats">();
    int level = 0;
    while (level < s.CallScript<"scr_get_levelcount">(world).Real() &&
           s.CallScript<"scr_check_level_array_unlocked">(map, world, level).Truth()) {
        ++level;
    }
    s.Call<"ds_map_destroy">(map);
    return Value(level - 1);
}

GAME_SCRIPT_ASSET(scr_get_last_unlocked_normal_level, GAME_FUNCTION(scr_get_last_unlocked_normal_level));

}  // namespace
