// The volcano's walls: their shapes, their edges' variants and the variants of their interior.
#include "tiles/InnerWallVariation.h"
#include "tiles/WallAutotile.h"
#include "tiles/WorldEdges.h"

namespace {

using namespace game;

Value scr_generate_tiles_volcano(const Script& s) { return AutotileWalls(s, TilingForm::InPlace); }
Value scr_generate_variationtiles_volcano(const Script& s) { return VaryEdges(s, TilingForm::InPlace, kVolcanoEdges); }
Value scr_generate_variationtiles_inner_walls_volcano(const Script& s) { return VaryInnerWalls(s, 0.05, 4); }

GAME_SCRIPT_ASSET(scr_generate_tiles_volcano, GAME_FUNCTION(scr_generate_tiles_volcano),
                  GAME_FUNCTION(scr_generate_variationtiles_volcano),
                  GAME_FUNCTION(scr_generate_variationtiles_inner_walls_volcano));

}  // namespace
