#pragma once

// A button of the level select, centred on where it is made with its caption on it: it clicks when
// it gains the focus and when it is pressed, and lights up while it has the focus.
#include "common/GameCode.h"

namespace game {

void LevelSelectButton_Create(const Code& code, const char* caption);
void LevelSelectButton_Focused(const Code& code);
void LevelSelectButton_Unfocused(const Code& code);
void LevelSelectButton_Pressed(const Code& code);

}  // namespace game
