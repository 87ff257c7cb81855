/*
 * Turns a pass's script arguments into the tilemap it writes and the cell ranges it works on.
 * PassBounds starts from the whole tilemap and narrows it when an area is given.
 */
#include "tiles/TilingWindow.h"

#include <cmath>

namespace game {

namespace {

constexpr double kCellSize = 16;

CellRect AreaCells(const Script& s, const Value& area, TilingForm form) {
    auto cell = [&](const BuiltinVariableName& edge) {
        const double pixels = s.GetOn(area, edge).Real() / kCellSize;
        // An edge at pixel 44 is 2.75 cells: column 2 in place, column 3 in the reveal form.
        return form == TilingForm::InPlace ? std::floor(pixels) : s.Call<"round">(pixels).Real();
    };
    return {cell(BuiltinVar<"bbox_left">), cell(BuiltinVar<"bbox_top">), cell(BuiltinVar<"bbox_right">),
            cell(BuiltinVar<"bbox_bottom">)};
}

}  // namespace

Value TilingOutput(const Script& s, TilingForm form) { return form == TilingForm::InPlace ? s.Arg(1) : s.Arg(4); }

bool IsNone(const Value& value) { return Equal(value, Value(-1)); }

TilingBounds PassBounds(const Script& s, TilingForm form) {
    const Value tilemap = s.Arg(1), companion = s.Arg(2), area = s.Arg(3);
    const double width = s.Call<"tilemap_get_width">(tilemap).Real();
    const double height = s.Call<"tilemap_get_height">(tilemap).Real();
    TilingBounds bounds{{0, 0, width, height}, {0, 0, width, height}};
    if (!IsNone(companion) && !IsNone(area)) bounds.area = AreaCells(s, area, form);
    if (!IsNone(area)) {
        bounds.window.x0 = std::fmax(0, bounds.area.left - 1);
        bounds.window.y0 = std::fmax(0, bounds.area.top - 1);
        // The window's end is exclusive, hence 2 rather than 1: a right cell of 5 gives x1 = 7,
        // and column 6 is the last visited.
        bounds.window.x1 = std::fmin(width, bounds.area.right + 2);
        bounds.window.y1 = std::fmin(height, bounds.area.bottom + 2);
    }
    return bounds;
}

}  // namespace game
