/*
 * Picks a wall tile for each filled cell from which of its eight neighbours count as filled.
 * AutotileWalls gathers the neighbours into a mask, first from the tilemap and then from the
 * companion, and WallTileForMask unpacks that mask and runs it through an ordered rule table. The
 * bit order is shared by the mask, the offsets table and the unpacking, so the three must change
 * together. The result goes to the form's output tilemap, between a seeding with the deco seed and
 * one with the run's seed.
 */
#include "tiles/WallAutotile.h"

namespace game {

namespace {

// Relies on the fields of Neighbours being declared in mask order, since they are filled by
// position. Mask 11 has bits 0, 1 and 3 set and unpacks to nw, n and w.
Neighbours Unpack(NeighbourMask mask) {
    auto bit = [mask](int i) { return (mask >> i & 1) != 0; };
    return {bit(0), bit(1), bit(2), bit(3), bit(4), bit(5), bit(6), bit(7)};
}

bool AllFilled(const Neighbours& m) { return m.nw && m.n && m.ne && m.w && m.e && m.sw && m.s && m.se; }
bool NoneFilled(const Neighbours& m) { return !(m.nw || m.n || m.ne || m.w || m.e || m.sw || m.s || m.se); }
// Exactly the orthogonal neighbours given are filled, and no diagonal one.
bool Orthogonal(const Neighbours& m, bool n, bool w, bool e, bool s) {
    return !(m.nw || m.ne || m.sw || m.se) && m.n == n && m.w == w && m.e == e && m.s == s;
}

// Rules can overlap, so their order in the table is part of the result. Mask 219, with everything
// filled but ne and sw, satisfies both the rule for 55 and the one for 52, and takes 55 because it
// stands first.
struct Rule {
    bool (*holds)(const Neighbours&);
    int tile;
};

// The first rule that holds gives the tile: fully enclosed, outer corners, faces, inner corners,
// lone cells, the ends and middles of one-cell strips, and joints where strips meet.
constexpr Rule kRules[] = {
    {[](const Neighbours& m) { return AllFilled(m); }, 40},
    {[](const Neighbours& m) { return m.n && m.w && m.nw && !(m.s && m.sw) && !(m.e && m.ne); }, 55},
    {[](const Neighbours& m) { return m.n && m.e && m.ne && !(m.s && m.se) && !(m.w && m.nw); }, 54},
    {[](const Neighbours& m) { return m.w && m.s && m.sw && !(m.n && m.nw) && !(m.e && m.se); }, 53},
    {[](const Neighbours& m) { return m.e && m.s && m.se && !(m.n && m.ne) && !(m.w && m.sw); }, 52},
    {[](const Neighbours& m) {
         // The second alternative treats a filled side with both of its corners open like a
         // missing side: mask 107 has no east neighbour, mask 123 has one without ne and se, and
         // both give 43. The next three rules do the same for the other sides.
         return (m.n && m.w && m.s && m.nw && m.sw && !m.e) || (m.nw && m.n && m.w && m.e && m.sw && m.s && !m.ne && !m.se);
     },
     43},
    {[](const Neighbours& m) {
         return (m.n && m.e && m.s && m.ne && m.se && !m.w) || (m.n && m.ne && m.w && m.e && m.s && m.se && !m.nw && !m.sw);
     },
     46},
    {[](const Neighbours& m) {
         return (m.n && m.w && m.e && m.nw && m.ne && !m.s) || (m.nw && m.n && m.ne && m.w && m.e && !m.sw && !m.se);
     },
     45},
    {[](const Neighbours& m) {
         return (m.w && m.e && m.s && m.sw && m.se && !m.n) || (m.w && m.e && m.sw && m.s && m.se && !m.nw && !m.ne);
     },
     44},
    {[](const Neighbours& m) { return !m.nw && m.n && m.ne && m.w && m.e && m.sw && m.s && m.se; }, 48},
    {[](const Neighbours& m) { return m.nw && m.n && !m.ne && m.w && m.e && m.sw && m.s && m.se; }, 49},
    {[](const Neighbours& m) { return m.nw && m.n && m.ne && m.w && m.e && !m.sw && m.s && m.se; }, 50},
    {[](const Neighbours& m) { return m.nw && m.n && m.ne && m.w && m.e && m.sw && m.s && !m.se; }, 51},
    {[](const Neighbours& m) { return NoneFilled(m); }, 41},
    {[](const Neighbours& m) { return m.s && !m.n && !m.w && !m.e; }, 60},
    {[](const Neighbours& m) { return m.n && !m.w && !m.e && !m.s; }, 61},
    {[](const Neighbours& m) { return m.e && !m.n && !m.w && !m.s; }, 62},
    {[](const Neighbours& m) { return m.w && !m.n && !m.e && !m.s; }, 63},
    {[](const Neighbours& m) { return m.n && m.s && !m.w && !m.e && !m.sw && !m.se && (m.nw || m.ne); }, 56},
    {[](const Neighbours& m) { return m.n && m.s && !m.w && !m.e && !m.nw && !m.ne && (m.sw || m.se); }, 57},
    {[](const Neighbours& m) { return m.w && m.e && !m.n && !m.s && !m.ne && !m.se && (m.nw || m.sw); }, 58},
    {[](const Neighbours& m) { return m.w && m.e && !m.n && !m.s && !m.nw && !m.sw && (m.ne || m.se); }, 59},
    {[](const Neighbours& m) { return m.n && m.s && !m.w && !m.e && (m.nw || m.ne) && (m.sw || m.se); }, 66},
    {[](const Neighbours& m) { return m.w && m.e && !m.n && !m.s && (m.nw || m.sw) && (m.ne || m.se); }, 67},
    {[](const Neighbours& m) { return m.n && m.s && !m.w && !m.e; }, 64},
    {[](const Neighbours& m) { return m.w && m.e && !m.n && !m.s; }, 65},
    {[](const Neighbours& m) {
         // These are the bends, T-joints and the crossing of one-cell strips with no diagonal
         // filled. Straight strips never get this far, as the rules for 64 and 65 take them.
         return Orthogonal(m, true, true, false, false) || Orthogonal(m, true, false, true, false) ||
                Orthogonal(m, false, true, false, true) || Orthogonal(m, false, false, true, true) ||
                Orthogonal(m, true, true, true, true) || Orthogonal(m, false, true, true, true) ||
                Orthogonal(m, true, true, true, false) || Orthogonal(m, true, false, true, true) ||
                Orthogonal(m, true, true, false, true);
     },
     41},
};

}  // namespace

// Mask 11 gives 55. Mask 14, with n, ne and w filled, matches no rule and gives -1.
int WallTileForMask(NeighbourMask mask) {
    const Neighbours m = Unpack(mask);
    for (const Rule& rule : kRules) {
        if (rule.holds(m)) return rule.tile;
    }
    return -1;
}

Value AutotileWalls(const Script& s, TilingForm form) {
    const Value tilemap = s.Arg(1), companion = s.Arg(2), area = s.Arg(3);
    const Value output = TilingOutput(s, form);
    s.Call<"random_set_seed">(s.Arg(0));

    // With an area only its cells and a margin of one are visited; the neighbour tests still read
    // the whole tilemap.
    const TilingBounds bounds = PassBounds(s, form);
    const CellRect& cells = bounds.area;
    ForEachCell(bounds.window, ScanOrder::ColumnsFirst, [&](double x, double y) {
        const Value tile = s.Call<"tilemap_get">(tilemap, x, y);
        // Leaves only the visitor, so an empty cell is skipped and the scan goes on to the final
        // seeding.
        if (!Greater(tile.Real(), 0)) return;
        NeighbourMask mask = 0;
        for (int d = 0; d < 8; ++d) {
            const double nx = x + kNeighbourOffsets[d][0], ny = y + kNeighbourOffsets[d][1];
            // In the in-place form this tilemap is also the output, so neighbours in the column to
            // the west and the one above may already hold their shaped tiles when they are tested.
            bool filled = s.CallScript<"scr_tile_check_border">(s.Call<"tilemap_get">(tilemap, nx, ny)).Truth();
            // A neighbour that the tilemap fills is not looked up in the companion.
            if (!filled && !IsNone(companion)) {
                // Without an area, the rectangle passed here is the whole tilemap, while the area
                // argument itself is still -1.
                filled = s.CallScript<"scr_tile_check_border_with_ignore">(companion, nx, ny, area, cells.left, cells.right,
                                                                           cells.top, cells.bottom)
                             .Truth();
            }
            if (filled) mask |= NeighbourMask(1 << d);
        }
        const int shaped = WallTileForMask(mask);
        // The cell is written even when no rule fits, so in the reveal form the output then
        // receives the source tilemap's tile.
        s.Call<"tilemap_set">(output, shaped < 0 ? tile : Value(shaped), x, y);
    });
    s.Call<"random_set_seed">(s.Get(Global<"seed">));
    return Value();
}

}  // namespace game
