// Unlocks every normal level of every world, in play order.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_unlock_all_levels(const Script& s) {
    for (int world = 0; world < s.CallScript<"scr_get_worldcount">().Real(); ++world) {
        for (int level = 0; level < s.CallScript<"scr_get_levelcount">(world).Real(); ++level) {
            s.CallScript<"scr_unlock_level">(world, level);
        }
    }
    return Value();
}

GAME_SCRIPT_ASSET(scr_unlock_all_levels, GAME_FUNCTION(scr_unlock_all_levels));

}  // namespace
