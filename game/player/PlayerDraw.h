#pragma once

#include "common/GameCode.h"

namespace game {

// The player's Draw: in the playfield view its scarf, canopy, bubble and the body of its state;
// in the light view only its light.
void PlayerDraw(const Code& code);

}  // namespace game
