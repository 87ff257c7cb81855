#pragma once

#include "common/GameCode.h"

namespace game {

// A tiling pass that changes no cell, for a world whose pass is not drawn yet: it only seeds the
// random generator as every pass does, with the deco seed and then the run's seed, so that what
// runs after it draws the same numbers as after a real pass.
Value EmptyTilingPass(const Script& s);

}  // namespace game
