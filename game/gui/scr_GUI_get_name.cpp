// The element's name among its siblings.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_GUI_get_name(const Script& s) { return s.GetOn(s.Arg(0), Var<"_name">); }

GAME_SCRIPT_ASSET(scr_GUI_get_name, GAME_FUNCTION(scr_GUI_get_name));

}  // namespace
