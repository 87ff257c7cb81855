// The forest's walls around a revealed secret area, redrawn into the extra secret tilemap, and
// their variation tiles there (none drawn yet: the pass only seeds).
#include "tiles/EmptyTilingPass.h"
#include "tiles/WallAutotile.h"

namespace {

using namespace game;

Value scr_generate_secrettiles_forest(const Script& s) { return AutotileWalls(s, AutotileForm::ToOutput); }
Value scr_generate_variationsecrettiles_forest(const Script& s) { return EmptyTilingPass(s); }

GAME_SCRIPT_ASSET(scr_generate_secrettiles_forest, GAME_FUNCTION(scr_generate_secrettiles_forest),
                  GAME_FUNCTION(scr_generate_variationsecrettiles_forest));

}  // namespace
