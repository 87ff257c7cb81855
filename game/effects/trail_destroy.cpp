// Frees a trail; there is none to free until trails exist.
#include "common/GameCode.h"

namespace {

using namespace game;

Value trail_destroy(const Script&) { return Value(); }

GAME_SCRIPT_ASSET(trail_destroy, GAME_FUNCTION(trail_destroy));

}  // namespace
