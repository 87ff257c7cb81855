// The drawn width of a whole number's digits on the HUD, 9 pixels a digit.
#include "common/GameCode.h"

namespace {

using namespace game;

Value numberSize(const Script& s) { return s.CallScript<"scr_count_digits">(s.Arg(0)).Real() * 9; }

GAME_SCRIPT_ASSET(numberSize, GAME_FUNCTION(numberSize));

}  // namespace
