// Enters the level just cleared again, replaying the run; until the level loop exists the level
// starts again.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_enter_same_level_but_replay(const Script& s) {
    s.Call<"room_restart">();
    return Value();
}

GAME_SCRIPT_ASSET(scr_enter_same_level_but_replay, GAME_FUNCTION(scr_enter_same_level_but_replay));

}  // namespace
