#pragma once

#include "common/GameCode.h"

namespace game {

// What a move does to the speed on an axis whose way it finds blocked.
enum class BlockedSpeed { Keep, Stop };

// Moves the caller by (`hsp`, `vsp`) for one tick in sub-steps of at most a pixel per axis, stops
// before the first sub-step that touches a wall, slides the rest of the motion along the wall or
// floor it met, and nudges it a pixel off a corner met only diagonally. Ends on whole pixels and
// clears `xacc` or `yacc` on the axis that met a wall.
void MoveWithCollision(const Code& code, BlockedSpeed blocked);

}  // namespace game
