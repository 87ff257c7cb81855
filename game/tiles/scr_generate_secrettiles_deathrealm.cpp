// The death realm's walls around a revealed secret area, redrawn into the extra secret tilemap,
// and their edges' variants there.
#include "tiles/WallAutotile.h"
#include "tiles/WorldEdges.h"

namespace {

using namespace game;

Value scr_generate_secrettiles_deathrealm(const Script& s) { return AutotileWalls(s, TilingForm::ToOutput); }
Value scr_generate_variationsecrettiles_deathrealm(const Script& s) {
    return VaryEdges(s, TilingForm::ToOutput, kDeathrealmEdges);
}

GAME_SCRIPT_ASSET(scr_generate_secrettiles_deathrealm, GAME_FUNCTION(scr_generate_secrettiles_deathrealm),
                  GAME_FUNCTION(scr_generate_variationsecrettiles_deathrealm));

}  // namespace
