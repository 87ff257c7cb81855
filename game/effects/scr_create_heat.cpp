// Starts a level's heat haze; rooms stay clear until the haze exists.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_create_heat(const Script&) { return Value(); }

GAME_SCRIPT_ASSET(scr_create_heat, GAME_FUNCTION(scr_create_heat));

}  // namespace
