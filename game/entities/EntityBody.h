#pragma once

// How an entity draws its body: its sprite (or the one-shot sprite asked for) at its own frame
// counter, with its position, scale, angle, blend and alpha.
#include "common/GameCode.h"

namespace game {

void DrawEntityBody(const Code& code);

}  // namespace game
