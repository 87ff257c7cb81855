#pragma once

#include "common/GameCode.h"

namespace game {

// The player's death event, each tick after a death: the level starts again once the screen wipe
// has run.
void PlayerDeathStep(const Code& code);
// The player's goal event, each tick after reaching a goal: the reset action still turns it into a
// death, and once the goal transition has run the player's end script leads on.
void PlayerGoalStep(const Code& code);

}  // namespace game
