// Puts a new first point on a trail and shifts the others back; nothing moves until trails exist.
#include "common/GameCode.h"

namespace {

using namespace game;

Value trail_update(const Script&) { return Value(); }

GAME_SCRIPT_ASSET(trail_update, GAME_FUNCTION(trail_update));

}  // namespace
