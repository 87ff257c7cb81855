// The image of the first key or button bound to an action; none (-1) until the binding images
// exist.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_get_action_to_firstimage(const Script&) { return Value(-1); }

GAME_SCRIPT_ASSET(scr_get_action_to_firstimage, GAME_FUNCTION(scr_get_action_to_firstimage));

}  // namespace
