/*
 * Walks a whole tilemap column by column, replacing some plain interior tiles in place, with the
 * random draws bracketed by two seedings.
 */
#include "tiles/InnerWallVariation.h"

namespace game {

namespace {

constexpr int kInteriorTile = 40;
constexpr int kTilesPerRow = 40;

}  // namespace

Value VaryInnerWalls(const Script& s, double chance, int lastRow) {
    const Value tilemap = s.Arg(1);
    s.Call<"random_set_seed">(s.Arg(0));
    const double width = s.Call<"tilemap_get_width">(tilemap).Real();
    const double height = s.Call<"tilemap_get_height">(tilemap).Real();
    for (double x = 0; x < width; ++x) {
        for (double y = 0; y < height; ++y) {
            if (!Equal(s.Call<"tilemap_get">(tilemap, x, y), Value(kInteriorTile))) continue;
            double tile = kInteriorTile;
            // The row is drawn only after the chance succeeds, so each hit shifts later draws. Row
            // 3 gives tile 120; a miss writes 40 back.
            if (s.CallScript<"Chance">(chance).Truth()) tile = kTilesPerRow * s.Call<"irandom_range">(2, lastRow).Real();
            s.Call<"tilemap_set">(tilemap, tile, x, y);
        }
    }
    s.Call<"random_set_seed">(s.Get(Global<"seed">));
    return Value();
}

}  // namespace game
