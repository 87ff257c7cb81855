// Ends the run in a death; nothing dies until the level failure exists.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_fail_level(const Script&) { return Value(); }

GAME_SCRIPT_ASSET(scr_fail_level, GAME_FUNCTION(scr_fail_level));

}  // namespace
