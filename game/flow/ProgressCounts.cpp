/*
 * Counts the levels of one world, or of all worlds, whose stat array has a given element set. Each
 * public count fetches the level map once, lends it to CountWorld and destroys it afterwards,
 * since a ds_map is not freed by itself. AllLevelStatsSet compares such a count with the number of
 * levels the world has.
 */
#include "flow/ProgressCounts.h"

namespace game {

namespace {

double CountWorld(const Code& code, const Value& map, const Value& world, LevelStat element, Secrets secrets) {
    double count = 0;
    for (int level = 0; level < code.CallScript<"scr_get_levelcount">(world).Real(); ++level) {
        // A level missing from the map finds undefined, which StatSet takes as not set.
        if (StatSet(code, code.Call<"ds_map_find_value">(map, LevelKey(code, world, level)), element)) ++count;
    }
    if (secrets == Secrets::Skip) return count;
    for (int j = 0; j < code.CallScript<"scr_get_levelcount_secrets">(world).Real(); ++j) {
        // Secret levels are keyed by letter, as in "2-A", so the number has to be converted first.
        const Value letter = code.CallScript<"scr_convert_number_to_secret">(j);
        if (StatSet(code, code.Call<"ds_map_find_value">(map, LevelKey(code, world, letter)), element)) ++count;
    }
    return count;
}

}  // namespace

double CountLevelStats(const Code& code, const Value& world, LevelStat element, Secrets secrets) {
    const Value map = code.CallScript<"scr_internal_get_levelstats">();
    const double count = CountWorld(code, map, world, element, secrets);
    code.Call<"ds_map_destroy">(map);
    return count;
}

double CountLevelStatsOfAllWorlds(const Code& code, LevelStat element, Secrets secrets) {
    const Value map = code.CallScript<"scr_internal_get_levelstats">();
    double count = 0;
    for (int world = 0; world < code.CallScript<"scr_get_worldcount">().Real(); ++world) {
        count += CountWorld(code, map, Value(world), element, secrets);
    }
    code.Call<"ds_map_destroy">(map);
    return count;
}

bool AllLevelStatsSet(const Code& code, const Value& world, LevelStat element) {
    // Measured against the world's own levels, so that a world without secret levels can be
    // completed too.
    const double levels = code.CallScript<"scr_get_levelcount">(world).Real() +
                          code.CallScript<"scr_get_levelcount_secrets">(world).Real();
    // A world without any levels compares 0 with 0 and so counts as completed.
    return GreaterEqual(CountLevelStats(code, world, element, Secrets::Count), levels);
}

}  // namespace game
