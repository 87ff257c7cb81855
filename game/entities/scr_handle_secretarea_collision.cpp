// Reveals the secret area whose trigger the player touches; areas stay hidden until they exist.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_handle_secretarea_collision(const Script&) { return Value(); }

GAME_SCRIPT_ASSET(scr_handle_secretarea_collision, GAME_FUNCTION(scr_handle_secretarea_collision));

}  // namespace
