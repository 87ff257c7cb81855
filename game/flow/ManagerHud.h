#pragma once

// The heads-up display drawn by the manager after every frame: the replay frame, the level's name
// at its start, and the timers and counters with their outlines.
#include "common/GameCode.h"

namespace game {

void ManagerHud_Draw(const Code& code);

}  // namespace game
