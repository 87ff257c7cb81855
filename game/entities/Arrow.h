#pragma once

// An arrow's flight, which both kinds of arrow share: straight on at its speed until a wall breaks
// it into splinters of the given particle type, folded across the view by screen-wrap zones, and
// gone once well outside the room.
#include "common/GameCode.h"

namespace game {

void ArrowCreate(const Code& code);
void ArrowStep(const Code& code, int splinters);

}  // namespace game
