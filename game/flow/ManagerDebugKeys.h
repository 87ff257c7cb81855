#pragma once

// The function keys that a cheating run offers at the end of each of the manager's steps.
#include "common/GameCode.h"

namespace game {

// Every function key pressed this step takes effect, F1 first.
void ManagerDebugKeys_Step(const Code& code);

}  // namespace game
