// Whether a neighbour counts for the inner autotiler: the tiles 2 to 13 and 28.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_tile_check_border_with_28(const Script& s) {
    const double tile = s.Real(0);
    return (Greater(tile, 1) && Less(tile, 14)) || Equal(tile, 28);
}

GAME_SCRIPT_ASSET(scr_tile_check_border_with_28, GAME_FUNCTION(scr_tile_check_border_with_28));

}  // namespace
