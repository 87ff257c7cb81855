#pragma once

#include "common/GameCode.h"

namespace game {

// The second half of the player's movement step: collectables, goals, the secret key and
// cauldrons, the hub, hazards and the room's edges, the launch and landing particles, swaying
// plants, the skin, the scarf and the replay record.
void PlayerGoalsAndHazards(const Code& code);

}  // namespace game
