// Shakes the camera at least this much on each axis; nothing shakes until the camera's shake exists.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_set_screenshake(const Script&) { return Value(); }

GAME_SCRIPT_ASSET(scr_set_screenshake, GAME_FUNCTION(scr_set_screenshake));

}  // namespace
