// The death realm's walls around a revealed secret area, redrawn into the extra secret tilemap,
// and their edges' variants there.
#include "tiles/EdgeVariants.h"
#include "tiles/WallAutotile.h"

namespace {

using namespace game;

// Every edge has four variants; the last is half as likely as each of the others.
constexpr EdgeVariation kDeathrealmEdges{ScanOrder::RowsFirst, [](const Script& s, int) {
                                             return s.Call<"choose">(1, 1, 2, 2, 3, 3, 4).Real();
                                         }};

Value scr_generate_secrettiles_deathrealm(const Script& s) { return AutotileWalls(s, TilingForm::ToOutput); }
Value scr_generate_variationsecrettiles_deathrealm(const Script& s) {
    return VaryEdges(s, TilingForm::ToOutput, kDeathrealmEdges);
}

GAME_SCRIPT_ASSET(scr_generate_secrettiles_deathrealm, GAME_FUNCTION(scr_generate_secrettiles_deathrealm),
                  GAME_FUNCTION(scr_generate_variationsecrettiles_deathrealm));

}  // namespace
