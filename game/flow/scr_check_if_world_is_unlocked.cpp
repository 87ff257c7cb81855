// Whether a world is open: its first level is unlocked.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_check_if_world_is_unlocked(const Script& s) {
    return Value(!Equal(s.CallScript<"scr_get_last_unlocked_normal_level">(s.Arg(0)), Value(-1)));
}

GAME_SCRIPT_ASSET(scr_check_if_world_is_unlocked, GAME_FUNCTION(scr_check_if_world_is_unlocked));

}  // namespace
