// The moon's walls: their shapes, their edges' variants and the variants of their interior.
#include "tiles/EdgeVariants.h"
#include "tiles/InnerWallVariation.h"
#include "tiles/WallAutotile.h"

namespace {

using namespace game;

// Every edge of the moon has four variants, equally likely.
constexpr EdgeVariation kMoonEdges{ScanOrder::RowsFirst,
                                   [](const Script& s, int) { return s.Call<"irandom_range">(1, 4).Real(); }};

Value scr_generate_tiles_moon(const Script& s) { return AutotileWalls(s, TilingForm::InPlace); }
Value scr_generate_variationtiles_moon(const Script& s) { return VaryEdges(s, TilingForm::InPlace, kMoonEdges); }
Value scr_generate_variationtiles_inner_walls_moon(const Script& s) { return VaryInnerWalls(s, 0.25, 8); }

GAME_SCRIPT_ASSET(scr_generate_tiles_moon, GAME_FUNCTION(scr_generate_tiles_moon),
                  GAME_FUNCTION(scr_generate_variationtiles_moon),
                  GAME_FUNCTION(scr_generate_variationtiles_inner_walls_moon));

}  // namespace
