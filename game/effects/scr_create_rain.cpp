// Starts a level's rain; rooms stay dry until the weather exists.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_create_rain(const Script&) { return Value(); }

GAME_SCRIPT_ASSET(scr_create_rain, GAME_FUNCTION(scr_create_rain));

}  // namespace
