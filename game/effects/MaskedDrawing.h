#pragma once

// The two halves of a masked draw on one target, shared by the script assets that name them: the
// mask is written into the target's alpha channel, then a fill shows only where that alpha is 1.
#include "common/GameCode.h"

namespace game {

// Blending off and only alpha written; the area from the origin to (width, height) gets alpha 0
// with its colours left alone, and the draw alpha is 1 again for the mask shape drawn next.
void MaskedDrawing_BeginMask(const Code& code, const Value& width, const Value& height);
// Blending on by the destination's alpha, every channel written and the alpha test on.
void MaskedDrawing_BeginFill(const Code& code);

}  // namespace game
