// The tower's walls around a revealed secret area, redrawn into the extra secret tilemap, and
// their edges' variants and decorations there.
#include "tiles/TowerEdges.h"
#include "tiles/WallAutotile.h"

namespace {

using namespace game;

Value scr_generate_secrettiles_tower(const Script& s) { return AutotileWalls(s, TilingForm::ToOutput); }
Value scr_generate_variationsecrettiles_tower(const Script& s) { return VaryTowerEdges(s, TilingForm::ToOutput); }

GAME_SCRIPT_ASSET(scr_generate_secrettiles_tower, GAME_FUNCTION(scr_generate_secrettiles_tower),
                  GAME_FUNCTION(scr_generate_variationsecrettiles_tower));

}  // namespace
