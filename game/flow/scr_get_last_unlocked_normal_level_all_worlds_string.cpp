// A slot's progress as the save-file list shows it: "world - level", both counted from 1, of the
// last normal level before the first locked one in play order.
#include "flow/LevelStats.h"

#include <string>

namespace {

using namespace game;

// The last level of every world; stepping back across a world's start lands on it.
constexpr int kLastLevel = 24;

struct Position {
    int world;
    int level;
};

Position LastUnlocked(const Code& code, const Value& map) {
    int world = 0, level = 0;
    for (world = 0; world < code.CallScript<"scr_get_worldcount">().Real(); ++world) {
        for (level = 0; level < code.CallScript<"scr_get_levelcount">(world).Real(); ++level) {
            if (code.CallScript<"scr_check_level_array_unlocked">(map, world, level).Truth()) continue;
            return level > 0 ? Position{world, level - 1} : Position{world - 1, kLastLevel};
        }
    }
    // Every normal level is unlocked: both loops ran out.
    return {world - 1, level - 1};
}

Value scr_get_last_unlocked_normal_level_all_worlds_string(const Script& s) {
    const Value map = s.CallScript<"scr_internal_get_levelstats">();
    const Position last = LastUnlocked(s, map);
    s.Call<"ds_map_destroy">(map);
    return Value(std::to_string(last.world + 1) + " - " + std::to_string(last.level + 1));
}

GAME_SCRIPT_ASSET(scr_get_last_unlocked_normal_level_all_worlds_string,
                  GAME_FUNCTION(scr_get_last_unlocked_normal_level_all_worlds_string));

}  // namespace
