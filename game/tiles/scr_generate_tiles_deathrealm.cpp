// The death realm's walls: their shapes, variation tiles and interior variants are not drawn yet;
// each pass only seeds.
#include "tiles/EmptyTilingPass.h"

namespace {

using namespace game;

Value scr_generate_tiles_deathrealm(const Script& s) { return EmptyTilingPass(s); }
Value scr_generate_variationtiles_deathrealm(const Script& s) { return EmptyTilingPass(s); }
Value scr_generate_variationtiles_inner_walls_deathrealm(const Script& s) { return EmptyTilingPass(s); }

GAME_SCRIPT_ASSET(scr_generate_tiles_deathrealm, GAME_FUNCTION(scr_generate_tiles_deathrealm),
                  GAME_FUNCTION(scr_generate_variationtiles_deathrealm),
                  GAME_FUNCTION(scr_generate_variationtiles_inner_walls_deathrealm));

}  // namespace
