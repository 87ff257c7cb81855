// Unlocks a level in the slot record, giving it a new stat array when it has none (any key is
// accepted, even one no world uses). Writes no file.
#include "flow/LevelStats.h"

namespace {

using namespace game;

Value scr_unlock_level(const Script& s) {
    const Value world = s.Arg(0), level = s.Arg(1);
    const std::string key = LevelKey(s, world, level);
    const Value map = s.CallScript<"scr_internal_get_levelstats">();
    Value stats = s.Call<"ds_map_find_value">(map, key);
    if (!s.Call<"is_array">(stats).Truth()) {
        stats = NewLevelStats(s);
        s.Call<"ds_map_add">(map, key, stats);
    }
    stats.SetAt(UNLOCKED, true);
    s.CallScript<"scr_internal_set_levelstats">(world, level, map, stats);
    return Value();
}

GAME_SCRIPT_ASSET(scr_unlock_level, GAME_FUNCTION(scr_unlock_level));

}  // namespace
