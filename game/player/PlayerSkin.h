#pragma once

#include "common/GameCode.h"

namespace game {

// Reads the player's eight body sprites from the selected skin, so that a change of skin shows at
// once.
void PlayerReadSkinSprites(const Code& code);

}  // namespace game
