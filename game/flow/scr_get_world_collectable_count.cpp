// How many normal levels of a world were finished with their collectable found.
#include "flow/LevelStats.h"

namespace {

using namespace game;

Value scr_get_world_collectable_count(const Script& s) {
    const Value world = s.Arg(0);
    double count = 0;
    for (int level = 0; level < s.CallScript<"scr_get_levelcount">(world).Real(); ++level) {
        if (s.CallScript<"scr_get_levelstat">(world, level, COLLECTABLE).Truth()) ++count;
    }
    return Value(count);
}

GAME_SCRIPT_ASSET(scr_get_world_collectable_count, GAME_FUNCTION(scr_get_world_collectable_count));

}  // namespace
