// The board panel's entries are not shown yet: there is nothing to page, load or refresh.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_load_global_leaderboards(const Script&) { return Value(); }

GAME_SCRIPT_ASSET(scr_load_global_leaderboards, GAME_FUNCTION(scr_load_global_leaderboards));

}  // namespace
