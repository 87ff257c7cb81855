// Chooses the cursor's picture; the system cursor shows until the game's cursor exists.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_handle_cursor_sprite(const Script&) { return Value(); }

GAME_SCRIPT_ASSET(scr_handle_cursor_sprite, GAME_FUNCTION(scr_handle_cursor_sprite));

}  // namespace
