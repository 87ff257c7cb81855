#pragma once

// What the level's movers share: the push of an updraft they overlap, and the step by their speed
// to the next whole pixel, or up to the wall in the way.
#include "common/GameCode.h"

namespace game {

// Adds the overlapped updraft's direction, times self's `updraft_strength`, to `hsp` and `vsp`.
void RideUpdraft(const Code& code);

// Moves self to (floor(x + hsp), floor(y + vsp)) when that place is free of walls; otherwise lets
// the wall collision take each axis as far as it goes.
void MoveOrStopAtWalls(const Code& code);

}  // namespace game
