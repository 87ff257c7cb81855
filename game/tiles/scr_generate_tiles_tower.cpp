// The tower's walls: their shapes, their edges' variants and decorations, and the variants of
// their interior.
#include "tiles/InnerWallVariation.h"
#include "tiles/TowerEdges.h"
#include "tiles/WallAutotile.h"

namespace {

using namespace game;

Value scr_generate_tiles_tower(const Script& s) { return AutotileWalls(s, TilingForm::InPlace); }
Value scr_generate_variationtiles_tower(const Script& s) { return VaryTowerEdges(s, TilingForm::InPlace); }
Value scr_generate_variationtiles_inner_walls_tower(const Script& s) { return VaryInnerWalls(s, 0.05, 4); }

GAME_SCRIPT_ASSET(scr_generate_tiles_tower, GAME_FUNCTION(scr_generate_tiles_tower),
                  GAME_FUNCTION(scr_generate_variationtiles_tower),
                  GAME_FUNCTION(scr_generate_variationtiles_inner_walls_tower));

}  // namespace
