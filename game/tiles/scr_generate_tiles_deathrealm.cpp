// The death realm's walls: their shapes, their edges' variants and the variants of their interior.
#include "tiles/InnerWallVariation.h"
#include "tiles/WallAutotile.h"
#include "tiles/WorldEdges.h"

namespace {

using namespace game;

Value scr_generate_tiles_deathrealm(const Script& s) { return AutotileWalls(s, TilingForm::InPlace); }
Value scr_generate_variationtiles_deathrealm(const Script& s) {
    return VaryEdges(s, TilingForm::InPlace, kDeathrealmEdges);
}
Value scr_generate_variationtiles_inner_walls_deathrealm(const Script& s) { return VaryInnerWalls(s, 0.1, 4); }

GAME_SCRIPT_ASSET(scr_generate_tiles_deathrealm, GAME_FUNCTION(scr_generate_tiles_deathrealm),
                  GAME_FUNCTION(scr_generate_variationtiles_deathrealm),
                  GAME_FUNCTION(scr_generate_variationtiles_inner_walls_deathrealm));

}  // namespace
