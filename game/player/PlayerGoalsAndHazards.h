#pragma once

#include "common/GameCode.h"

namespace game {

// The droplets a launched player throws off for its first ticks, and the clearing of their
// particle types once the last of them has died.
void PlayerLaunchDroplets(const Code& code);
// The second half of the player's movement step: collectables, goals, the secret key and
// cauldrons, the hub, hazards and the room's edges, the launch and landing particles, swaying
// plants, the skin, the scarf and the replay record.
void PlayerGoalsAndHazards(const Code& code);

}  // namespace game
