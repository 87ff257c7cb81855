// The player's mover: moves by the speed for one tick as the other movers do, and stops the speed
// on each axis whose way is blocked.
#include "common/GameCode.h"
#include "player/MoveWithCollision.h"

namespace {

using namespace game;

Value handle_collision_verynew_with_quarterpipes(const Script& s) {
    MoveWithCollision(s, BlockedSpeed::Stop);
    return Value();
}

GAME_SCRIPT_ASSET(handle_collision_verynew_with_quarterpipes, GAME_FUNCTION(handle_collision_verynew_with_quarterpipes));

}  // namespace
