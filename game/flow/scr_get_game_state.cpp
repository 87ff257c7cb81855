// Which kind of room is being shown: a menu, play or one of the opening screens.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_get_game_state(const Script& s) { return s.GetOn(s.Get(Global<"manager">), Var<"game_state_current">); }

GAME_SCRIPT_ASSET(scr_get_game_state, GAME_FUNCTION(scr_get_game_state));

}  // namespace
