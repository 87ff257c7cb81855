#pragma once

#include "runtime/code/BuiltinFunctionTable.h"

#include <cstdint>
#include <span>

// Draws the ten places of the high-score table in rows of a tenth of the box's height: each name
// from the left edge and each value ending at the right edge, in the current font, colour and
// alignment. Places without a name draw only their value.
void HighScore_Draw(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// draw_highscore, which the interaction module registers after the high-score builtins.
extern const std::span<const BuiltinFunctionRecord> Interaction_HighScoreDrawBuiltins;
