// Activates the element at a path along the active chain. Screens do not switch yet: no request
// finds its element.
#include "common/GameCode.h"

namespace {

using namespace game;

Value _scr_GUI_activate(const Script&) { return false; }

GAME_SCRIPT_ASSET(_scr_GUI_activate, GAME_FUNCTION(_scr_GUI_activate));

}  // namespace
