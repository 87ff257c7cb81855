// Keeps the mouse in the window or frees it; the mouse stays free until the lock exists.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_handle_mouse_lock(const Script&) { return Value(); }

GAME_SCRIPT_ASSET(scr_handle_mouse_lock, GAME_FUNCTION(scr_handle_mouse_lock));

}  // namespace
