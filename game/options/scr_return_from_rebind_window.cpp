// Closes the rebind window and gives control back to its row; nothing until the window exists.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_return_from_rebind_window(const Script&) { return Value(); }

GAME_SCRIPT_ASSET(scr_return_from_rebind_window, GAME_FUNCTION(scr_return_from_rebind_window));

}  // namespace
