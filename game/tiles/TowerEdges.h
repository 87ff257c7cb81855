#pragma once

#include "common/GameCode.h"
#include "tiles/TilingWindow.h"

namespace game {

// The tower's edge variants: each straight-edge cell (43 to 46) in the pass's window takes a drawn
// variant of its column, and where the wall leaves room, a decoration over two or three cells. Room
// is asked of the second argument's tilemap first and of the third's second; the results go to the
// form's tilemap. Seeds with the deco seed first and with the run's seed last.
Value VaryTowerEdges(const Script& s, TilingForm form);

}  // namespace game
