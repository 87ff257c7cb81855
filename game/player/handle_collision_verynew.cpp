// Moves the caller by its speed for one tick, sliding along the walls it meets; the speed stays.
#include "common/GameCode.h"
#include "player/MoveWithCollision.h"

namespace {

using namespace game;

Value handle_collision_verynew(const Script& s) {
    MoveWithCollision(s, BlockedSpeed::Keep);
    return Value();
}

GAME_SCRIPT_ASSET(handle_collision_verynew, GAME_FUNCTION(handle_collision_verynew));

}  // namespace
