// Scatters picture variants over a tilemap whose tile set holds ten variants of each tile, 27
// indices apart: every filled tile takes a random variant, except the plain region and centre
// tiles, which change only now and then. Seeded with the deco seed, so a level looks the same each
// visit, and reseeded with the run's seed after.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr double kVariants = 10, kVariantStride = 27, kRareVariantChance = 0.075;

Value scr_generate_tilevariants(const Script& s) {
    const Value tilemap = s.Arg(0);
    s.Call<"random_set_seed">(s.Get(Global<"seed_deco">));
    const double width = s.Call<"tilemap_get_width">(tilemap).Real();
    const double height = s.Call<"tilemap_get_height">(tilemap).Real();
    for (double x = 0; x < width; ++x) {
        for (double y = 0; y < height; ++y) {
            const Value tile = s.Call<"tilemap_get">(tilemap, x, y);
            const bool rare = Equal(tile, Value(1)) || Equal(tile, Value(14));
            if (rare ? !s.CallScript<"Chance">(kRareVariantChance).Truth() : Equal(tile, Value(0))) continue;
            const double variant = tile.Real() + kVariantStride * s.Call<"irandom">(kVariants - 1).Real();
            s.Call<"tilemap_set">(tilemap, variant, x, y);
        }
    }
    s.Call<"random_set_seed">(s.Get(Global<"seed">));
    return Value();
}

GAME_SCRIPT_ASSET(scr_generate_tilevariants, GAME_FUNCTION(scr_generate_tilevariants));

}  // namespace
