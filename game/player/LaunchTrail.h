#pragma once

#include "common/GameCode.h"

namespace game {

// The launched player's trail, a step of its movement tick: for the first ticks after a launch a
// droplet and a mote in the launching potion's colour, each of a particle type made for it, and
// long after the trail has ended the destruction of every type it made.
void LaunchTrailStep(const Code& code);

}  // namespace game
