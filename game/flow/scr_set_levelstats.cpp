// Records one run of a level in the slot record: a finish (time not -1) may lower the best time
// and earn the gold and diamond marks; any run adds its time and deaths; the collectable and the
// key are marked when found. Each mark pays its currency once, the first time it is earned. False,
// with nothing changed, for a level the slot holds no entry for.
#include "flow/LevelStats.h"

#include <algorithm>

namespace {

using namespace game;

// Sets a mark that is not yet set when the run earned it; whether it was newly set.
bool Earn(Value& stats, LevelStat mark, bool earned) {
    if (stats.At(mark).Truth() || !earned) return false;
    stats.SetAt(mark, true);
    return true;
}

Value scr_set_levelstats(const Script& s) {
    const Value world = s.Arg(0), level = s.Arg(1), time = s.Arg(2);
    const Value map = s.CallScript<"scr_internal_get_levelstats">();
    Value stats = s.Call<"ds_map_find_value">(map, LevelKey(s, world, level));
    if (!s.Call<"is_array">(stats).Truth()) {
        s.Call<"show_debug_message">("Invalid level, levelstats are not getting saved!");
        s.Call<"ds_map_destroy">(map);
        return Value(false);
    }
    const bool finished = !Equal(time, Value(-1));
    if (finished) {
        const double best = Equal(stats.At(BEST_TIME), Value(-1)) ? time.Real() : stats.At(BEST_TIME).Real();
        stats.SetAt(BEST_TIME, std::min(best, time.Real()));
    }
    stats.SetAt(TIME_SPENT, stats.At(TIME_SPENT).Real() + s.Real(3));
    stats.SetAt(DEATHS, stats.At(DEATHS).Real() + s.Real(4));
    if (Earn(stats, COLLECTABLE, s.Arg(5).Truth())) s.CallScript<"scr_increment_currency_souls">();
    if (finished) {
        const Value gold = s.CallScript<"scr_get_gold_time">(world, level);
        if (Earn(stats, GOLD, LessEqual(time.Real(), gold.Real()))) s.CallScript<"scr_increment_currency_gold">();
        const Value developer = s.CallScript<"scr_get_dev_time">(world, level);
        Earn(stats, DIAMOND, LessEqual(time.Real(), developer.Real()));
    }
    if (Earn(stats, KEY, s.Arg(6).Truth())) s.CallScript<"scr_increment_secret_keys">();
    s.CallScript<"scr_internal_set_levelstats">(world, level, map, stats);
    return Value(true);
}

GAME_SCRIPT_ASSET(scr_set_levelstats, GAME_FUNCTION(scr_set_levelstats));

}  // namespace
