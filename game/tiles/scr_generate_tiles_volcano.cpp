// The volcano's walls: their shapes, their edges' variants and the variants of their interior.
#include "tiles/EdgeVariants.h"
#include "tiles/InnerWallVariation.h"
#include "tiles/WallAutotile.h"

namespace {

using namespace game;

// The volcano's floors and ceilings have four variants, its side walls two, each equally likely.
constexpr EdgeVariation kVolcanoEdges{ScanOrder::RowsFirst, [](const Script& s, int edge) {
                                          return s.Call<"irandom_range">(1, edge == 44 || edge == 45 ? 4 : 2).Real();
                                      }};

Value scr_generate_tiles_volcano(const Script& s) { return AutotileWalls(s, TilingForm::InPlace); }
Value scr_generate_variationtiles_volcano(const Script& s) { return VaryEdges(s, TilingForm::InPlace, kVolcanoEdges); }
Value scr_generate_variationtiles_inner_walls_volcano(const Script& s) { return VaryInnerWalls(s, 0.05, 4); }

GAME_SCRIPT_ASSET(scr_generate_tiles_volcano, GAME_FUNCTION(scr_generate_tiles_volcano),
                  GAME_FUNCTION(scr_generate_variationtiles_volcano),
                  GAME_FUNCTION(scr_generate_variationtiles_inner_walls_volcano));

}  // namespace
