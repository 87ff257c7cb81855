// A new action record: its name, its default bindings, the flag, and the live bindings, which
// start as the defaults.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_create_action(const Script& s) { return s.CallScript<"Array">(s.Arg(0), s.Arg(1), s.Arg(2), s.Arg(1)); }

GAME_SCRIPT_ASSET(scr_create_action, GAME_FUNCTION(scr_create_action));

}  // namespace
