// The forest's walls around a revealed secret area, redrawn into the extra secret tilemap, and
// their edges' variants there.
#include "tiles/ForestEdges.h"
#include "tiles/WallAutotile.h"

namespace {

using namespace game;

Value scr_generate_secrettiles_forest(const Script& s) { return AutotileWalls(s, TilingForm::ToOutput); }
Value scr_generate_variationsecrettiles_forest(const Script& s) { return VaryEdges(s, TilingForm::ToOutput, kForestEdges); }

GAME_SCRIPT_ASSET(scr_generate_secrettiles_forest, GAME_FUNCTION(scr_generate_secrettiles_forest),
                  GAME_FUNCTION(scr_generate_variationsecrettiles_forest));

}  // namespace
