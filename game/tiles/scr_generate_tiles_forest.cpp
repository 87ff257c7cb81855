// The forest's walls: their shapes, their edges' variants and the variants of their interior.
#include "tiles/ForestEdges.h"
#include "tiles/InnerWallVariation.h"
#include "tiles/WallAutotile.h"

namespace {

using namespace game;

Value scr_generate_tiles_forest(const Script& s) { return AutotileWalls(s, TilingForm::InPlace); }
Value scr_generate_variationtiles_forest(const Script& s) { return VaryEdges(s, TilingForm::InPlace, kForestEdges); }
Value scr_generate_variationtiles_inner_walls_forest(const Script& s) { return VaryInnerWalls(s, 0.05, 4); }

GAME_SCRIPT_ASSET(scr_generate_tiles_forest, GAME_FUNCTION(scr_generate_tiles_forest),
                  GAME_FUNCTION(scr_generate_variationtiles_forest),
                  GAME_FUNCTION(scr_generate_variationtiles_inner_walls_forest));

}  // namespace
