// Whether a binding code belongs to the keyboard and mouse (0 to 255) rather than to a pad.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_check_if_input_is_type_keyboard(const Script& s) { return s.CallScript<"is_between">(s.Arg(0), 0, 255); }

GAME_SCRIPT_ASSET(scr_check_if_keyboard_type, GAME_FUNCTION(scr_check_if_input_is_type_keyboard));

}  // namespace
