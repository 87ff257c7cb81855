// Leads on to the next level; until the level loop exists the level starts again.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_advance_level(const Script& s) {
    s.Call<"room_restart">();
    return Value();
}

GAME_SCRIPT_ASSET(scr_advance_level, GAME_FUNCTION(scr_advance_level));

}  // namespace
