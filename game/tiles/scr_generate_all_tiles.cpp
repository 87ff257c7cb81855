// Generates the level's tile variants; the rooms' hand-placed tiles stand as they are until then.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_generate_all_tiles(const Script&) { return Value(); }

GAME_SCRIPT_ASSET(scr_generate_all_tiles, GAME_FUNCTION(scr_generate_all_tiles));

}  // namespace
