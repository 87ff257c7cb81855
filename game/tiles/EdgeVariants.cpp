#include "tiles/EdgeVariants.h"

namespace game {

namespace {

constexpr int kTilesPerRow = 40;
// The top, bottom, left and right edges of the first row, in the order they are compared.
constexpr int kEdges[] = {44, 45, 46, 43};

}  // namespace

Value VaryEdges(const Script& s, TilingForm form, const EdgeVariation& variation) {
    const Value output = TilingOutput(s, form);
    s.Call<"random_set_seed">(s.Arg(0));
    ForEachCell(PassBounds(s, form).window, variation.order, [&](double x, double y) {
        Value tile = s.Call<"tilemap_get">(output, x, y);
        if (!Greater(tile.Real(), 0)) return;
        for (const int edge : kEdges) {
            if (!Equal(tile, Value(edge))) continue;
            tile = Value(edge - kTilesPerRow + kTilesPerRow * variation.draw(s, edge));
            break;
        }
        s.Call<"tilemap_set">(output, tile, x, y);
    });
    s.Call<"random_set_seed">(s.Get(Global<"seed">));
    return Value();
}

}  // namespace game
