#pragma once

#include "common/GameCode.h"

namespace game {

// The player's control step, once a tick before it moves: this tick's commands from the controls
// or the replay, its wall contacts, aiming, walking and steering, gravity, updrafts, the dark
// bubble, throws, camera mode and the reset.
void PlayerControlStep(const Code& code);

}  // namespace game
