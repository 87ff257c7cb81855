// Carries a mover across the camera zone to its other edge; nothing wraps until screen-wrap zones exist.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_handle_screenwrap(const Script&) { return Value(); }

GAME_SCRIPT_ASSET(scr_handle_screenwrap, GAME_FUNCTION(scr_handle_screenwrap));

}  // namespace
