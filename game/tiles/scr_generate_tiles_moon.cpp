// The moon's walls: their shapes, their edges' variants and the variants of their interior.
#include "tiles/InnerWallVariation.h"
#include "tiles/WallAutotile.h"
#include "tiles/WorldEdges.h"

namespace {

using namespace game;

Value scr_generate_tiles_moon(const Script& s) { return AutotileWalls(s, TilingForm::InPlace); }
Value scr_generate_variationtiles_moon(const Script& s) { return VaryEdges(s, TilingForm::InPlace, kMoonEdges); }
Value scr_generate_variationtiles_inner_walls_moon(const Script& s) { return VaryInnerWalls(s, 0.25, 8); }

GAME_SCRIPT_ASSET(scr_generate_tiles_moon, GAME_FUNCTION(scr_generate_tiles_moon),
                  GAME_FUNCTION(scr_generate_variationtiles_moon),
                  GAME_FUNCTION(scr_generate_variationtiles_inner_walls_moon));

}  // namespace
