#include "tiles/TowerEdges.h"

namespace game {

namespace {

constexpr int kTilesPerRow = 40;
constexpr int kInteriorTile = 40;
constexpr double kRoomCells = 2;
constexpr int kVariantsWithRoom = 8;

// The free check's directions.
constexpr int kLeft = 2, kRight = 3;

// What a decoration covers beside its first cell: the two plain edges to its right, as the next
// two pieces of a floor or ceiling run; or the interior cell on the wall's side, as the other half
// of a side wall's piece.
enum class Decoration { Run, Pair };

struct TowerEdge {
    int tile;
    int plainVariants;
    int direction;
    // What the cells in that direction must hold for a decoration to fit.
    int roomTile;
    Decoration decoration;
};

// Floors, ceilings, left walls, right walls, in the order they are compared.
constexpr TowerEdge kEdges[] = {
    {44, 7, kRight, 44, Decoration::Run},
    {45, 7, kRight, 45, Decoration::Run},
    {46, 3, kRight, kInteriorTile, Decoration::Pair},
    {43, 3, kLeft, kInteriorTile, Decoration::Pair},
};

double Variant(int column, double row) { return column + kTilesPerRow * row; }

}  // namespace

Value VaryTowerEdges(const Script& s, TilingForm form) {
    const Value walls = s.Arg(1), companion = s.Arg(2), area = s.Arg(3);
    const Value output = TilingOutput(s, form);
    s.Call<"random_set_seed">(s.Arg(0));
    const TilingBounds bounds = PassBounds(s, form);
    const CellRect& cells = bounds.area;
    const auto hasRoom = [&](const TowerEdge& edge, double x, double y) {
        const auto free = [&](const Value& tilemap) {
            return s.CallScript<"scr_check_tile_free_for_variation">(tilemap, x, y, edge.direction, kRoomCells, edge.roomTile,
                                                                     area, cells.left, cells.right, cells.top, cells.bottom)
                .Truth();
        };
        return free(walls) || free(companion);
    };
    ForEachCell(bounds.window, ScanOrder::ColumnsFirst, [&](double x, double y) {
        Value tile = s.Call<"tilemap_get">(output, x, y);
        if (!Greater(tile.Real(), 0)) return;
        for (const TowerEdge& edge : kEdges) {
            if (!Equal(tile, Value(edge.tile))) continue;
            const int column = edge.tile - kTilesPerRow;
            const double variant =
                s.Call<"irandom_range">(1, hasRoom(edge, x, y) ? kVariantsWithRoom : edge.plainVariants).Real();
            if (variant > edge.plainVariants) {
                if (edge.decoration == Decoration::Run) {
                    s.Call<"tilemap_set">(output, Variant(column, variant + 1), x + 1, y);
                    s.Call<"tilemap_set">(output, Variant(column, variant + 2), x + 2, y);
                } else {
                    const int side = edge.direction == kRight ? 1 : -1;
                    s.Call<"tilemap_set">(output, Variant(column + side, variant), x + side, y);
                }
            }
            tile = Value(Variant(column, variant));
            break;
        }
        s.Call<"tilemap_set">(output, tile, x, y);
    });
    s.Call<"random_set_seed">(s.Get(Global<"seed">));
    return Value();
}

}  // namespace game
