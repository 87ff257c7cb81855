#pragma once

#include "common/GameCode.h"

namespace game {

// The potion's explosion (its User 4): pushes the player and loose debris within its range away
// from the potion, presses the switches in range, breaks the breakable blocks close to it, and
// marks the potion exploded, to be destroyed and shattered at the end of its flight step.
void PotionExplode(const Code& code);

}  // namespace game
