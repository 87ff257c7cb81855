#pragma once

#include "common/GameCode.h"

namespace game {

// The two forms of a tiling pass, with the arguments (deco seed, tilemap, companion tilemap or -1,
// area or -1 [, output tilemap]). The room-start form works on the tilemap in place and takes an
// area's cells rounded down; the reveal form leaves the tilemap and the companion alone, works on
// the output tilemap and takes an area's cells rounded to the nearest cell.
enum class TilingForm { InPlace, ToOutput };

// The tilemap that a pass of the form rewrites.
Value TilingOutput(const Script& s, TilingForm form);

bool IsNone(const Value& value);

// Cells of an area, bounds included.
struct CellRect {
    double left, top, right, bottom;
};

// The cells a pass visits: columns x0 to x1 - 1 and rows y0 to y1 - 1.
struct CellWindow {
    double x0, y0, x1, y1;
};

struct TilingBounds {
    // The area's cells; the whole tilemap unless both a companion and an area are given.
    CellRect area;
    // The whole tilemap, or with an area its cells grown by one on every side, clipped to the
    // tilemap.
    CellWindow window;
};

// The bounds of a pass of the form over the tilemap of its second argument, with the companion and
// the area of its third and fourth.
TilingBounds PassBounds(const Script& s, TilingForm form);

// The order in which a pass visits its window, which fixes the order of its random draws.
enum class ScanOrder { ColumnsFirst, RowsFirst };

template <class Visit>
void ForEachCell(const CellWindow& w, ScanOrder order, Visit&& visit) {
    if (order == ScanOrder::ColumnsFirst) {
        for (double x = w.x0; x < w.x1; ++x) {
            for (double y = w.y0; y < w.y1; ++y) visit(x, y);
        }
    } else {
        for (double y = w.y0; y < w.y1; ++y) {
            for (double x = w.x0; x < w.x1; ++x) visit(x, y);
        }
    }
}

}  // namespace game
