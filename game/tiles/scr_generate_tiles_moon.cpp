// The moon's walls: their shapes, their variation tiles (none drawn yet: the pass only seeds) and
// the variants of their interior.
#include "tiles/EmptyTilingPass.h"
#include "tiles/InnerWallVariation.h"
#include "tiles/WallAutotile.h"

namespace {

using namespace game;

Value scr_generate_tiles_moon(const Script& s) { return AutotileWalls(s, AutotileForm::InPlace); }
Value scr_generate_variationtiles_moon(const Script& s) { return EmptyTilingPass(s); }
Value scr_generate_variationtiles_inner_walls_moon(const Script& s) { return VaryInnerWalls(s, 0.25, 8); }

GAME_SCRIPT_ASSET(scr_generate_tiles_moon, GAME_FUNCTION(scr_generate_tiles_moon),
                  GAME_FUNCTION(scr_generate_variationtiles_moon),
                  GAME_FUNCTION(scr_generate_variationtiles_inner_walls_moon));

}  // namespace
