// The calling lava pool's surface reacts to a body crossing it; no surface reacts until the lava's
// springs exist.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_handle_lava_collision(const Script&) { return Value(); }

GAME_SCRIPT_ASSET(scr_handle_lava_collision, GAME_FUNCTION(scr_handle_lava_collision));

}  // namespace
