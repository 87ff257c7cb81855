#pragma once

// The hint in the bottom-right corner of the intro screens that names the input which skips them.
#include "common/GameCode.h"

namespace game {

// Draws the hint in the current font; the pushed state keeps the alignment it sets its own.
void SkipHint_Draw(const Code& code);

}  // namespace game
