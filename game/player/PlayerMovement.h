#pragma once

#include "common/GameCode.h"

namespace game {

// The player's movement step, once a tick after its control step: the move on whole pixels with
// the sub-pixel remainder carried on, then what it meets: secret-area triggers, portals, dark
// bubbles, screen-wrap zones, parachutes, bubbles and keys; and what follows them (goals, hazards
// and effects).
void PlayerMovementStep(const Code& code);

}  // namespace game
