#pragma once

#include "common/GameCode.h"
#include "tiles/TilingWindow.h"

namespace game {

// How a world varies the straight edges of its walls one cell at a time.
struct EdgeVariation {
    ScanOrder order;
    // The row of the variant for a cell that holds the given edge tile: one random draw.
    double (*draw)(const Script& s, int edge);
};

// Gives each cell in the pass's window that holds one of the straight-edge tiles 43 to 46 the
// variant of its column in the drawn row, so that long straight walls do not repeat one picture;
// row 1 is the edge tile itself. Every other filled cell is written back as it is, and empty cells
// are left alone. Seeds with the deco seed first and with the run's seed last.
Value VaryEdges(const Script& s, TilingForm form, const EdgeVariation& variation);

}  // namespace game
