// The moon's walls around a revealed secret area and their variation tiles: neither is drawn
// yet; each pass only seeds.
#include "tiles/EmptyTilingPass.h"

namespace {

using namespace game;

Value scr_generate_secrettiles_moon(const Script& s) { return EmptyTilingPass(s); }
Value scr_generate_variationsecrettiles_moon(const Script& s) { return EmptyTilingPass(s); }

GAME_SCRIPT_ASSET(scr_generate_secrettiles_moon, GAME_FUNCTION(scr_generate_secrettiles_moon),
                  GAME_FUNCTION(scr_generate_variationsecrettiles_moon));

}  // namespace
