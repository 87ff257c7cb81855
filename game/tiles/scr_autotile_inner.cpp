// Shapes the inside of a region painted with tile 1 whose border is painted with tiles 2 to 13:
// thin parts pinched between border cells are filled with tile 28 from the outside in, then every
// remaining region cell takes the interior edge, corner or centre tile its border neighbours call
// for.
#include "common/GameCode.h"
#include "tiles/WallAutotile.h"

namespace {

using namespace game;

constexpr int kRegion = 1, kMarked = 55, kFilled = 28, kErosionPasses = 5;

Neighbours BorderAround(const Script& s, const Value& tilemap, double x, double y) {
    bool flags[8];
    for (int d = 0; d < 8; ++d) {
        const Value tile = s.Call<"tilemap_get">(tilemap, x + kNeighbourOffsets[d][0], y + kNeighbourOffsets[d][1]);
        flags[d] = s.CallScript<"scr_tile_check_border_with_28">(tile).Truth();
    }
    return {flags[0], flags[1], flags[2], flags[3], flags[4], flags[5], flags[6], flags[7]};
}

bool Pinched(const Neighbours& b) {
    return (b.n && b.s) || (b.w && b.e) || (b.ne && b.sw && !b.nw && !b.se) || (b.nw && b.se && !b.ne && !b.sw);
}

// The tile of a region cell left after the erosion, or the region tile when no shape fits.
int InteriorTile(const Neighbours& b) {
    const bool diagonal = b.nw || b.ne || b.sw || b.se;
    const struct {
        bool n, w, e, s;
        int tile;
    } kSides[] = {{true, true, false, false, 19}, {true, false, true, false, 20}, {false, true, false, true, 21},
                  {false, false, true, true, 22}, {false, true, false, false, 15}, {false, false, true, false, 16},
                  {true, false, false, false, 17}, {false, false, false, true, 18}};
    for (const auto& side : kSides) {
        if (b.n == side.n && b.w == side.w && b.e == side.e && b.s == side.s) return side.tile;
    }
    if (b.n || b.w || b.e || b.s) return kRegion;
    if (!diagonal) return 14;
    if (b.se && !b.sw && !b.ne && !b.nw) return 23;
    if (b.sw && !b.se && !b.ne && !b.nw) return 24;
    if (b.ne && !b.se && !b.sw && !b.nw) return 25;
    if (b.nw && !b.se && !b.sw && !b.ne) return 26;
    return kRegion;
}

template <class Visit>
void ForEachCell(const Script& s, const Value& tilemap, Visit&& visit) {
    const double width = s.Call<"tilemap_get_width">(tilemap).Real();
    const double height = s.Call<"tilemap_get_height">(tilemap).Real();
    for (double x = 0; x < width; ++x) {
        for (double y = 0; y < height; ++y) visit(x, y, s.Call<"tilemap_get">(tilemap, x, y));
    }
}

Value scr_autotile_inner(const Script& s) {
    const Value tilemap = s.Arg(0);
    for (int pass = 0; pass < kErosionPasses; ++pass) {
        ForEachCell(s, tilemap, [&](double x, double y, const Value& tile) {
            if (Equal(tile, Value(kRegion)) && Pinched(BorderAround(s, tilemap, x, y))) {
                s.Call<"tilemap_set">(tilemap, kMarked, x, y);
            }
        });
        ForEachCell(s, tilemap, [&](double x, double y, const Value& tile) {
            if (Equal(tile, Value(kMarked))) s.Call<"tilemap_set">(tilemap, kFilled, x, y);
        });
    }
    ForEachCell(s, tilemap, [&](double x, double y, const Value& tile) {
        if (Equal(tile, Value(kRegion))) s.Call<"tilemap_set">(tilemap, InteriorTile(BorderAround(s, tilemap, x, y)), x, y);
    });
    return Value();
}

GAME_SCRIPT_ASSET(scr_autotile_inner, GAME_FUNCTION(scr_autotile_inner));

}  // namespace
