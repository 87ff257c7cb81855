// A decoration of any length along a run of plain tiles to the right of a cell: a start piece,
// middle pieces and an end piece from one column of the wall tile set, in three rows that follow
// each other. Where no run of three fits, the cell gets one of the column's single-cell variants.
#include "common/GameCode.h"

#include <cmath>

namespace {

using namespace game;

constexpr int kTilesPerRow = 40;
constexpr int kRight = 3;
constexpr double kShortestRun = 3;

// Both take first the tilemap, x, y, two unused values, the area, its cells x1, x2, y1, y2 and the
// companion tilemap.
constexpr int kCompanion = 10;

// The longest run, up to the largest asked for, of cells to the right of (x, y) that hold the
// plain tile of the column, in the tilemap or in the companion; 0 when not even three do.
double FreeRange(const Script& s, const Value& column, const Value& longest) {
    const Value plain = Value(column.Real() + kTilesPerRow);
    const auto free = [&](const Value& tilemap, double k) {
        return s.CallScript<"scr_check_tile_free_for_variation">(tilemap, s.Arg(1), s.Arg(2), kRight, k, plain, s.Arg(5),
                                                                 s.Arg(6), s.Arg(7), s.Arg(8), s.Arg(9))
            .Truth();
    };
    for (double k = longest.Real(); GreaterEqual(k, kShortestRun); --k) {
        if (free(s.Arg(0), k) || free(s.Arg(kCompanion), k)) return k;
    }
    return 0;
}

Value scr_check_tile_free_for_variation_range(const Script& s) { return FreeRange(s, s.Arg(11), s.Arg(12)); }

// Returns the x of the last cell decorated, so that a caller walking to the right goes on after it.
Value scr_handle_horizontal_deco(const Script& s) {
    const Value tilemap = s.Arg(0);
    const double x = s.Real(1), column = s.Real(12), row = s.Real(13);
    const auto piece = [&](double r) { return column + kTilesPerRow * r; };
    const double range = FreeRange(s, s.Arg(12), s.Arg(11));
    if (Less(range, 2)) {
        const double variant = s.Call<"irandom_range">(1, std::trunc(row - 1)).Real();
        s.Call<"tilemap_set">(tilemap, piece(variant), x, s.Arg(2));
        return x;
    }
    const double length = s.Call<"irandom_range">(2, range).Real();
    s.Call<"tilemap_set">(tilemap, piece(row), x, s.Arg(2));
    for (double i = 1; i < length - 1; ++i) s.Call<"tilemap_set">(tilemap, piece(row + 1), x + i, s.Arg(2));
    s.Call<"tilemap_set">(tilemap, piece(row + 2), x + length - 1, s.Arg(2));
    return x + length - 1;
}

GAME_SCRIPT_ASSET(scr_handle_horizontal_deco, GAME_FUNCTION(scr_handle_horizontal_deco),
                  GAME_FUNCTION(scr_check_tile_free_for_variation_range));

}  // namespace
