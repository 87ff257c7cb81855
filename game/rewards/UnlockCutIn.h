#pragma once

// A picture of what the player has just bought, riding 20 pixels above the player's origin for a
// second and a half of play, shrinking away over its last ten ticks; it goes early when there is no
// player any more. Its creator makes it with the player in the room and plays the sound.
#include "common/GameCode.h"

namespace game {

// After the parent's Create.
void UnlockCutIn_Create(const Code& code);
// One tick of play.
void UnlockCutIn_Tick(const Code& code);

}  // namespace game
