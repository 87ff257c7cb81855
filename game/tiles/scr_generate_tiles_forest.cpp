// The forest's walls: their shapes, their variation tiles (none drawn yet: the pass only seeds) and
// the variants of their interior.
#include "tiles/EmptyTilingPass.h"
#include "tiles/InnerWallVariation.h"
#include "tiles/WallAutotile.h"

namespace {

using namespace game;

Value scr_generate_tiles_forest(const Script& s) { return AutotileWalls(s, AutotileForm::InPlace); }
Value scr_generate_variationtiles_forest(const Script& s) { return EmptyTilingPass(s); }
Value scr_generate_variationtiles_inner_walls_forest(const Script& s) { return VaryInnerWalls(s, 0.05, 4); }

GAME_SCRIPT_ASSET(scr_generate_tiles_forest, GAME_FUNCTION(scr_generate_tiles_forest),
                  GAME_FUNCTION(scr_generate_variationtiles_forest),
                  GAME_FUNCTION(scr_generate_variationtiles_inner_walls_forest));

}  // namespace
