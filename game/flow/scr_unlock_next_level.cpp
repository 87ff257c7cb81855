// Unlocks the normal level after the one given in play order: the next of its world, else the
// first of the next world; past the last world, the last level of the last world.
#include "flow/LevelStats.h"

#include "data/structures/DSValue.h"

namespace {

using namespace game;

Value scr_unlock_next_level(const Script& s) {
    double world = s.Real(0);
    double level = s.Real(1) + 1;
    const Value worlds = s.GetOn(s.Get(Global<"manager">), Var<"list_worlds">);
    const double worldCount = s.Call<"ds_list_size">(worlds).Real();
    // A world number that indexes no level list moves on like the end of a world: reading its
    // element would take a missing one for structure 0.
    const bool indexed = GreaterEqual(world, 0) && Less(world, worldCount);
    const Value levels = indexed ? s.Call<"ds_list_find_value">(worlds, world) : Value();
    if (!indexed || !s.Call<"ds_exists">(levels, DS_TYPE_LIST).Truth() ||
        GreaterEqual(level, s.Call<"ds_list_size">(levels).Real())) {
        level = 0;
        world += 1;
    }
    if (GreaterEqual(world, worldCount)) {
        world = worldCount - 1;
        level = s.Call<"ds_list_size">(s.Call<"ds_list_find_value">(worlds, world)).Real() - 1;
    }
    s.CallScript<"scr_unlock_level">(world, level);
    return Value();
}

GAME_SCRIPT_ASSET(scr_unlock_next_level, GAME_FUNCTION(scr_unlock_next_level));

}  // namespace
