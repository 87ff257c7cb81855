// Whether a decoded level map holds the level unlocked; the map stays the caller's.
#include "flow/LevelStats.h"

namespace {

using namespace game;

Value scr_check_level_array_unlocked(const Script& s) {
    const Value entry = s.Call<"ds_map_find_value">(s.Arg(0), LevelKey(s, s.Arg(1), s.Arg(2)));
    return Value(StatSet(s, entry, UNLOCKED));
}

GAME_SCRIPT_ASSET(scr_check_level_array_unlocked, GAME_FUNCTION(scr_check_level_array_unlocked));

}  // namespace
