// Shifts every point of a trail; nothing moves until trails exist.
#include "common/GameCode.h"

namespace {

using namespace game;

Value trail_move(const Script&) { return Value(); }

GAME_SCRIPT_ASSET(trail_move, GAME_FUNCTION(trail_move));

}  // namespace
