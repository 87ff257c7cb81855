// Ends the level through a secret entrance; nothing ends until the level loop exists.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_level_end_secret(const Script&) { return Value(); }

GAME_SCRIPT_ASSET(scr_level_end_secret, GAME_FUNCTION(scr_level_end_secret));

}  // namespace
