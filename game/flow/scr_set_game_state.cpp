// Sets which kind of room is being shown.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_set_game_state(const Script& s) {
    s.SetOn(s.Get(Global<"manager">), Var<"game_state_current">, s.Arg(0));
    return Value();
}

GAME_SCRIPT_ASSET(scr_set_game_state, GAME_FUNCTION(scr_set_game_state));

}  // namespace
