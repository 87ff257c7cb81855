// One statistic of a level's record in the slot save (0 is its best time in ticks); -1 when the
// slot holds no record for the level.
#include "common/GameCode.h"

#include <string>

namespace {

using namespace game;

constexpr int kLevelsField = 1;

Value scr_get_levelstat(const Script& s) {
    const Value levels = s.CallScript<"scr_internal_get_map">(kLevelsField);
    const std::string key = s.Call<"string">(s.Arg(0)).Text() + "-" + s.Call<"string">(s.Arg(1)).Text();
    const Value stats = s.Call<"ds_map_find_value">(levels, key);
    const Value stat = s.Call<"is_array">(stats).Truth() ? s.Call<"array_get">(stats, s.Arg(2)) : Value(-1);
    s.Call<"ds_map_destroy">(levels);
    return stat;
}

GAME_SCRIPT_ASSET(scr_get_levelstat, GAME_FUNCTION(scr_get_levelstat));

}  // namespace
