// Lowers a level's best time to the time given (a level never finished takes it as it is). The
// caller names a level that the slot holds an entry for.
#include "flow/LevelStats.h"

#include <algorithm>

namespace {

using namespace game;

Value scr_set_levelstat_besttime(const Script& s) {
    const Value world = s.Arg(0), level = s.Arg(1);
    const double time = s.Real(2);
    const Value map = s.CallScript<"scr_internal_get_levelstats">();
    Value stats = s.Call<"ds_map_find_value">(map, LevelKey(s, world, level));
    const double best = Equal(stats.At(BEST_TIME), Value(-1)) ? time : stats.At(BEST_TIME).Real();
    stats.SetAt(BEST_TIME, std::min(best, time));
    s.CallScript<"scr_internal_set_levelstats">(world, level, map, stats);
    return Value();
}

GAME_SCRIPT_ASSET(scr_set_levelstat_besttime, GAME_FUNCTION(scr_set_levelstat_besttime));

}  // namespace
