#pragma once

#include "common/GameCode.h"

namespace game {

// The potion's flight step (its User 2), once per tick of play: gravity, gravity gates, updrafts and
// screen wrap, the trail, then the contact that ends the flight (a switch, a spike or a wall makes
// it explode; lava, a potion-swallowing object or leaving the room make it vanish) or the move.
void PotionFlightStep(const Code& code);

}  // namespace game
