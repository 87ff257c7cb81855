// The timer text of a time in milliseconds, with its milliseconds.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_millis_to_timer(const Script& s) { return s.CallScript<"timeFormat">(s.Arg(0), true); }

GAME_SCRIPT_ASSET(scr_millis_to_timer, GAME_FUNCTION(scr_millis_to_timer));

}  // namespace
